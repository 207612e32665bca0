#include "app/reference_tables.h"

#include "link/communication_com.h"

namespace {

const ExitCodeRow kExitCodes[] = {
    {0, "Update completed and accepted (also: the window was closed; `--help`, `--version`, `--list-ports`)"},
    {1, "Empty command line, but the window could not be started (no display could be opened, or the window "
        "is not installed); give options for the unattended mode"},
    {-1, "Opening or configuring the serial port failed (absent, held by another program, no permission, refused "
         "number, port list or baud rate), or the port vanished while waiting for the bootloader and was not back by "
         "the end of the waiting time"},
    {-2, "No answer from the bootloader before the waiting time ran out"},
    {-3, "The update file is shorter than 2 bytes (checked before the first request to the bootloader)"},
    {-4, "Opening the update file or reading its length failed (checked before the first request to the "
         "bootloader)"},
    {-5, "The transfer could not read the update file"},
    {-6, "The update file is malformed (odd size, a bad frame length, a character that is no hexadecimal digit, "
         "larger than 64 MiB; checked before the first request to the bootloader); nothing was sent"},
    {-7, "Sending to the serial port failed"},
    {-8, "No or wrong response from the device during the transfer"},
    {-9, "The bootloader marked the device as not a valid target for this update"},
    {-10, "Any other failure of the transfer (for example the port vanished)"},
    {-11, "The update file path is missing or shorter than 8 characters (\"Dateiname zu kurz oder "
          "unvollständig!\" on standard error)"},
    {-12, "Several ports: at least one device was not updated (standard error names each failed port and its "
          "cause); or `--report`: a record could not be written (also when the report file cannot be opened, before "
          "any port is touched)"},
    {-99, "The bootloader reported that it is not ready"},
    {129, "Stopped by SIGHUP (the terminal went away); the port was closed and released, the log drained"},
    {130, "Stopped by SIGINT (Ctrl+C); the port was closed and released, the log drained"},
    {143, "Stopped by SIGTERM; the port was closed and released, the log drained"},
};

}  // namespace

std::string BaudRateList() {
  std::string list;
  for (int rate : AcceptedBaudRates()) list += (list.empty() ? "" : ", ") + std::to_string(rate);
  return list;
}

std::span<const OptionRow> OptionRows() {
  // The rates come from the port's own list, so no text can offer one it
  // refuses.
  static const std::string baudMeaning = "baud rate: " + BaudRateList();
  static const OptionRow options[] = {
      {"/C:n", "serial port number, COMn (see the port map); a list such as 3,4,7-10 updates the devices on all "
               "these ports at once",
       "1"},
      {"/B:n", baudMeaning.c_str(), "38400"},
      {"/F:path", "update file (.enc), at least 8 characters, no spaces in the path, at most 64 MiB", "none"},
      {"/T:n",
       "seconds to wait for the bootloader after power-on; 0 or above 300 means 300, a negative value one attempt",
       "0 (300 s)"},
      {"--report FILE", "append a record of every device to FILE, one line of JSON each (see the device records)",
       "none"},
  };
  return options;
}
std::span<const ExitCodeRow> ExitCodeRows() { return kExitCodes; }

int ShellStatus(int code) { return code & 0xFF; }

std::string RenderLiterals(const std::string& text, const std::string& open, const std::string& close) {
  std::string out;
  bool inside = false;
  for (char c : text) {
    if (c == '`') {
      out += inside ? close : open;
      inside = !inside;
    } else {
      out += c;
    }
  }
  return out;
}
