#include <ctime>

#include "debuglog/debug_entry.h"

EntryTime LocalTimeNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);

  // Converting to local time takes the C library's time-zone lock; entries
  // come in bursts within one second, so each thread keeps the last second's
  // conversion and only adds the milliseconds.
  thread_local time_t cachedSecond = -1;
  thread_local EntryTime cached;
  if (now.tv_sec != cachedSecond) {
    tm local{};
    if (localtime_r(&now.tv_sec, &local) == nullptr) return EntryTime{};
    cached.wYear = static_cast<std::uint16_t>(local.tm_year + 1900);
    cached.wMonth = static_cast<std::uint16_t>(local.tm_mon + 1);
    cached.wDayOfWeek = static_cast<std::uint16_t>(local.tm_wday);
    cached.wDay = static_cast<std::uint16_t>(local.tm_mday);
    cached.wHour = static_cast<std::uint16_t>(local.tm_hour);
    cached.wMinute = static_cast<std::uint16_t>(local.tm_min);
    cached.wSecond = static_cast<std::uint16_t>(local.tm_sec);
    cachedSecond = now.tv_sec;
  }
  EntryTime time = cached;
  time.wMilliseconds = static_cast<std::uint16_t>(now.tv_nsec / 1000000);
  return time;
}
