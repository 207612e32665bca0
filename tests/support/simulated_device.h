#pragma once

#include <chrono>
#include <memory>

#include "tests/support/port_map.h"
#include "tools/sim/bootloader_sim.h"

namespace test_support {

// A simulated bootloader served from a background thread of the test,
// reachable as COM`portNumber` through a private port map (a port that
// vanishes and comes back is mapped again, as the system's names follow a
// device):
//
//   test_support::SimulatedDevice device({.responseScript = "22,11"});
//   ASSERT_TRUE(device.Ready());
//   link.COM_Open(device.PortNumber(), 115200, 0, 8, 0);
//   ...
//   EXPECT_EQ(device.Sim().AcceptedImage(), image);
class SimulatedDevice {
 public:
  static constexpr int kDefaultPort = 7;

  explicit SimulatedDevice(sim::SimOptions options = {}, int portNumber = kDefaultPort);
  ~SimulatedDevice();  // stops the simulator before the map goes

  bool Ready() const { return ready_; }  // false after a reported failure
  sim::BootloaderSim& Sim() { return sim_; }
  int PortNumber() const { return portNumber_; }
  std::string SlavePath() const { return sim_.SlavePath(); }
  const ScopedPortMap& PortMap() const { return portMap_; }

  // Shorthand for Sim().WaitUntil with a bound generous enough for a loaded
  // machine; the bound only matters when the test is failing anyway.
  bool WaitUntil(const std::function<bool()>& pred, std::chrono::milliseconds max = std::chrono::seconds(10)) {
    return sim_.WaitUntil(pred, max);
  }

 private:
  ScopedPortMap portMap_;
  sim::BootloaderSim sim_;
  int portNumber_;
  bool ready_ = false;
};

}  // namespace test_support
