#include "termios2_probe.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>

extern "C" int ioctl(int fd, unsigned long request, ...);

bool ReadTerminal(int fd, TerminalReadBack& out) {
  struct termios2 t {};
  if (ioctl(fd, TCGETS2, &t) != 0) return false;
  out.outputBaud = t.c_ospeed;
  out.inputBaud = t.c_ispeed;
  out.crtscts = t.c_cflag & CRTSCTS;
  out.ixon = t.c_iflag & IXON;
  out.ixoff = t.c_iflag & IXOFF;
  out.parenb = t.c_cflag & PARENB;
  out.parodd = t.c_cflag & PARODD;
  out.cmspar = t.c_cflag & CMSPAR;
  out.cstopb = t.c_cflag & CSTOPB;
  out.clocal = t.c_cflag & CLOCAL;
  out.cread = t.c_cflag & CREAD;
  out.icanon = t.c_lflag & ICANON;
  out.opost = t.c_oflag & OPOST;
  out.dataBits = (t.c_cflag & CSIZE) == CS7 ? 7 : (t.c_cflag & CSIZE) == CS8 ? 8 : 0;
  return true;
}
