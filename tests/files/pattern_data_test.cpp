// The pattern file shipped with the program, read with the program's own reader.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "common/text_lines.hpp"
#include "files/pattern_file.hpp"

namespace tolvane {
namespace {

// The build must define TOLVANE_SOURCE_DIR as a string literal, because it is joined to the path
// by literal concatenation.
const std::string kFile = TOLVANE_SOURCE_DIR "/data/tolvane.ANT";

double Cos(double deg) { return std::cos(deg * std::numbers::pi / 180); }
double Sin(double deg) { return std::sin(deg * std::numbers::pi / 180); }
// At 90 degrees both cosines are close to zero, so the quotient is replaced by its limit, 0. The
// exact comparison works because 5.0 * 18 is exactly 90. At 30 degrees the result is cos 45 / cos
// 30 = 0.8165.
double VerticalHalfWave(double t) { return t == 90 ? 0 : Cos(90 * Sin(t)) / Cos(t); }

struct Expected {
  const char* name;
  std::function<double(double)> horizontal, vertical;
};

// Order and spelling both count: one test compares this list with the file's own order, the other
// looks up each section by its name.
const std::vector<Expected>& Types() {
  static const std::vector<Expected> types = {
      {"Isotropic (conservative)", [](double) { return 1.0; }, [](double) { return 1.0; }},
      {"Vertical half-wave dipole", [](double) { return 0.0; }, VerticalHalfWave},
      {"Horizontal half-wave dipole, broadside", [](double) { return 1.0; },
       [](double) { return 0.0; }},
      {"Horizontal loop", Cos, [](double) { return 0.0; }},
      {"Circularly polarised (loop + vertical dipole)", Cos, VerticalHalfWave},
      {"Short vertical dipole", [](double) { return 0.0; }, Cos},
  };
  return types;
}

TEST(ShippedPatternFile, ListsTheTypesInOrder) {
  std::vector<std::string> names;
  for (const auto& t : Types()) names.emplace_back(t.name);
  EXPECT_EQ(LoadAntennaTypes(kFile), names);
}

TEST(ShippedPatternFile, EveryTableMatchesItsFormulaToFourDecimals) {
  for (const auto& type : Types()) {
    PatternTable table;
    // No formula above gives -9, so an entry the loader did not store shows up as a difference.
    table.Horizontal.fill(-9);
    table.Vertical.fill(-9);
    ASSERT_TRUE(LoadPatternForType(kFile, type.name, table)) << type.name;
    for (int k = 0; k < kPatternPoints; ++k) {
      // Index k stands for 5k degrees. Rounding to four decimals may be off by half a unit,
      // 0.00005, and the 1e-12 absorbs binary rounding.
      EXPECT_NEAR(table.Horizontal[k], type.horizontal(5.0 * k), 0.5e-4 + 1e-12)
          << type.name << " horizontal " << 5 * k;
      EXPECT_NEAR(table.Vertical[k], type.vertical(5.0 * k), 0.5e-4 + 1e-12)
          << type.name << " vertical " << 5 * k;
    }
  }
}

TEST(ShippedPatternFile, IsWindowsText) {
  const std::string bytes = ReadFileBytes(kFile);
  ASSERT_FALSE(bytes.empty());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n') {
      ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare LF at " << i;
    }
    if (bytes[i] == '\r') {
      ASSERT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "lone CR at " << i;
    }
  }
  // The loop accepts a last line that has no end at all, so that is checked separately.
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
}

}  // namespace
}  // namespace tolvane
