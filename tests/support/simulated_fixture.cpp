#include "tests/support/simulated_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace test_support {

SimulatedFixture::SimulatedFixture(const std::vector<sim::SimOptions>& devices, int firstPort)
    : firstPort_(firstPort) {
  for (std::size_t i = 0; i < devices.size(); ++i) {
    auto& sim = sims_.emplace_back(std::make_unique<sim::BootloaderSim>(devices[i]));
    if (int error = sim->Open(); error != 0) {
      ADD_FAILURE() << "simulated bootloader " << i << ": "
                    << (sim->OptionError().empty() ? std::strerror(error) : sim->OptionError());
      return;
    }
    if (!portMap_.Follow(*sim, Port(i))) return;
  }
  for (auto& sim : sims_) sim->Start();
  ready_ = true;
}

SimulatedFixture::~SimulatedFixture() {
  for (auto& sim : sims_) sim->Stop();
}

std::string SimulatedFixture::PortList() const {
  return std::to_string(firstPort_) + "-" + std::to_string(firstPort_ + static_cast<int>(sims_.size()) - 1);
}

bool SimulatedFixture::WaitForAll(const std::function<bool(sim::BootloaderSim&)>& pred,
                                  std::chrono::milliseconds max) {
  const auto deadline = std::chrono::steady_clock::now() + max;
  for (auto& sim : sims_) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (!sim->WaitUntil([&] { return pred(*sim); }, std::max(left, std::chrono::milliseconds(0)))) return false;
  }
  return true;
}

}  // namespace test_support
