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
  if (!portMap_.Map(portNumber_, sim_.SlavePath())) return;
  sim_.SetPortListener([this](const std::string& slavePath) {
    if (slavePath.empty()) {
      portMap_.Unmap(portNumber_);
    } else {
      portMap_.Map(portNumber_, slavePath);
    }
  });
  sim_.Start();
  ready_ = true;
}

SimulatedDevice::~SimulatedDevice() { sim_.Stop(); }

}  // namespace test_support
