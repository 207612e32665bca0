#include "debuglog/mirror_settings.h"

#include <cstdlib>
#include <cstring>

namespace {

// A port from the environment, or `fallback` when unset or not a number
// from 0 to 65535.
std::uint16_t PortFromEnvironment(const char* name, std::uint16_t fallback) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return fallback;
  char* end = nullptr;
  long port = std::strtol(value, &end, 10);
  if (*end != '\0' || port < 0 || port > 65535) return fallback;
  return static_cast<std::uint16_t>(port);
}

}  // namespace

MirrorSettings MirrorSettingsFromEnvironment() {
  MirrorSettings settings;
  const char* listen = std::getenv("VELTRONA_LOG_LISTEN");
  if (listen != nullptr && std::strcmp(listen, "any") == 0) settings.scope = platform::ListenScope::AnyInterface;
  settings.textPort = PortFromEnvironment("VELTRONA_LOG_TEXT_PORT", settings.textPort);
  settings.dataPort = PortFromEnvironment("VELTRONA_LOG_DATA_PORT", settings.dataPort);
  return settings;
}
