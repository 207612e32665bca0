// Kept apart from every other file: the kernel's termios2 header clashes with
// the C library's <termios.h>, and only termios2 sets rates such as 14400,
// 56000, 128000 and 256000 that have no B-constant.
#include "platform/posix/line_settings_linux.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <linux/serial.h>

#include <cerrno>

extern "C" int ioctl(int fd, unsigned long request, ...);

namespace platform {

int ApplyLinuxLineSettings(int fd, const LineSettings& s) {
  if (s.stopBits == 1) return EINVAL;  // one and a half stop bits: Linux has none
  if (s.byteSize != 7 && s.byteSize != 8) return EINVAL;
  if (s.parity > 4 || s.stopBits > 2 || s.baudRate <= 0) return EINVAL;

  struct termios2 tio {};
  if (ioctl(fd, TCGETS2, &tio) != 0) return errno;

  // Raw: no line editing, no echo, no signals, no translation of CR or LF,
  // no software flow control, bytes with parity errors passed unchanged.
  tio.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON |
                                        IXOFF | IXANY | INPCK | IGNPAR | IUCLC | IMAXBEL);
  tio.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  tio.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);

  tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS | CBAUD | CIBAUD);
  tio.c_cflag |= CLOCAL | CREAD | BOTHER | (BOTHER << IBSHIFT);
  tio.c_cflag |= (s.byteSize == 7) ? CS7 : CS8;
  switch (s.parity) {
    case 1: tio.c_cflag |= PARENB | PARODD; break;
    case 2: tio.c_cflag |= PARENB; break;
    case 3: tio.c_cflag |= PARENB | CMSPAR | PARODD; break;  // mark
    case 4: tio.c_cflag |= PARENB | CMSPAR; break;           // space
    default: break;
  }
  if (s.stopBits == 2) tio.c_cflag |= CSTOPB;

  tio.c_ispeed = static_cast<speed_t>(s.baudRate);
  tio.c_ospeed = static_cast<speed_t>(s.baudRate);
  tio.c_cc[VMIN] = 0;  // reads return at once with what is waiting
  tio.c_cc[VTIME] = 0;
  tio.c_cc[VSTART] = 0x11;
  tio.c_cc[VSTOP] = 0x13;

  if (ioctl(fd, TCSETS2, &tio) != 0) return errno;

  // Drivers report the rate their divisor really gives. A few tenths of a
  // percent off is how UARTs work; a neighbouring standard rate is not.
  struct termios2 applied {};
  if (ioctl(fd, TCGETS2, &applied) != 0) return errno;
  long difference = static_cast<long>(applied.c_ospeed) - s.baudRate;
  if (difference < 0) difference = -difference;
  if (difference * 50 > s.baudRate) return EINVAL;  // more than 2 % off
  return 0;
}

void RequestLowLatency(int fd) {
  struct serial_struct serial {};
  if (ioctl(fd, TIOCGSERIAL, &serial) != 0) return;
  serial.flags |= ASYNC_LOW_LATENCY;
  (void)ioctl(fd, TIOCSSERIAL, &serial);
}

}  // namespace platform
