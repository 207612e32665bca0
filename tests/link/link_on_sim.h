#pragma once

// A link whose port COM7 is the simulated bootloader on a pseudo-terminal.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "debuglog/debug_log.h"
#include "link/communication_com.h"
#include "tools/sim/bootloader_sim.h"

constexpr int kSimPort = 7;

class LinkOnSim : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("veltrona-link-" + std::to_string(getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    setenv("VELTRONA_PORTS", folder_.c_str(), 1);
  }
  void TearDown() override {
    link_.reset();
    if (sim_) sim_->Stop();
    unsetenv("VELTRONA_PORTS");
    std::filesystem::remove_all(folder_);
  }

  // Starts the simulator with `options` and maps it as COM7.
  sim::BootloaderSim& StartSim(sim::SimOptions options = {}) {
    sim_ = std::make_unique<sim::BootloaderSim>(std::move(options));
    EXPECT_EQ(sim_->Open(), 0) << sim_->OptionError();
    std::filesystem::create_symlink(sim_->SlavePath(), folder_ / ("com" + std::to_string(kSimPort)));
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
    std::filesystem::path path = folder_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

  std::filesystem::path folder_;
  C_Debug_Log log_;
  std::unique_ptr<sim::BootloaderSim> sim_;
  std::unique_ptr<CCommunication_COM> link_;
};
