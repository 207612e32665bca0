// How entries look in the files and on the network.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "debuglog/log_format.h"

namespace {

DebugEntry TextEntry(const char* text, int level, int source) {
  DebugEntry entry;
  entry.stTime.wHour = 7;
  entry.stTime.wMinute = 5;
  entry.stTime.wSecond = 9;
  entry.stTime.wMilliseconds = 45;
  entry.nLevel = level;
  entry.nSource = source;
  entry.bText = true;
  entry.pszText.reset(new char[std::strlen(text) + 1]);
  std::strcpy(entry.pszText.get(), text);
  return entry;
}

DebugEntry DataEntry(const std::vector<unsigned char>& bytes) {
  DebugEntry entry;
  entry.stTime.wHour = 23;
  entry.stTime.wMinute = 59;
  entry.stTime.wSecond = 0;
  entry.stTime.wMilliseconds = 999;
  entry.nLevel = 3;
  entry.nSource = 32;
  entry.bData = true;
  entry.nLength = static_cast<int>(bytes.size());
  entry.pData.reset(new unsigned char[bytes.size()]);
  std::memcpy(entry.pData.get(), bytes.data(), bytes.size());
  return entry;
}

std::vector<unsigned char> Sequence(int count) {
  std::vector<unsigned char> bytes;
  for (int i = 0; i < count; ++i) bytes.push_back(static_cast<unsigned char>(i));
  return bytes;
}

TEST(LogFormat, TextLinePadsTimeAndSourceAndEndsWithLineFeed) {
  std::string line;
  FormatTextLine(TextEntry("abc", 4, 9), line);
  EXPECT_EQ(line, "07:05:09,045 | L:4 | S:009 | abc\n");
  FormatTextLine(TextEntry("COM_Open(3)", 2, 130), line);
  EXPECT_EQ(line, "07:05:09,045 | L:2 | S:130 | COM_Open(3)\n");
}

TEST(LogFormat, ATaggedEntryNamesItsDeviceAfterTheSource) {
  DebugEntry text = TextEntry("COM_Open(COM3, 115200)", 4, 30);
  SetEntryTag(text, "COM3");
  std::string out;
  FormatTextLine(text, out);
  EXPECT_EQ(out, "07:05:09,045 | L:4 | S:030 | COM3 | COM_Open(COM3, 115200)\n");

  DebugEntry data = DataEntry({7});
  SetEntryTag(data, "COM64");
  FormatDataBlock(data, 2, out);
  EXPECT_EQ(out, "\n23:59:00,999 | L:3 | S:032 | COM64 | Length:1\n007 ");

  // A tag longer than the entry holds is cut, never written past its end.
  SetEntryTag(text, "a tag of thirty-two characters..");
  FormatTextLine(text, out);
  EXPECT_EQ(out, "07:05:09,045 | L:4 | S:030 | a tag of thirty | COM_Open(COM3, 115200)\n");
}

struct ValuesCase {
  const char* name;
  std::vector<unsigned char> bytes;
  int format;
  std::string expected;
};

// Test listings show the case's name, not a dump of its bytes.
void PrintTo(const ValuesCase& c, std::ostream* os) { *os << c.name; }

class DataRendering : public ::testing::TestWithParam<ValuesCase> {};

TEST_P(DataRendering, RendersEachModeWithSixteenValuesALine) {
  const ValuesCase& c = GetParam();
  std::string out;
  switch (c.format) {
    case 0: FormatRaw(c.bytes.data(), static_cast<int>(c.bytes.size()), out); break;
    case 1: FormatHex(c.bytes.data(), static_cast<int>(c.bytes.size()), out); break;
    case 2: FormatDecimal(c.bytes.data(), static_cast<int>(c.bytes.size()), out); break;
  }
  EXPECT_EQ(out, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, DataRendering,
    ::testing::Values(
        ValuesCase{"HexPadsAndUsesCapitals", {0x0A, 0xFF, 0x00}, 1, "0A FF 00 "},
        ValuesCase{"DecimalPadsToThreeDigits", {7, 255, 0}, 2, "007 255 000 "},
        ValuesCase{"SixteenValuesEndTheLine", Sequence(16), 1,
                   "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F \n"},
        ValuesCase{"SeventeenthValueStartsAnOpenLine", Sequence(17), 1,
                   "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F \n10 "},
        ValuesCase{"DecimalBreaksLikeHex", Sequence(17), 2,
                   "000 001 002 003 004 005 006 007 008 009 010 011 012 013 014 015 \n016 "},
        ValuesCase{"ThirtyTwoValuesEndTwoLines", Sequence(32), 1,
                   "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F \n"
                   "10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F \n"},
        ValuesCase{"RawKeepsZeroBytesAndLineFeeds", {'a', 0, '\n', 0xFF}, 0, std::string("a\0\n\xFF", 4)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LogFormat, RenderingsLeaveOutputAloneWithoutBytes) {
  const unsigned char byte = 1;
  for (auto render : {&FormatRaw, &FormatHex, &FormatDecimal}) {
    std::string out = "kept";
    render(nullptr, 4, out);
    EXPECT_EQ(out, "kept");
    render(&byte, 0, out);
    EXPECT_EQ(out, "kept");
  }
}

TEST(LogFormat, DataBlockStartsOnANewLineWithItsHeader) {
  std::string block;
  FormatDataBlock(DataEntry({7, 255}), 2, block);
  EXPECT_EQ(block, "\n23:59:00,999 | L:3 | S:032 | Length:2\n007 255 ");
  FormatDataBlock(DataEntry({0x0A}), 1, block);
  EXPECT_EQ(block, "\n23:59:00,999 | L:3 | S:032 | Length:1\n0A ");
  FormatDataBlock(DataEntry({'x', '\n'}), 0, block);
  EXPECT_EQ(block, "\n23:59:00,999 | L:3 | S:032 | Length:2\nx\n");
}

TEST(LogFormat, NetworkCopyGetsCarriageReturnBeforeEveryLineFeed) {
  std::string out;
  ToNetworkLineEnds("a\nb\r\n\n", out);
  EXPECT_EQ(out, "a\r\nb\r\r\n\r\n");
  ToNetworkLineEnds("", out);
  EXPECT_EQ(out, "");
}

TEST(LogFormat, ExceptionTextNamesTheClockAndBothAddresses) {
  int worker = 0;
  int entry = 0;
  char expected[200];
  std::snprintf(expected, sizeof expected,
                "(1234) C_Debug_Thread::Run() - Daten nicht plausibel (this 0x%" PRIXPTR " | Adr. 0x%" PRIXPTR ")!\n",
                reinterpret_cast<std::uintptr_t>(&worker), reinterpret_cast<std::uintptr_t>(&entry));
  EXPECT_EQ(FormatExceptionText(1234, &worker, &entry), expected);
}

}  // namespace
