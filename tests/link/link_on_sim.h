#pragma once

// A link whose port COM7 is the simulated bootloader on a pseudo-terminal.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "debuglog/debug_log.h"
#include "link/communication_com.h"
#include "tests/support/port_map.h"
#include "tests/support/update_file.h"
#include "tools/sim/bootloader_sim.h"

constexpr int kSimPort = 7;

class LinkOnSim : public ::testing::Test {
 protected:
  void SetUp() override { portMap_ = std::make_unique<test_support::ScopedPortMap>(); }
  void TearDown() override {
    link_.reset();
    sim_.reset();
    portMap_.reset();
  }

  // Starts the simulator with `options` and maps it as COM7, also again
  // when it comes back after vanishing.
  sim::BootloaderSim& StartSim(sim::SimOptions options = {}) {
    sim_ = std::make_unique<sim::BootloaderSim>(std::move(options));
    EXPECT_EQ(sim_->Open(), 0) << sim_->OptionError();
    EXPECT_TRUE(portMap_->Follow(*sim_, kSimPort));
    sim_->Start();
    return *sim_;
  }

  CCommunication_COM& Link() {
    if (!link_) link_ = std::make_unique<CCommunication_COM>(log_);
    return *link_;
  }

  // Opens COM7 and shakes hands with the simulator.
  void Connect() {
    ASSERT_EQ(Link().COM_Open(kSimPort, 115200, 0, 8, 0), 0) << Link().LastFailure();
    int result = -1;
    for (int attempt = 0; attempt < 20 && result != 0; ++attempt) result = Link().COM_SynchroniseBootloader();
    ASSERT_EQ(result, 0) << Link().LastFailure();
  }

  // Writes an update file holding `text` and returns its path.
  std::string UpdateFile(const std::string& text, const std::string& name = "update.enc") {
    return test_support::WriteTextFile(Folder() + "/" + name, text);
  }
  const std::string& Folder() const { return portMap_->Folder(); }

  C_Debug_Log log_;
  std::unique_ptr<test_support::ScopedPortMap> portMap_;
  std::unique_ptr<sim::BootloaderSim> sim_;
  std::unique_ptr<CCommunication_COM> link_;
};
