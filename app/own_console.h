#pragma once

// Windows: veltrona.exe is a console program, so that cmd, a batch file and
// PowerShell wait for it and get its exit code, its error line and its
// progress line. Started from Explorer or the Start menu, such a program
// gets a console window of its own, which the window does not want: it
// leaves that console. A console it shares with others (cmd, a batch file,
// PowerShell) is the caller's: it stays on it, so Ctrl+C and its lines still
// reach the caller.
//
// True when this process was the only one on its console and left it.
bool LeaveConsoleOfItsOwn();
