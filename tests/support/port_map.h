#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tools/sim/port_link.h"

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
  std::string LinkPath(int number) const { return dir_.File("com" + std::to_string(number)); }

 private:
  TempDir dir_;
  std::optional<std::string> previous_;
  std::vector<std::unique_ptr<sim::PortLink>> links_;
};

}  // namespace test_support
