#pragma once

// For end-to-end runs of the program with its diagnostic log on.
#include <cstdlib>
#include <string>

// The diagnostic log switched on into `folder` while the object lives, its
// mirrors on any free port (23 and 24 may be taken).
class LogInFolder {
 public:
  explicit LogInFolder(const std::string& folder) {
    setenv("VELTRONA_DEBUG", "1", 1);
    setenv("VELTRONA_LOG_DIR", folder.c_str(), 1);
    setenv("VELTRONA_LOG_TEXT_PORT", "0", 1);
    setenv("VELTRONA_LOG_DATA_PORT", "0", 1);
  }
  ~LogInFolder() {
    for (const char* name : {"VELTRONA_DEBUG", "VELTRONA_LOG_DIR", "VELTRONA_LOG_TEXT_PORT", "VELTRONA_LOG_DATA_PORT"}) {
      unsetenv(name);
    }
  }
  LogInFolder(const LogInFolder&) = delete;
  LogInFolder& operator=(const LogInFolder&) = delete;
};
