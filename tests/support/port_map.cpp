#include "tests/support/port_map.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "tools/sim/bootloader_sim.h"

namespace test_support {
namespace {
constexpr char kPortMapVariable[] = "VELTRONA_PORTS";
}  // namespace

ScopedPortMap::ScopedPortMap() {
  if (const char* old = std::getenv(kPortMapVariable)) previous_ = old;
  setenv(kPortMapVariable, dir_.Path().c_str(), 1);
}

ScopedPortMap::~ScopedPortMap() {
  {
    std::lock_guard lock(linksMutex_);
    links_.clear();
  }
  if (previous_) {
    setenv(kPortMapVariable, previous_->c_str(), 1);
  } else {
    unsetenv(kPortMapVariable);
  }
}

bool ScopedPortMap::Map(int number, const std::string& devicePath) {
  auto link = std::make_unique<sim::PortLink>();
  if (int error = link->Create(dir_.Path(), number, devicePath); error != 0) {
    ADD_FAILURE() << "cannot map COM" << number << " to " << devicePath << ": " << std::strerror(error);
    return false;
  }
  std::lock_guard lock(linksMutex_);
  links_.push_back(std::move(link));
  return true;
}

void ScopedPortMap::Unmap(int number) { (void)unlink(LinkPath(number).c_str()); }

bool ScopedPortMap::Follow(sim::BootloaderSim& sim, int number) {
  if (!Map(number, sim.SlavePath())) return false;
  sim.SetPortListener([this, number](const std::string& slavePath) {
    if (slavePath.empty()) {
      Unmap(number);
    } else {
      Map(number, slavePath);
    }
  });
  return true;
}

}  // namespace test_support
