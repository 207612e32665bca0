#include <string>

#include <gtest/gtest.h>

#include "link/update_image.h"

namespace {

TEST(UpdateImage, FindsFramesAndTheFirstDefect) {
  using Defect = ImageCheck::Defect;
  const struct {
    std::string text;
    Defect defect;
    std::size_t offset;
    int payloadLength;
  } cases[] = {
      {"0003AABBCC", Defect::None, 0, -1},
      {"0001AA0002BBCC", Defect::None, 0, -1},
      {"0000", Defect::None, 0, -1},
      {"0114" + std::string(276 * 2, '0'), Defect::None, 0, -1},
      {"0003AABB", Defect::FrameLength, 0, 3},
      {"0115" + std::string(277 * 2, '0'), Defect::FrameLength, 0, 277},
      {"0001AA0002BB", Defect::FrameLength, 3, 2},
      {"0001AA01", Defect::FrameLength, 3, -1},
      {"", Defect::FrameLength, 0, -1},
      {"00 1AA", Defect::NonHexCharacter, 2, -1},
      {"0001AAx0", Defect::NonHexCharacter, 6, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20));
    UpdateImage image;
    ImageCheck check = DecodeHexText(c.text, image);
    if (check.ok()) check = CheckAllFrames(image);
    EXPECT_EQ(check.defect, c.defect);
    if (c.defect == Defect::None) continue;
    EXPECT_EQ(check.offset, c.offset);
    EXPECT_EQ(check.payloadLength, c.payloadLength);
  }
}

TEST(UpdateImage, DecodesPairsHighHalfFirstInEitherCase) {
  UpdateImage image;
  ASSERT_TRUE(DecodeHexText("0aFf10", image).ok());
  EXPECT_EQ(image.bytes, (std::vector<std::uint8_t>{0x0A, 0xFF, 0x10}));
}

}  // namespace
