#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/port_map.h"
#include "tools/sim/bootloader_sim.h"

namespace test_support {

// A fixture of simulated bootloaders, one per port, served from background
// threads of the test and reachable as COM`firstPort`, COM`firstPort`+1, ...
// through one private port map:
//
//   test_support::SimulatedFixture fixture({{}, {.silentHandshake = true}});
//   ASSERT_TRUE(fixture.Ready());
//   RunVeltrona({"/C:" + fixture.PortList(), ...});
class SimulatedFixture {
 public:
  static constexpr int kDefaultFirstPort = 11;

  explicit SimulatedFixture(const std::vector<sim::SimOptions>& devices, int firstPort = kDefaultFirstPort);
  ~SimulatedFixture();  // stops every simulator before the map goes

  bool Ready() const { return ready_; }
  std::size_t Size() const { return sims_.size(); }
  sim::BootloaderSim& Sim(std::size_t index) { return *sims_[index]; }
  int Port(std::size_t index) const { return firstPort_ + static_cast<int>(index); }
  const ScopedPortMap& PortMap() const { return portMap_; }
  // "11-18": every port of the fixture, as /C: takes it.
  std::string PortList() const;

  // Waits until `pred` holds for every device.
  bool WaitForAll(const std::function<bool(sim::BootloaderSim&)>& pred,
                  std::chrono::milliseconds max = std::chrono::seconds(20));

 private:
  ScopedPortMap portMap_;
  std::vector<std::unique_ptr<sim::BootloaderSim>> sims_;
  int firstPort_;
  bool ready_ = false;
};

}  // namespace test_support
