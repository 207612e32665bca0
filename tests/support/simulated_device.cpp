#include "tests/support/simulated_device.h"

#include <gtest/gtest.h>

#include <cstring>

namespace test_support {

SimulatedDevice::SimulatedDevice(sim::SimOptions options, int portNumber)
    : sim_(std::move(options)), portNumber_(portNumber) {
  if (int error = sim_.Open(); error != 0) {
    ADD_FAILURE() << "simulated bootloader: " << (sim_.OptionError().empty() ? std::strerror(error) : sim_.OptionError());
    return;
  }
  if (!portMap_.Follow(sim_, portNumber_)) return;
  sim_.Start();
  ready_ = true;
}

SimulatedDevice::~SimulatedDevice() { sim_.Stop(); }

}  // namespace test_support
