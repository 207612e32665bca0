#pragma once

// Where a Windows build running under Wine finds what a test or a benchmark
// sets up on the Linux side. Header only, so the benchmarks use it without
// the test framework.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace test_support {

// The Wine prefix's dosdevices folder, where a link comN makes COMn.
inline std::filesystem::path WineDosDevicesFolder() {
  if (const char* prefix = std::getenv("WINEPREFIX")) return std::filesystem::path(prefix) / "dosdevices";
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home ? home : "/") / ".wine" / "dosdevices";
}

// A Linux path as the Windows program reaches it: through drive Z:.
inline std::string OnDriveZ(const std::string& path) { return path.rfind('/', 0) == 0 ? "Z:" + path : path; }

}  // namespace test_support
