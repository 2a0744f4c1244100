#include "study/study_json.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace tolvane {
namespace {

// One form for every JSON number: plain decimals for the magnitudes a reader meets, an
// exponent only far outside them.
TEST(JsonNumber, OneFormPerMagnitude) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {100000, "100000"},
      {150000, "150000"},
      {2e6, "2000000"},
      {0.1, "0.1"},
      {98.1, "98.1"},
      {1e-4, "0.0001"},
      {1e-5, "0.00001"},
      {9.9e-6, "9.9e-06"},
      {1e-7, "1e-07"},
      {1e14, "100000000000000"},
      {1e15, "1e+15"},
      {1.5e20, "1.5e+20"},
      {-250000, "-250000"},
      {-0.0, "0"},
      {std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(JsonNumber(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace tolvane
