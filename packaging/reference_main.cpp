// Makes the manual page from its template and keeps README's tables in step
// with the program's own rows, so the option and exit-code tables are
// written once (app/reference_tables.cpp).
//
//   veltrona-reference man TEMPLATE OUTPUT [NAME=VALUE]...
//   veltrona-reference check-readme README.md
//   veltrona-reference update-readme README.md
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/reference_tables.h"

namespace {

// ---- manual page (roff) ----

// Plain text as roff: backslashes and hyphens escaped, a few letters outside
// ASCII by name so the page does not depend on the reader's locale.
std::string Roff(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else if (text.compare(i, 2, "\xC3\xA4") == 0) {  // a umlaut
      out += "\\(:a";
      ++i;
    } else {
      out += c;
    }
  }
  // A line starting with a dot or an apostrophe would be read as a request.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
  return out;
}

std::string RoffText(const std::string& text) { return RenderLiterals(Roff(text), "\\fB", "\\fR"); }

std::string ManOptions() {
  std::string out;
  for (const OptionRow& row : OptionRows()) {
    out += ".TP\n.B " + Roff(row.option) + "\n" + RoffText(row.meaning) + "; default " + Roff(row.defaultValue) +
           ".\n";
  }
  return out;
}

std::string ManExitCodes() {
  std::string out;
  for (const ExitCodeRow& row : ExitCodeRows()) {
    out += ".TP\n\\fB" + Roff(std::to_string(row.code)) + "\\fR (the shell sees " +
           std::to_string(ShellStatus(row.code)) + ")\n" + RoffText(row.meaning) + ".\n";
  }
  return out;
}

// ---- README (Markdown) ----

std::string MarkdownCell(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '|' ? std::string("\\|") : std::string(1, c);
  return out;
}

std::string MarkdownOptions() {
  std::string out = "| Option | Meaning | Default |\n|---|---|---|\n";
  for (const OptionRow& row : OptionRows()) {
    out += std::string("| `") + row.option + "` | " + MarkdownCell(row.meaning) + " | " + row.defaultValue + " |\n";
  }
  return out;
}

std::string MarkdownExitCodes() {
  std::string out = "| Code | Shell sees | Meaning |\n|---|---|---|\n";
  for (const ExitCodeRow& row : ExitCodeRows()) {
    out += "| " + std::to_string(row.code) + " | " + std::to_string(ShellStatus(row.code)) + " | " +
           MarkdownCell(row.meaning) + " |\n";
  }
  return out;
}

struct ReadmeTable {
  const char* name;
  std::string (*render)();
};
const ReadmeTable kReadmeTables[] = {{"options", MarkdownOptions}, {"exit codes", MarkdownExitCodes}};
const char* const kEndMark = "<!-- end of table -->\n";

std::string StartMark(const char* name) {
  return std::string("<!-- table: ") + name + " (made by veltrona-reference from app/reference_tables.cpp) -->\n";
}

// ---- files ----

bool ReadFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out.flush());
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "veltrona-reference: %s\n", message.c_str());
  return 1;
}

int MakeManPage(const std::string& templatePath, const std::string& outputPath, const std::vector<std::string>& values) {
  std::string page;
  if (!ReadFile(templatePath, page)) return Fail("cannot read " + templatePath + ": " + std::strerror(errno));
  ReplaceAll(page, "@OPTIONS@\n", ManOptions());
  ReplaceAll(page, "@EXIT_CODES@\n", ManExitCodes());
  for (const std::string& value : values) {
    std::size_t equals = value.find('=');
    if (equals == std::string::npos) return Fail("expected NAME=VALUE, got " + value);
    ReplaceAll(page, "@" + value.substr(0, equals) + "@", Roff(value.substr(equals + 1)));
  }
  if (std::size_t left = page.find('@'); left != std::string::npos) {
    return Fail(templatePath + ": no value for " + page.substr(left, page.find('@', left + 1) - left + 1));
  }
  if (!WriteFile(outputPath, page)) return Fail("cannot write " + outputPath + ": " + std::strerror(errno));
  return 0;
}

int CheckOrUpdateReadme(const std::string& path, bool update) {
  std::string text;
  if (!ReadFile(path, text)) return Fail("cannot read " + path + ": " + std::strerror(errno));
  int differing = 0;
  for (const ReadmeTable& table : kReadmeTables) {
    const std::string start = StartMark(table.name);
    std::size_t from = text.find(start);
    std::size_t to = from == std::string::npos ? std::string::npos : text.find(kEndMark, from);
    if (to == std::string::npos) return Fail(path + " has no table \"" + table.name + "\" between " + start + "and " + kEndMark);
    from += start.size();
    const std::string wanted = table.render();
    if (text.compare(from, to - from, wanted) == 0) continue;
    ++differing;
    if (update) {
      text.replace(from, to - from, wanted);
    } else {
      std::fprintf(stderr, "%s: the table \"%s\" differs from the program's rows; it should read:\n%s", path.c_str(),
                   table.name, wanted.c_str());
    }
  }
  if (update) return differing == 0 || WriteFile(path, text) ? 0 : Fail("cannot write " + path);
  if (differing != 0) return Fail("run: veltrona-reference update-readme " + path);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() >= 3 && args[0] == "man") return MakeManPage(args[1], args[2], {args.begin() + 3, args.end()});
  if (args.size() == 2 && args[0] == "check-readme") return CheckOrUpdateReadme(args[1], false);
  if (args.size() == 2 && args[0] == "update-readme") return CheckOrUpdateReadme(args[1], true);
  std::fputs(
      "usage: veltrona-reference man TEMPLATE OUTPUT [NAME=VALUE]...\n"
      "       veltrona-reference check-readme|update-readme README.md\n",
      stderr);
  return 2;
}
