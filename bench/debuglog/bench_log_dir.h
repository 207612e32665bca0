#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

// A throw-away log folder, and mirror ports the system picks, set up before
// the log is constructed.
class BenchLogDir {
 public:
  BenchLogDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "veltrona-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    setenv("VELTRONA_LOG_DIR", path_.c_str(), 1);
    setenv("VELTRONA_LOG_TEXT_PORT", "0", 1);
    setenv("VELTRONA_LOG_DATA_PORT", "0", 1);
  }
  ~BenchLogDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }

 private:
  std::string path_;
};
