#pragma once

// Who logged an entry, as the diagnostic log prints it.
namespace log_source {
constexpr int kLinkSuccess = 20;  // the handshake's success and the wrong-size update file
constexpr int kLinkText = 30;     // every other text of the link
constexpr int kBytesSent = 31;
constexpr int kBytesReceived = 32;
}  // namespace log_source
