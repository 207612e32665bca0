// The log's renderings of any entry: no crash, and the network copy has a
// carriage return before every line feed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "debuglog/log_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return 0;
  DebugEntry entry;
  entry.stTime.wHour = data[0] % 24;
  entry.stTime.wMinute = data[1] % 60;
  entry.stTime.wSecond = data[2] % 60;
  entry.stTime.wMilliseconds = static_cast<std::uint16_t>((data[3] << 8 | data[4]) % 1000);
  entry.nLevel = data[5] % 6;
  entry.nSource = data[6];
  const int dataFormat = data[7] % 3;
  data += 8;
  size -= 8;

  entry.bText = true;
  entry.pszText.reset(new char[size + 1]);
  std::memcpy(entry.pszText.get(), data, size);
  entry.pszText[size] = '\0';
  std::string text;
  FormatTextLine(entry, text);

  DebugEntry block;
  block.stTime = entry.stTime;
  block.bData = true;
  block.nLength = static_cast<int>(size);
  block.pData.reset(new unsigned char[size ? size : 1]);
  if (size) std::memcpy(block.pData.get(), data, size);
  std::string rendered;
  FormatDataBlock(block, dataFormat, rendered);

  std::string network;
  ToNetworkLineEnds(rendered + text, network);
  for (std::size_t i = 0; i < network.size(); ++i) {
    if (network[i] == '\n' && (i == 0 || network[i - 1] != '\r')) std::abort();
  }
  return 0;
}
