// Reading an update file: the size cap is applied from the file's size,
// before any of it is read; everything below the cap is read as before.
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "link/update_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/update_file.h"

namespace {

// A file of `size` bytes that takes no room on the disk (it reads as NULs,
// which are no hexadecimal digits).
std::string SparseFile(const std::string& path, long long size) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(ftruncate(fd, size), 0);
  close(fd);
  return path;
}

TEST(UpdateFile, ALargerFileThanTheCapIsRefusedFromItsSize) {
  using Outcome = UpdateFileLoad::Outcome;
  test_support::TempDir dir;
  const struct {
    const char* name;
    long long size;
    Outcome outcome;
  } cases[] = {
      // Read and judged on what it holds.
      {"the cap itself", kMaxUpdateFileBytes, Outcome::Malformed},
      {"one pair above the cap", kMaxUpdateFileBytes + 2, Outcome::TooLarge},
      {"an odd size above the cap", kMaxUpdateFileBytes + 1, Outcome::TooLarge},
      {"200 MB", 200'000'000, Outcome::TooLarge},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UpdateImage image;
    const UpdateFileLoad load = LoadUpdateFile(SparseFile(dir.File("big.enc"), c.size), image);
    EXPECT_EQ(load.outcome, c.outcome);
    EXPECT_EQ(load.length, c.size);
    if (c.outcome == Outcome::TooLarge) {
      EXPECT_EQ(image.bytes.capacity(), 0u) << "nothing read or reserved";
    }
  }
}

TEST(UpdateFile, AnEightMebibyteImageIsTaken) {
  // Whole frames of 276 payload bytes and one shorter frame at the end:
  // 8 MiB of image, 16 MiB of text.
  constexpr std::size_t kImageBytes = 8 * 1024 * 1024;
  std::vector<test_support::Bytes> payloads;
  std::size_t left = kImageBytes;
  for (std::uint8_t seed = 0; left > 0; ++seed) {
    const std::size_t payload = std::min<std::size_t>(276, left - 2);
    payloads.push_back(test_support::Payload(payload, seed));
    left -= payload + 2;
  }
  const test_support::Bytes expected = test_support::ImageOfFrames(payloads);
  ASSERT_EQ(expected.size(), kImageBytes);
  test_support::TempDir dir;
  UpdateImage image;
  const UpdateFileLoad load = LoadUpdateFile(test_support::WriteUpdateFile(dir.File("8mib.enc"), expected), image);
  EXPECT_EQ(load.outcome, UpdateFileLoad::Outcome::Ok);
  EXPECT_TRUE(image.bytes == expected);
}

}  // namespace
