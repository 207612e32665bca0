#include "log_test_support.h"
#include "log_test_socket.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace logtest {

TempDir::~TempDir() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void WriteWholeFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string MaskTimes(const std::string& text) {
  static const std::string kShape = "dd:dd:dd,ddd";
  std::string masked = text;
  for (std::size_t i = 0; i + kShape.size() <= masked.size(); ++i) {
    bool matches = true;
    for (std::size_t k = 0; k < kShape.size() && matches; ++k) {
      const char c = masked[i + k];
      matches = kShape[k] == 'd' ? (c >= '0' && c <= '9') : c == kShape[k];
    }
    if (matches) masked.replace(i, kShape.size(), "hh:mm:ss,mmm");
  }
  return masked;
}

std::unique_ptr<C_Debug_Log> MakeLog(const TempDir& dir) {
  ScopedEnv logDir("VELTRONA_LOG_DIR", dir.path());
  ScopedEnv textPort("VELTRONA_LOG_TEXT_PORT", "0");
  ScopedEnv dataPort("VELTRONA_LOG_DATA_PORT", "0");
  return std::make_unique<C_Debug_Log>();
}

std::string LoopbackClient::ReadExactly(std::size_t count) {
  std::string received;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (received.size() < count) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !WaitReadable(fd_, static_cast<int>(left.count()))) break;
    char buffer[4096];
    int got = ReceiveSome(fd_, buffer, std::min(sizeof buffer, count - received.size()));
    if (got <= 0) break;
    received.append(buffer, static_cast<std::size_t>(got));
  }
  return received;
}

bool LoopbackClient::SeesEndOfStream() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !WaitReadable(fd_, static_cast<int>(left.count()))) return false;
    char buffer[4096];
    if (ReceiveSome(fd_, buffer, sizeof buffer) <= 0) return true;  // orderly end or reset
  }
}

}  // namespace logtest
