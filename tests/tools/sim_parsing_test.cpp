// The simulator's small languages: response scripts and the judgement of
// the received image.
#include <gtest/gtest.h>

#include "tools/sim/image_check.h"
#include "tools/sim/response_script.h"

namespace {

using sim::Bytes;
using sim::ResponseScript;

TEST(ResponseScript, ParsesStepsWithDelaysSilenceAndSeveralBytes) {
  std::string error;
  std::optional<ResponseScript> script = ResponseScript::Parse(" 11, d500:22 ,-,FF FF 11,d20:-, 0x33", &error);
  ASSERT_TRUE(script) << error;
  struct Expected {
    int delayMs;
    Bytes bytes;
    bool accepts;
  };
  const Expected steps[] = {
      {0, {0x11}, true}, {500, {0x22}, false}, {0, {}, false}, {0, {0xFF, 0xFF, 0x11}, true}, {20, {}, false},
      {0, {0x33}, true},
      // After the last step every frame is taken.
      {0, {0x11}, true}, {0, {0x11}, true}};
  for (const Expected& expected : steps) {
    sim::ResponseStep step = script->Next();
    EXPECT_EQ(step.delayMs, expected.delayMs);
    EXPECT_EQ(step.bytes, expected.bytes);
    EXPECT_EQ(step.Accepts(), expected.accepts);
  }
}

TEST(ResponseScript, AcceptanceIsDecidedByTheFirstByteOtherThanFF) {
  const std::pair<Bytes, bool> cases[] = {
      {{0x11}, true},        {{0x33}, true},        {{0xFF, 0x33}, true}, {{0x11, 0x22}, true},
      {{0x22, 0x11}, false}, {{0xFE}, false},       {{0x55}, false},      {{0xFF, 0xFF}, false},
      {{}, false},
  };
  for (const auto& [bytes, accepts] : cases) {
    EXPECT_EQ((sim::ResponseStep{0, bytes}.Accepts()), accepts) << sim::FormatHexBytes(bytes);
  }
}

TEST(ResponseScript, RefusesMalformedStepsNamingTheStep) {
  const std::pair<const char*, const char*> cases[] = {
      {"11,,22", "step 2"}, {"11,22,", "step 3"}, {"d:11", "step 1"},   {"dx5:11", "step 1"},
      {"d5", "step 1"},     {"1G", "step 1"},     {"123", "step 1"},    {"11,d500:", "step 2"},
  };
  for (const auto& [text, where] : cases) {
    std::string error;
    EXPECT_FALSE(ResponseScript::Parse(text, &error)) << text;
    EXPECT_NE(error.find(where), std::string::npos) << text << ": " << error;
  }
}

TEST(ImageCheck, JudgesTheAcceptedImageAgainstEachKindOfExpectation) {
  const Bytes image{0x00, 0x01, 0xAA, 0x00, 0x00};
  sim::ImageExpectation none;
  sim::ImageExpectation byCount{5, std::nullopt};
  sim::ImageExpectation byFile{std::nullopt, image};
  struct Case {
    const char* name;
    const sim::ImageExpectation& expected;
    Bytes accepted;
    sim::ImageVerdict verdict;
    const char* text;
  };
  const Case cases[] = {
      {"nothing expected, nothing came", none, {}, sim::ImageVerdict::kIncomplete, "no frame"},
      {"nothing expected, something came", none, {0x00, 0x00}, sim::ImageVerdict::kComplete, "2 bytes"},
      {"count reached", byCount, image, sim::ImageVerdict::kComplete, "5 bytes"},
      {"count short", byCount, {0x00, 0x00}, sim::ImageVerdict::kIncomplete, "2 bytes of 5"},
      {"count exceeded", byCount, Bytes(6), sim::ImageVerdict::kMismatch, "more than"},
      {"file matched", byFile, image, sim::ImageVerdict::kComplete, "expected image"},
      {"file prefix", byFile, {0x00, 0x01, 0xAA}, sim::ImageVerdict::kIncomplete, "3 bytes of 5"},
      {"file differs", byFile, {0x00, 0x01, 0xAB}, sim::ImageVerdict::kMismatch, "at byte 2 (expected AA, received AB)"},
      {"file exceeded", byFile, {0x00, 0x01, 0xAA, 0x00, 0x00, 0x00, 0x00}, sim::ImageVerdict::kMismatch, "more than"},
  };
  for (const Case& c : cases) {
    sim::ImageCheck check = sim::CheckImage(c.expected, c.accepted);
    EXPECT_EQ(check.verdict, c.verdict) << c.name;
    EXPECT_NE(check.text.find(c.text), std::string::npos) << c.name << ": " << check.text;
  }
}

}  // namespace
