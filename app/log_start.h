#pragma once

class C_Debug_Log;

// The log's settings at start-up, the same for the command line and the
// window program: decimal data entries, every level accepted, the outputs
// off unless VELTRONA_DEBUG=1 switches them on.
void StartApplicationLog(C_Debug_Log& log);
