#include "platform/console_text.h"

#include <windows.h>
#include <io.h>

#include "platform/win32/wide_text.h"

namespace platform {
namespace {

// The console behind `stream`, or null when it goes to a file or a pipe
// (which have no console mode).
HANDLE ConsoleOf(std::FILE* stream) {
  const intptr_t os = _get_osfhandle(_fileno(stream));
  const HANDLE handle = reinterpret_cast<HANDLE>(os);
  DWORD mode = 0;
  if (os == -1 || handle == nullptr || !GetConsoleMode(handle, &mode)) return nullptr;
  return handle;
}

}  // namespace

void WriteText(std::FILE* stream, std::string_view utf8) {
  // What the stream still holds goes first, so the order stays.
  std::fflush(stream);
  // A console shows 8-bit text in its own code page (the OEM one, 850 or
  // 437), which garbles every accented letter: it is given UTF-16 instead.
  // A file or a pipe gets the UTF-8 bytes, which a calling script reads.
  if (HANDLE console = ConsoleOf(stream)) {
    const std::wstring wide = win32::Widen(std::string(utf8));
    DWORD written = 0;
    if (wide.empty() || WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr)) {
      return;
    }
  }
  std::fwrite(utf8.data(), 1, utf8.size(), stream);
  std::fflush(stream);
}

}  // namespace platform
