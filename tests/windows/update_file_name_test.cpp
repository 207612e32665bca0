// Update files are found by the names the user sees: the window hands on
// UTF-8, the command line the ANSI code page, and both reach the same file.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "log_test_support.h"
#include "platform/read_only_file.h"

namespace {

namespace fs = std::filesystem;

class UpdateFileName : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(folder_.path().empty()); }

  // Writes `content` under a name given as UTF-16, the way the file dialog
  // names it, and returns the whole path.
  fs::path Write(const std::wstring& name, const std::string& content) {
    fs::path path = fs::path(folder_.path()) / name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  logtest::TempDir folder_;
};

TEST_F(UpdateFileName, UnicodeNameGivenAsUtf8IsOpened) {
  const fs::path path = Write(L"Gr\u00FC\u00DFe \u0158\u00EDzen\u00ED \u6587.enc", "0003AABBCC");
  const std::u8string utf8 = path.u8string();
  platform::ReadOnlyFile file(std::string(utf8.begin(), utf8.end()));
  ASSERT_TRUE(file.IsOpen()) << "error " << file.Error();
  EXPECT_EQ(file.Length(), 10);
}

TEST_F(UpdateFileName, AnsiNameFromTheCommandLineIsOpened) {
  // A name of the ANSI code page that is not valid UTF-8 on its own.
  const fs::path path = Write(L"update-\u00E9.enc", "0002DDEE");
  char ansi[MAX_PATH] = {};
  BOOL lost = FALSE;
  ASSERT_GT(WideCharToMultiByte(CP_ACP, 0, path.c_str(), -1, ansi, sizeof ansi, nullptr, &lost), 0);
  if (lost) GTEST_SKIP() << "the ANSI code page has no e with acute accent";
  platform::ReadOnlyFile file(ansi);
  ASSERT_TRUE(file.IsOpen()) << "error " << file.Error();
  EXPECT_EQ(file.Length(), 8);
}

}  // namespace
