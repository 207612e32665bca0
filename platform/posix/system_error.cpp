#include "platform/system_error.h"

#include <cerrno>
#include <cstring>

namespace platform {

std::string SystemErrorText(int error) { return std::strerror(error); }

std::string PortOpenAdvice(int error) {
  switch (error) {
    case EACCES: return " (add your user to the 'dialout' group and log in again)";
    case EBUSY: return " (another program holds the port)";
    case ENOENT: return " (no such device; 'veltrona --list-ports' shows the ports present)";
    default: return {};
  }
}

}  // namespace platform
