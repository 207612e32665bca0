#include "app/usage.h"

#include <algorithm>
#include <string>

#include "app/reference_tables.h"
#include "platform/com_ports.h"
#include "platform/console_text.h"

const char* const kVeltronaVersion = VELTRONA_VERSION;

namespace {

constexpr std::size_t kLineWidth = 79;

// `text` broken at blanks into lines that fit after `indent` columns; the
// first line continues whatever the caller printed before it.
std::string Wrapped(const std::string& text, std::size_t indent) {
  std::string out, line;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(start, end - start);
    if (!line.empty() && indent + line.size() + 1 + word.size() > kLineWidth) {
      out += line + "\n" + std::string(indent, ' ');
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    start = end + 1;
  }
  return out + line + "\n";
}

}  // namespace

void PrintUsage(std::FILE* out) {
  std::string text =
      "Usage: veltrona                       open the window\n"
      "       veltrona /C:port /B:baud /F:file [/T:seconds] [--report FILE]\n"
      "                                      update unattended, outcome as exit code\n"
      "       veltrona /C:3,4,7-10 ...        update the devices on several ports at once\n"
      "       veltrona --check FILE           check an update file without a device\n"
      "       veltrona --list-ports | --version | --help\n"
      "\n"
      "Options (either case, one token each, no spaces inside):\n";
  std::size_t width = 0;
  for (const OptionRow& row : OptionRows()) width = std::max(width, std::string(row.option).size());
  for (const OptionRow& row : OptionRows()) {
    std::string meaning = RenderLiterals(row.meaning, "", "") + "; default " + row.defaultValue;
    text += platform::FormatText("  %-*s  ", static_cast<int>(width), row.option) + Wrapped(meaning, width + 4);
  }
  text += "\nExit codes (code, then what the shell sees: the code modulo 256):\n";
  for (const ExitCodeRow& row : ExitCodeRows()) {
    text += platform::FormatText("  %4d %4d  ", row.code, ShellStatus(row.code)) +
            Wrapped(RenderLiterals(row.meaning, "", ""), 13);
  }
  text += "\n";
  text += platform::ComPortNamingHelp();
  platform::WriteText(out, text);
}

void PrintComPorts(std::FILE* out) {
  std::string text;
  for (const platform::ComPortInfo& port : platform::ListComPorts()) {
    text += "COM" + std::to_string(port.number) + "\t" + port.devicePath +
            (port.description.empty() ? "" : "\t") + port.description + "\n";
  }
  platform::WriteText(out, text);
}
