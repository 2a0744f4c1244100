#include "calc/far_field.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tolvane {
namespace {

struct FarFieldCase {
  const char* what;
  double elements;
  double spacing;  // wavelengths
  double frequencyMHz;
  double wavelengths;  // the expected distance in wavelengths
};

// 2 D^2 / lambda in wavelengths for an array L wavelengths long.
constexpr double Fraunhofer(double length) { return 2 * length * length; }

TEST(FarField, IsTheLargerOfTwiceTheArraySquaredOverLambdaAndThreeLambda) {
  const FarFieldCase cases[] = {
      {"one element: half a wave long, so 3 lambda decides", 1, 1, 98, 3},
      {"no elements count as one", 0, 1, 98, 3},
      {"two elements half a wave apart: 1 lambda long, still 3 lambda", 2, 0.5, 98, 3},
      {"4 bays at 1 lambda: 3.5 lambda long", 4, 1, 98, Fraunhofer(3.5)},
      {"a negative spacing is the same array", 4, -1, 98, Fraunhofer(3.5)},
      {"a UHF antenna of 8 bays at 1 lambda", 8, 1, 600, Fraunhofer(7.5)},
  };
  for (const FarFieldCase& c : cases) {
    const double lambda = 299792458.0 / (c.frequencyMHz * 1e6);
    EXPECT_NEAR(FarFieldDistanceM(c.elements, c.spacing, c.frequencyMHz), c.wavelengths * lambda,
                1e-9 * lambda)
        << c.what;
  }
  EXPECT_NEAR(WavelengthM(98), 3.0591, 1e-4);
  EXPECT_TRUE(std::isnan(FarFieldDistanceM(4, 1, 0)));
  EXPECT_TRUE(std::isnan(FarFieldDistanceM(4, 1, -98)));
}

TEST(FarField, ReachIsWhereTheSlantDistanceIsBelowTheFarFieldDistance) {
  // 10 m far field, centre 8 m above a point at 2 m: sqrt(100 - 64) = 6 m along the ground.
  const FarFieldSource low{10, 10};
  const double two[] = {2};
  EXPECT_DOUBLE_EQ(NearFieldReach(std::span(&low, 1), two).value(), 6);

  // At or beyond the far-field distance straight above: no point is that close.
  for (double h : {0.0, 20.0}) {
    const FarFieldSource s{10, h + 10};
    const double at[] = {h};
    EXPECT_FALSE(NearFieldReach(std::span(&s, 1), at)) << h;
  }

  // Several heights and antennas: the farthest reach of any of them.
  const FarFieldSource sources[] = {{10, 10}, {5, 4}};
  const double heights[] = {0.2, 2};
  EXPECT_DOUBLE_EQ(NearFieldReach(sources, heights).value(), 6);
  const double high[] = {2, 4};
  EXPECT_DOUBLE_EQ(NearFieldReach(std::span(&low, 1), high).value(), 8);
  const FarFieldSource none{std::nan(""), 10};
  EXPECT_FALSE(NearFieldReach(std::span(&none, 1), two));
}

TEST(FarField, SentenceGivesTheRangeWithinTheCurve) {
  EXPECT_EQ(NearFieldSentence(57.61234, 1000),
            "From 0 m to 57.61 m the values are estimates outside the model's range of validity: "
            "there the point is closer to the antenna than its far-field distance.");
  EXPECT_EQ(NearFieldSentence(120, 100).substr(0, 17), "From 0 m to 100 m");
  EXPECT_EQ(NearFieldSentence(std::nullopt, 100), "");
}

}  // namespace
}  // namespace tolvane
