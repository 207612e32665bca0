#pragma once

// Reads back what the kernel holds for a terminal, through the same
// interface the serial layer sets it with.
struct TerminalReadBack {
  unsigned outputBaud = 0;
  unsigned inputBaud = 0;
  bool crtscts = false, ixon = false, ixoff = false, parenb = false, parodd = false, cmspar = false,
       cstopb = false, clocal = false, cread = false, icanon = false, opost = false;
  int dataBits = 0;
};
bool ReadTerminal(int fd, TerminalReadBack& out);
