#include "app/usage.h"

#include "platform/com_ports.h"

const char* const kVeltronaVersion = "1.1.2.3";

void PrintUsage(std::FILE* out) {
  std::fputs(
      "Usage: veltrona                       open the window\n"
      "       veltrona /C:port /B:baud /F:file [/T:seconds]\n"
      "                                      update unattended, outcome as exit code\n"
      "       veltrona --list-ports | --version | --help\n"
      "\n"
      "Options (either case, one token each, no spaces inside):\n"
      "  /C:n   serial port number, COMn (default 1)\n"
      "  /B:n   baud rate (default 38400): 110 300 600 1200 2400 4800 9600 14400\n"
      "         19200 38400 56000 57600 115200 128000 230400 256000 460800 921600\n"
      "  /F:p   update file (.enc), at least 8 characters; no spaces in the path\n"
      "  /T:n   seconds to wait for the bootloader after power-on (0 or above 300: 300)\n"
      "\n"
      "Exit codes (the shell sees the code modulo 256: -1 is 255, -99 is 157):\n"
      "     0  update completed and accepted\n"
      "    -1  opening or configuring the serial port failed, or it vanished\n"
      "    -2  no answer from the bootloader before the waiting time ran out\n"
      "    -3  the update file is shorter than 2 bytes\n"
      "    -4  opening the update file or reading its length failed\n"
      "    -5  the transfer could not read the update file\n"
      "    -6  the update file is malformed (nothing was sent)\n"
      "    -7  sending to the serial port failed\n"
      "    -8  no or wrong response from the device during the transfer\n"
      "    -9  the device is not a valid target for this update\n"
      "   -10  any other failure of the transfer\n"
      "   -11  the update file path is missing or shorter than 8 characters\n"
      "   -99  the bootloader reported that it is not ready\n"
      "   130  stopped by SIGINT (143 SIGTERM, 129 SIGHUP); the port was released\n"
      "\n"
      "Ports: COMn is the link 'comn' in $VELTRONA_PORTS (default ~/.config/veltrona/ports)\n"
      "if there is one, else COM1-16 /dev/ttyS0-15, COM17-32 /dev/ttyUSB0-15,\n"
      "COM33-48 /dev/ttyACM0-15.\n",
      out);
}

void PrintComPorts(std::FILE* out) {
  for (const platform::ComPortInfo& port : platform::ListComPorts()) {
    std::fprintf(out, "COM%u\t%s%s%s\n", port.number, port.devicePath.c_str(), port.description.empty() ? "" : "\t",
                 port.description.c_str());
  }
}
