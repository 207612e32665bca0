#pragma once

#include <span>
#include <string>

// The command line's options and the exit codes, written once: the help
// text, the manual page and README's tables are all made from these rows.
// Texts may mark a literal with backquotes (`--help`); each output renders
// that mark in its own way.

struct OptionRow {
  const char* option;   // as typed, e.g. "/C:n"
  const char* meaning;
  const char* defaultValue;
};

struct ExitCodeRow {
  int code;  // as the program returns it; the shell sees it modulo 256
  const char* meaning;
};

std::span<const OptionRow> OptionRows();
std::span<const ExitCodeRow> ExitCodeRows();

// The baud rates the port accepts, as "110, 300, ..., 921600".
std::string BaudRateList();

// The status a shell sees for `code`.
int ShellStatus(int code);

// Replaces each backquoted literal by `open` + literal + `close`.
std::string RenderLiterals(const std::string& text, const std::string& open, const std::string& close);
