#include "app/usage.h"

#include <string>

#include "app/reference_tables.h"
#include "platform/com_ports.h"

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
  std::fputs(
      "Usage: veltrona                       open the window\n"
      "       veltrona /C:port /B:baud /F:file [/T:seconds]\n"
      "                                      update unattended, outcome as exit code\n"
      "       veltrona --list-ports | --version | --help\n"
      "\n"
      "Options (either case, one token each, no spaces inside):\n",
      out);
  for (const OptionRow& row : OptionRows()) {
    std::string text = RenderLiterals(row.meaning, "", "") + "; default " + row.defaultValue;
    std::fprintf(out, "  %-8s  %s", row.option, Wrapped(text, 12).c_str());
  }
  std::fputs("\nExit codes (code, then what the shell sees: the code modulo 256):\n", out);
  for (const ExitCodeRow& row : ExitCodeRows()) {
    std::fprintf(out, "  %4d %4d  %s", row.code, ShellStatus(row.code),
                 Wrapped(RenderLiterals(row.meaning, "", ""), 13).c_str());
  }
  std::fputs("\n", out);
  std::fputs(platform::ComPortNamingHelp(), out);
}

void PrintComPorts(std::FILE* out) {
  for (const platform::ComPortInfo& port : platform::ListComPorts()) {
    std::fprintf(out, "COM%u\t%s%s%s\n", port.number, port.devicePath.c_str(), port.description.empty() ? "" : "\t",
                 port.description.c_str());
  }
}
