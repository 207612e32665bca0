#pragma once

#include <optional>
#include <string>
#include <vector>

// What an unattended update is told on its command line: /C:port /B:baud
// /F:file /T:seconds, in any order and either case.
struct BatchParameters {
  int port = 1;
  int baud = 38400;
  std::string file;
  int timeout = 0;  // seconds; 0 and values above 300 mean 300
  // The values of /C: and /B: as typed (empty when not given), so a refusal
  // names what was given rather than what it read as a number. /C: may
  // also hold a list of ports (app/port_list.h).
  std::string portText;
  std::string baudText;
  // --report FILE: where a record of every device is appended. An empty
  // path means --report came without a file.
  std::optional<std::string> reportPath;
};

// The command line as one text: the arguments after the program name joined
// with single spaces, leading blanks removed. Empty means "show the window".
std::string CommandLineText(int argc, const char* const* argv);

// Cuts the text into tokens at spaces and takes the options it knows; every
// other token is skipped, a later option replaces an earlier one. --report
// takes the token after it as its file.
BatchParameters ParseCommandLine(const std::string& text);

// The tokens of the command line: maximal runs of characters other than space.
std::vector<std::string> CommandLineTokens(const std::string& text);

inline constexpr const char* kReportOption = "--report";

// Reads a number the way atoi does: optional sign, then leading digits.
int LeadingInteger(const std::string& value);
