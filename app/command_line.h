#pragma once

#include <string>

// What an unattended update is told on its command line: /C:port /B:baud
// /F:file /T:seconds, in any order and either case.
struct BatchParameters {
  int port = 1;
  int baud = 38400;
  std::string file;
  int timeout = 0;  // seconds; 0 and values above 300 mean 300
};

// The command line as one text: the arguments after the program name joined
// with single spaces, leading blanks removed. Empty means "show the window".
std::string CommandLineText(int argc, const char* const* argv);

// Cuts the text into tokens at spaces and takes the options it knows; every
// other token is skipped, a later option replaces an earlier one.
BatchParameters ParseCommandLine(const std::string& text);

// Reads a number the way atoi does: optional sign, then leading digits.
int LeadingInteger(const std::string& value);
