#pragma once

// What an update test of the window's logic needs besides the window: a
// simulated bootloader behind one port number and an update file.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/simulated_device.h"
#include "tests/support/temp_dir.h"
#include "tests/support/update_file.h"

namespace memory_face {

class DeviceAndFile {
 public:
  explicit DeviceAndFile(int port) : m_port(port) {}

  // A fresh simulated bootloader, replacing the one before.
  sim::BootloaderSim& StartSim(sim::SimOptions options) {
    device.reset();
    device.emplace(std::move(options), m_port);
    EXPECT_TRUE(device->Ready()) << "the simulated bootloader did not start";
    return device->Sim();
  }
  // The update file, written afresh with `content`.
  std::string UpdateFile(const std::string& content) {
    return test_support::WriteTextFile(dir.File("update.enc"), content);
  }

  test_support::TempDir dir;
  std::optional<test_support::SimulatedDevice> device;

 private:
  int m_port;
};

}  // namespace memory_face
