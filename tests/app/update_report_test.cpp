// The parts of a device record: the file's SHA-256, JSON text, UTC times,
// the bootloader's identity, and one whole record line.
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "app/sha256.h"
#include "app/update_report.h"
#include "tests/support/temp_dir.h"
#include "tests/support/update_file.h"

namespace {

std::string Hex(const std::array<std::uint8_t, 32>& digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (std::uint8_t byte : digest) hex += std::string{kDigits[byte >> 4], kDigits[byte & 15]};
  return hex;
}

TEST(Sha256, GivesTheStandardsTestVectors) {
  const struct {
    std::string message;
    const char* digest;
  } vectors[] = {
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      // 56 bytes: the length no longer fits the first block's padding.
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& v : vectors) {
    SCOPED_TRACE(v.message.size());
    EXPECT_EQ(Sha256Hex(v.message), v.digest);
  }
}

TEST(Sha256, PiecesOfAnySizeGiveTheSameDigest) {
  const std::string million(1000000, 'a');
  for (std::size_t piece : {1, 55, 63, 64, 65, 4096}) {
    Sha256 hash;
    for (std::size_t at = 0; at < million.size(); at += piece) hash.Add(std::string_view(million).substr(at, piece));
    EXPECT_EQ(Hex(hash.Finish()), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0") << piece;
  }
}

TEST(DeviceRecord, TextIsValidJsonWhateverItHolds) {
  const struct {
    std::string text;
    const char* json;
  } cases[] = {
      {"plain", "\"plain\""},
      {"C:\\fw\\\"new\".enc", "\"C:\\\\fw\\\\\\\"new\\\".enc\""},
      {"line\nfeed\ttab\r", "\"line\\nfeed\\ttab\\r\""},
      {std::string("nul\0bell\x07", 9), "\"nul\\u0000bell\\u0007\""},
      {"unvollst\xC3\xA4ndig \xE2\x82\xAC \xF0\x9F\x94\xA7", "\"unvollst\xC3\xA4ndig \xE2\x82\xAC \xF0\x9F\x94\xA7\""},
      // Latin-1 from an old file name, a cut sequence, an overlong form:
      // each bad byte becomes U+FFFD rather than breaking the line.
      {"M\xFCller.enc", "\"M\\ufffdller.enc\""},
      {"cut \xE2\x82", "\"cut \\ufffd\\ufffd\""},
      {"over \xC0\xAF \xE0\x80\xAF", "\"over \\ufffd\\ufffd \\ufffd\\ufffd\\ufffd\""},
  };
  for (const auto& c : cases) EXPECT_EQ(JsonString(c.text), c.json) << c.json;
}

TEST(DeviceRecord, TimesAreUtcWithMilliseconds) {
  using namespace std::chrono;
  const struct {
    sys_time<milliseconds> time;
    const char* text;
  } cases[] = {
      {sys_days{year{2024} / 5 / 2} + hours{7} + minutes{5} + seconds{9} + milliseconds{45}, "2024-05-02T07:05:09.045Z"},
      {sys_days{year{1999} / 12 / 31} + hours{23} + minutes{59} + seconds{59} + milliseconds{999},
       "1999-12-31T23:59:59.999Z"},
      {sys_days{year{2028} / 2 / 29}, "2028-02-29T00:00:00.000Z"},
  };
  for (const auto& c : cases) EXPECT_EQ(UtcTimestamp(c.time), c.text);
  // Below a millisecond is cut, never rounded up into the next second.
  EXPECT_EQ(UtcTimestamp(sys_days{year{2024} / 1 / 1} + microseconds{999999}), "2024-01-01T00:00:00.999Z");
}

TEST(DeviceRecord, BootloaderVersionAndDeviceNameAsTheWindowShowsThem) {
  const struct {
    BootloaderInfo info;
    const char* version;
    const char* name;
  } cases[] = {
      {{1, 5, 1}, "1.05", "Ardel"},
      {{0x1A, 0x2B, 6}, "1A.2B", "Fennick"},  // a name that never said "found"
      {{2, 0, 9}, "2.00", "unknown device (Id=9)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BootloaderVersionText(c.info), c.version);
    EXPECT_EQ(DeviceNameText(c.info), c.name);
  }
}

TEST(DeviceRecord, OneLineWithEveryFieldByName) {
  using namespace std::chrono;
  BatchParameters parameters;
  parameters.file = "fw/line4.enc";
  UpdateFileFacts file{"6f26ccc62c187f780851da3eca6b96f727f49f2e9f8491349b8beb9e92886cc4", 18, 2, 9};
  BatchOutcome done;
  done.devicePath = "/dev/serial/by-id/usb-FTDI_A1-if00-port0";
  done.bootloader = BootloaderInfo{1, 5, 2};
  done.resentFrames = 3;
  done.started = sys_days{year{2024} / 5 / 2} + hours{7} + milliseconds{45};
  done.ended = done.started + milliseconds{2500};
  EXPECT_EQ(DeviceRecordLine(5, parameters, file, done, "usb-FTDI_A1-if00-port0"),
            "{\"port\":5,\"device\":\"/dev/serial/by-id/usb-FTDI_A1-if00-port0\",\"adapter\":\"usb-FTDI_A1-if00-port0\","
            "\"file\":\"fw/line4.enc\",\"file_sha256\":\"6f26ccc62c187f780851da3eca6b96f727f49f2e9f8491349b8beb9e92886cc4\","
            "\"file_bytes\":18,\"frames\":2,\"result\":0,\"message\":\"\",\"bootloader_version\":\"1.05\","
            "\"device_name\":\"Brisko\",\"started\":\"2024-05-02T07:00:00.045Z\","
            "\"ended\":\"2024-05-02T07:00:02.545Z\",\"resent_frames\":3}\n");

  // What a run that never reached the bootloader, with a file that could
  // not be read, leaves out is null.
  BatchOutcome refused;
  refused.code = kBatchPortFailed;
  refused.cause = "port number 99 is not one of 1 to 64";
  EXPECT_EQ(DeviceRecordLine(99, parameters, UpdateFileFacts{}, refused, ""),
            "{\"port\":99,\"device\":null,\"adapter\":null,\"file\":\"fw/line4.enc\",\"file_sha256\":null,"
            "\"file_bytes\":null,\"frames\":null,\"result\":-1,\"message\":\"port number 99 is not one of 1 to 64\","
            "\"bootloader_version\":null,\"device_name\":null,\"started\":\"1970-01-01T00:00:00.000Z\","
            "\"ended\":\"1970-01-01T00:00:00.000Z\",\"resent_frames\":0}\n");
}

TEST(DeviceRecord, TheFileIsDescribedAsFarAsItCanBeRead) {
  test_support::TempDir dir;
  const struct {
    const char* name;
    const char* text;  // nullptr: no file
    UpdateFileFacts facts;
  } cases[] = {
      {"two frames", "0003AABBCC0002DDEE",
       {"6f26ccc62c187f780851da3eca6b96f727f49f2e9f8491349b8beb9e92886cc4", 18, 2, 9}},
      {"a bad frame: known bytes, no frames", "0003AABB",
       {"72b126f3c5c7c2dca102a997927c2e75f1281fdc226cde48c0d47b7b6d4c43e9", 8, std::nullopt, std::nullopt}},
      {"missing", nullptr, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File("update.enc");
    if (c.text) test_support::WriteTextFile(path, c.text);
    const UpdateFileFacts facts = ExamineUpdateFile(c.text ? path : dir.File("none.enc"));
    EXPECT_EQ(facts.sha256, c.facts.sha256) << "of the file's bytes, as sha256sum gives it";
    EXPECT_EQ(facts.fileBytes, c.facts.fileBytes);
    EXPECT_EQ(facts.frames, c.facts.frames);
    EXPECT_EQ(facts.imageBytes, c.facts.imageBytes);
  }
}

}  // namespace
