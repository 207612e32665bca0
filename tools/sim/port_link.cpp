#include "tools/sim/port_link.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace sim {

PortLink::~PortLink() { Remove(); }

int PortLink::Create(const std::string& folder, int number, const std::string& target) {
  Remove();
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return error.value();
  std::string path = folder + "/com" + std::to_string(number);
  // Link under a temporary name, then rename over the old one: a link left
  // by a killed run is replaced in one step.
  std::string temporary = path + ".new" + std::to_string(getpid());
  (void)::unlink(temporary.c_str());
  if (::symlink(target.c_str(), temporary.c_str()) != 0) return errno;
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    int saved = errno;
    (void)::unlink(temporary.c_str());
    return saved;
  }
  path_ = path;
  return 0;
}

void PortLink::Remove() {
  if (path_.empty()) return;
  (void)::unlink(path_.c_str());
  path_.clear();
}

}  // namespace sim
