#include <windows.h>

#include "debuglog/debug_entry.h"

EntryTime LocalTimeNow() {
  // The system keeps local time with milliseconds; no conversion needed.
  SYSTEMTIME now;
  GetLocalTime(&now);
  EntryTime time;
  time.wYear = now.wYear;
  time.wMonth = now.wMonth;
  time.wDayOfWeek = now.wDayOfWeek;
  time.wDay = now.wDay;
  time.wHour = now.wHour;
  time.wMinute = now.wMinute;
  time.wSecond = now.wSecond;
  time.wMilliseconds = now.wMilliseconds;
  return time;
}
