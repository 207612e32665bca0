#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tools/sim/port_link.h"

namespace sim {
class BootloaderSim;
}

namespace test_support {

// A private port-map folder for this test: VELTRONA_PORTS points at it while
// the object lives (the old value comes back afterwards), so the tool finds
// ports by number without touching the user's map. Not for tests that run
// in parallel threads of one process: the environment is process-wide.
class ScopedPortMap {
 public:
  ScopedPortMap();
  ~ScopedPortMap();
  ScopedPortMap(const ScopedPortMap&) = delete;
  ScopedPortMap& operator=(const ScopedPortMap&) = delete;

  const std::string& Folder() const { return dir_.Path(); }
  // Makes COM`number` resolve to `devicePath`; false (and a test failure) if
  // the link cannot be made.
  bool Map(int number, const std::string& devicePath);
  // COM`number` resolves to nothing any more.
  void Unmap(int number);
  // Maps COM`number` to the simulator's port and keeps following it: a port
  // that vanishes takes its entry along, one that comes back brings it back,
  // pointing at its new pseudo-terminal. Call before sim.Start(), and stop
  // the simulator before this map goes. False (and a test failure) if the
  // first link cannot be made.
  bool Follow(sim::BootloaderSim& sim, int number);
  std::string LinkPath(int number) const { return dir_.File("com" + std::to_string(number)); }

 private:
  TempDir dir_;
  std::optional<std::string> previous_;
  // Followed ports are mapped again on each simulator's own thread.
  std::mutex linksMutex_;
  std::vector<std::unique_ptr<sim::PortLink>> links_;
};

}  // namespace test_support
