#pragma once

#include <cstdint>

#include "platform/socket.h"

// Where the two log mirrors listen. Loopback unless VELTRONA_LOG_LISTEN=any:
// the mirrors stream every byte sent to the device without any login.
// Ports 23 (text) and 24 (data) unless VELTRONA_LOG_TEXT_PORT or
// VELTRONA_LOG_DATA_PORT give another (0 lets the system pick one).
struct MirrorSettings {
  platform::ListenScope scope = platform::ListenScope::Loopback;
  std::uint16_t textPort = 23;
  std::uint16_t dataPort = 24;
};

MirrorSettings MirrorSettingsFromEnvironment();
