#pragma once
// tolvane-sweep on site files, run as a process in a folder of its own with the unit pattern
// file, and the closed form its isotropic antennas are checked against. For the test targets
// that define TOLVANE_SWEEP_TOOL and TOLVANE_FIXTURES.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/run_tool.hpp"
#include "tests/support/test_files.hpp"

namespace tolvane::test_support {

inline constexpr double kPi = 3.14159265358979;

// The power density of one isotropic element `height` m up with `erp` W in each
// polarisation, `d` m away at `h` m above ground: 256 (2 x 1.64 x erp) / (4 pi) / ((H-h)^2 + d^2).
inline double IsotropicDensity(double erp, double height, double d, double h) {
  return 256.0 * (2 * 1.64 * erp) / (4 * kPi) / ((height - h) * (height - h) + d * d);
}

class SiteToolTest : public ::testing::Test {
 protected:
  explicit SiteToolTest(std::string_view prefix) : temp_(prefix) {}
  void SetUp() override {
    std::filesystem::copy_file(std::string(TOLVANE_FIXTURES) + "/model/unity.ANT",
                               dir_ / "tolvane.ANT");
  }
  ToolResult Run(std::vector<std::string> args) {
    return RunTool(TOLVANE_SWEEP_TOOL, std::move(args), dir_);
  }

  TempDir temp_;
  std::filesystem::path dir_ = temp_.path();
};

}  // namespace tolvane::test_support
