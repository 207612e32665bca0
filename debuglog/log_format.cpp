#include "debuglog/log_format.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kValuesPerLine = 16;

void AppendTimeLevelSource(const DebugEntry& entry, std::string& out) {
  char prefix[96];
  int length = std::snprintf(prefix, sizeof prefix, "%.2i:%.2i:%.2i,%.3i | L:%i | S:%.3i | ", entry.stTime.wHour,
                             entry.stTime.wMinute, entry.stTime.wSecond, entry.stTime.wMilliseconds, entry.nLevel,
                             entry.nSource);
  out.append(prefix, static_cast<std::size_t>(length));
  if (entry.szTag[0] != '\0') out.append(entry.szTag).append(" | ");
}

// Renders each byte into `width` characters by `render` and a space, with a
// line feed after every 16th value.
template <typename Render>
void FormatValues(const unsigned char* data, int length, std::string& out, std::size_t width, Render render) {
  if (data == nullptr || length < 1) return;
  out.clear();
  out.reserve(static_cast<std::size_t>(length) * (width + 1) + static_cast<std::size_t>(length) / kValuesPerLine);
  char cell[4];
  for (int i = 0; i < length; ++i) {
    render(data[i], cell);
    out.append(cell, width);
    out.push_back(' ');
    if (i % kValuesPerLine == kValuesPerLine - 1) out.push_back('\n');
  }
}

}  // namespace

void FormatTextLine(const DebugEntry& entry, std::string& out) {
  out.clear();
  AppendTimeLevelSource(entry, out);
  if (entry.pszText) out.append(entry.pszText.get());
  out.push_back('\n');
}

void FormatDataBlock(const DebugEntry& entry, int dataFormat, std::string& out) {
  out.clear();
  out.push_back('\n');  // every block starts on a line of its own
  AppendTimeLevelSource(entry, out);
  out.append("Length:").append(std::to_string(entry.nLength)).push_back('\n');
  std::string rendering;
  switch (dataFormat) {
    case 0: FormatRaw(entry.pData.get(), entry.nLength, rendering); break;
    case 1: FormatHex(entry.pData.get(), entry.nLength, rendering); break;
    case 2: FormatDecimal(entry.pData.get(), entry.nLength, rendering); break;
    default: break;
  }
  out.append(rendering);
}

void FormatRaw(const unsigned char* data, int length, std::string& out) {
  if (data == nullptr || length < 1) return;
  out.assign(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
}

void FormatHex(const unsigned char* data, int length, std::string& out) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  FormatValues(data, length, out, 2, [](unsigned char byte, char* cell) {
    cell[0] = kDigits[byte >> 4];
    cell[1] = kDigits[byte & 0x0F];
  });
}

void FormatDecimal(const unsigned char* data, int length, std::string& out) {
  FormatValues(data, length, out, 3, [](unsigned char byte, char* cell) {
    cell[0] = static_cast<char>('0' + byte / 100);
    cell[1] = static_cast<char>('0' + byte / 10 % 10);
    cell[2] = static_cast<char>('0' + byte % 10);
  });
}

void ToNetworkLineEnds(const std::string& in, std::string& out) {
  out.clear();
  out.reserve(in.size() + in.size() / 16 + 2);
  for (char c : in) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
}

std::string FormatExceptionText(long long clockMilliseconds, const void* worker, const void* entry) {
  // Addresses are printed at their full width; they are 64 bits wide here.
  char text[160];
  std::snprintf(text, sizeof text, "(%lli) C_Debug_Thread::Run() - Daten nicht plausibel (this 0x%" PRIXPTR
                " | Adr. 0x%" PRIXPTR ")!\n",
                clockMilliseconds, reinterpret_cast<std::uintptr_t>(worker), reinterpret_cast<std::uintptr_t>(entry));
  return text;
}
