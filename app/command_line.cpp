#include "app/command_line.h"

#include <cctype>
#include <climits>

std::string CommandLineText(int argc, const char* const* argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ' ';
    text += argv[i];
  }
  // The program name and every blank or control character after it are gone
  // before the options are read.
  std::size_t first = 0;
  while (first < text.size() && static_cast<unsigned char>(text[first]) <= 0x20) ++first;
  return text.substr(first);
}

int LeadingInteger(const std::string& value) {
  std::size_t i = 0;
  while (i < value.size() && std::isspace(static_cast<unsigned char>(value[i]))) ++i;
  bool negative = false;
  if (i < value.size() && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
  long long number = 0;
  for (; i < value.size() && std::isdigit(static_cast<unsigned char>(value[i])); ++i) {
    number = number * 10 + (value[i] - '0');
    if (number > INT_MAX) number = static_cast<long long>(INT_MAX) + 1;  // keeps overflow from wrapping
  }
  if (negative) number = -number;
  if (number > INT_MAX) return INT_MAX;
  if (number < INT_MIN) return INT_MIN;
  return static_cast<int>(number);
}

std::vector<std::string> CommandLineTokens(const std::string& text) {
  std::vector<std::string> tokens;
  std::size_t position = 0;
  while (position < text.size()) {
    std::size_t start = text.find_first_not_of(' ', position);
    if (start == std::string::npos) break;
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    tokens.push_back(text.substr(start, end - start));
    position = end;
  }
  return tokens;
}

BatchParameters ParseCommandLine(const std::string& text) {
  BatchParameters parameters;
  const std::vector<std::string> tokens = CommandLineTokens(text);
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::string& token = tokens[i];
    if (token == kReportOption) {
      parameters.reportPath = i + 1 < tokens.size() ? tokens[++i] : std::string();
      continue;
    }
    if (token.size() < 3 || token[0] != '/' || token[2] != ':') continue;
    const std::string value = token.substr(3);
    switch (std::toupper(static_cast<unsigned char>(token[1]))) {
      case 'B':
        parameters.baud = LeadingInteger(value);
        parameters.baudText = value;
        break;
      case 'C':
        parameters.port = LeadingInteger(value);
        parameters.portText = value;
        break;
      case 'F': parameters.file = value; break;
      case 'T': parameters.timeout = LeadingInteger(value); break;
      default: break;
    }
  }
  return parameters;
}
