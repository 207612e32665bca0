#include "platform/console_text.h"

namespace platform {

void WriteText(std::FILE* stream, std::string_view utf8) {
  // Terminals and files here take UTF-8 as it is.
  std::fwrite(utf8.data(), 1, utf8.size(), stream);
  std::fflush(stream);
}

}  // namespace platform
