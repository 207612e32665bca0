// Any command line: the parser takes what it knows and never crashes, and
// the waiting time it leads to is at most 300 s.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/batch_update.h"
#include "app/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  BatchParameters parameters = ParseCommandLine(text);
  if (HandshakeWaitingTime(parameters.timeout) > std::chrono::seconds(300)) std::abort();
  if (parameters.file.find(' ') != std::string::npos) std::abort();  // tokens end at spaces
  (void)LeadingInteger(text);
  return 0;
}
