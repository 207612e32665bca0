#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

// Local time of an entry, field by field as the platform's wall clock gives
// it. Only hour, minute, second and milliseconds are ever printed.
struct EntryTime {
  std::uint16_t wYear = 0;
  std::uint16_t wMonth = 0;
  std::uint16_t wDayOfWeek = 0;
  std::uint16_t wDay = 0;
  std::uint16_t wHour = 0;
  std::uint16_t wMinute = 0;
  std::uint16_t wSecond = 0;
  std::uint16_t wMilliseconds = 0;
};

// The local time now. Cheap enough to be taken on the caller's thread for
// every accepted entry.
EntryTime LocalTimeNow();

// One queued log entry: either a text or a block of bytes, never both. The
// queue owns it from the moment it is appended; the worker frees it once it
// has been written.
struct DebugEntry {
  EntryTime stTime;
  int nLevel = 0;
  std::unique_ptr<char[]> pszText;      // NUL-terminated copy; null in a data entry
  std::unique_ptr<unsigned char[]> pData;  // copy of the bytes; null in a text entry
  int nLength = 0;                      // bytes in pData; 0 in a text entry
  bool bText = false;
  bool bData = false;
  int nSource = 0;
  // Which of several devices the entry belongs to ("COM3"); empty when one
  // device runs, and the line then reads as it always has.
  char szTag[16] = {};
};

// Copies `tag` into the entry, cut to what fits.
void SetEntryTag(DebugEntry& entry, std::string_view tag);

// An hour above 23, a minute or second above 59: the entry cannot have come
// from the clock and is not written anywhere.
inline bool HasImpossibleTime(const DebugEntry& entry) {
  return entry.stTime.wHour > 23 || entry.stTime.wMinute > 59 || entry.stTime.wSecond > 59;
}
