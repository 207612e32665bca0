#include "app/update_report.h"

#include <cstdio>

#include "app/port_list.h"
#include "app/sha256.h"
#include "link/update_file.h"
#include "platform/read_only_file.h"
#include "platform/system_error.h"

namespace {

// The length of the UTF-8 sequence that starts at `i`, or 0 when none does.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  const unsigned char lead = byte(i);
  std::size_t length = 0;
  unsigned lowest = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    lowest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    lowest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    lowest = 0x10000;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  unsigned code = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    code = code << 6 | (byte(i + k) & 0x3F);
  }
  // No overlong forms, no surrogates, nothing above U+10FFFF.
  if (code < lowest || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
  return length;
}

template <typename Number>
std::string JsonNumber(const std::optional<Number>& value) {
  return value ? std::to_string(*value) : "null";
}

std::string JsonText(const std::optional<std::string>& value) { return value ? JsonString(*value) : "null"; }

std::optional<std::string> Present(const std::string& text) {
  return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

}  // namespace

UpdateFileFacts ExamineUpdateFile(const std::string& path) {
  UpdateFileFacts facts;
  std::string text;
  {
    platform::ReadOnlyFile file(path);
    if (!file.IsOpen() || file.Length() < 0) return facts;
    // A file above the cap is refused from its size, unread: reading it only
    // for its record would cost the memory the cap keeps free.
    if (file.Length() > kMaxUpdateFileBytes) {
      facts.fileBytes = file.Length();
      return facts;
    }
    text.resize(static_cast<std::size_t>(file.Length()));
    if (!file.ReadAll(text)) return facts;
    facts.sha256 = Sha256Hex(text);
    facts.fileBytes = file.Length();
  }
  // The text just read is decoded and checked as the update does it.
  UpdateImage image;
  if (text.size() % 2 != 0 || !DecodeHexText(text, image).ok()) return facts;
  long long frames = 0;
  for (std::size_t offset = 0; offset < image.bytes.size(); ++frames) {
    FrameSpan frame;
    if (!CheckFrameAt(image, offset, frame).ok()) return facts;
    offset += frame.size();
  }
  facts.frames = frames;
  facts.imageBytes = static_cast<long long>(image.bytes.size());
  return facts;
}

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      const std::size_t length = Utf8SequenceLength(text, i);
      if (length == 0) {
        out += "\\ufffd";
        ++i;
      } else {
        out.append(text.substr(i, length));
        i += length;
      }
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
          out += escaped;
        } else {
          out += static_cast<char>(c);
        }
    }
    ++i;
  }
  return out + "\"";
}

std::string UtcTimestamp(std::chrono::system_clock::time_point time) {
  using namespace std::chrono;
  const auto milliseconds = floor<std::chrono::milliseconds>(time);
  const auto day = floor<days>(milliseconds);
  const year_month_day date(day);
  const hh_mm_ss clock(milliseconds - day);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02ld:%02ld:%02ld.%03ldZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<long>(clock.hours().count()), static_cast<long>(clock.minutes().count()),
                static_cast<long>(clock.seconds().count()), static_cast<long>(clock.subseconds().count()));
  return text;
}

std::string DeviceNameText(const BootloaderInfo& info) {
  std::string text;
  FormatDeviceName(info.byDeviceId, text);
  const std::string found = " found";
  if (text.size() > found.size() && text.compare(text.size() - found.size(), found.size(), found) == 0) {
    text.resize(text.size() - found.size());
  }
  return text;
}

std::string DeviceRecordLine(int port, const BatchParameters& parameters, const UpdateFileFacts& file,
                             const BatchOutcome& outcome, const std::string& adapter) {
  const std::optional<BootloaderInfo>& bootloader = outcome.bootloader;
  std::string line = "{";
  line += "\"port\":" + std::to_string(port);
  line += ",\"device\":" + JsonText(Present(outcome.devicePath));
  line += ",\"adapter\":" + JsonText(Present(adapter));
  line += ",\"file\":" + JsonString(parameters.file);
  line += ",\"file_sha256\":" + JsonText(file.sha256);
  line += ",\"file_bytes\":" + JsonNumber(file.fileBytes);
  line += ",\"frames\":" + JsonNumber(file.frames);
  line += ",\"result\":" + std::to_string(outcome.code);
  line += ",\"message\":" + JsonString(outcome.code == kBatchOk ? std::string() : outcome.cause);
  line += ",\"bootloader_version\":" +
          JsonText(bootloader ? std::optional<std::string>(BootloaderVersionText(*bootloader)) : std::nullopt);
  line += ",\"device_name\":" +
          JsonText(bootloader ? std::optional<std::string>(DeviceNameText(*bootloader)) : std::nullopt);
  line += ",\"started\":" + JsonString(UtcTimestamp(outcome.started));
  line += ",\"ended\":" + JsonString(UtcTimestamp(outcome.ended));
  line += ",\"resent_frames\":" + std::to_string(outcome.resentFrames);
  return line + "}\n";
}

int UpdateReport::Open(const std::string& path, std::string& failure) {
  path_ = path;
  if (path.empty()) {
    failure = "--report needs a file to append the records to: --report FILE; no device was touched";
    return -1;
  }
  const int error = file_.Open(path);
  if (error != 0) {
    failure = "cannot open the report '" + path + "' for appending: " + platform::SystemErrorText(error) +
              "; no device was touched";
  }
  return error;
}

void UpdateReport::Append(int port, const std::string& line) {
  const int error = file_.Append(line);
  if (error == 0) return;
  if (failedPorts_.empty()) firstError_ = error;
  failedPorts_.push_back(port);
}

std::string UpdateReport::FailureText() const {
  return "the report '" + path_ + "' lacks the record" + (failedPorts_.size() > 1 ? "s" : "") + " of " +
         PortTags(failedPorts_) +
         ": " + platform::SystemErrorText(firstError_);
}
