/*
 * Checks which exposure limit applies for a standard, a tier and a frequency. A table of cases
 * drives TabledLimit over the edges of the frequency ranges, and the LimitsFor tests then check
 * how the two tiers are paired and when custom values are used. The last tests cover the accepted
 * frequency span and the text keys of the standards. Frequencies are in MHz and limits in uW/cm^2;
 * an empty optional means that no limit is defined, which is different from a limit of 0.
 */
#include "calc/exposure_limits.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace tolvane {
namespace {

// Gives the closest double under f. Together with Above it shows on which side of a range edge the
// edge itself belongs, which a step such as 0.01 could miss.
double Below(double f) { return std::nextafter(f, 0.0); }
double Above(double f) { return std::nextafter(f, std::numeric_limits<double>::infinity()); }

constexpr auto kUs = LimitStandard::Us;
constexpr auto kIcnirp = LimitStandard::Icnirp2020;
constexpr auto kGeneral = LimitTier::GeneralPublic;
constexpr auto kOccupational = LimitTier::Occupational;
constexpr std::optional<double> kNotDefined;

// One row of the table below. Where two formulas meet at the same value, as 180 / 30^2 * 1000 =
// 200 does at 30 MHz, the rows at the edge cannot tell them apart. That is why each range also
// needs a point inside it: at 10 MHz the US general-public limit is 180 / 10^2 * 1000 = 1800.
struct LimitCase {
  LimitStandard standard;
  LimitTier tier;
  double frequencyMHz;
  std::optional<double> expected;  // uW/cm^2
};

// Every edge of every range, on it and just beside it, and one point inside each range whose
// value tells its formula from its neighbours'. Expected values are the standards' own figures
// (mW/cm^2 x 1000, W/m^2 x 100).
const LimitCase kLimitCases[] = {
    // US, general population / uncontrolled
    {kUs, kGeneral, Below(0.3), kNotDefined},
    {kUs, kGeneral, 0.3, 100000},
    {kUs, kGeneral, 1.0, 100000},
    {kUs, kGeneral, 1.34, 100000},  // the shared edge keeps the stricter value
    {kUs, kGeneral, Above(1.34), 180.0 / (1.34 * 1.34) * 1000},
    {kUs, kGeneral, 10, 1800},
    {kUs, kGeneral, Below(30), 200},
    {kUs, kGeneral, 30, 200},
    {kUs, kGeneral, Above(30), 200},
    {kUs, kGeneral, 88, 200},
    {kUs, kGeneral, 98, 200},
    {kUs, kGeneral, 108, 200},
    {kUs, kGeneral, 300, 200},
    {kUs, kGeneral, Above(300), 200},
    {kUs, kGeneral, 1000, 1000.0 / 1500 * 1000},
    {kUs, kGeneral, Below(1500), 1000},
    {kUs, kGeneral, 1500, 1000},
    {kUs, kGeneral, 50000, 1000},
    {kUs, kGeneral, 100000, 1000},
    {kUs, kGeneral, Above(100000), kNotDefined},
    // US, occupational / controlled
    {kUs, kOccupational, Below(0.3), kNotDefined},
    {kUs, kOccupational, 0.3, 100000},
    {kUs, kOccupational, 2, 100000},
    {kUs, kOccupational, 3, 100000},
    {kUs, kOccupational, Above(3), 100000},
    {kUs, kOccupational, 10, 9000},
    {kUs, kOccupational, 30, 1000},
    {kUs, kOccupational, Above(30), 1000},
    {kUs, kOccupational, 98, 1000},
    {kUs, kOccupational, 300, 1000},
    {kUs, kOccupational, Above(300), 1000},
    {kUs, kOccupational, 1000, 1000.0 / 300 * 1000},
    {kUs, kOccupational, 1500, 5000},
    {kUs, kOccupational, Above(1500), 5000},
    {kUs, kOccupational, 100000, 5000},
    {kUs, kOccupational, Above(100000), kNotDefined},
    // ICNIRP 2020, general public: no power density up to 30 MHz, 30 itself included
    {kIcnirp, kGeneral, 0.3, kNotDefined},
    {kIcnirp, kGeneral, 10, kNotDefined},
    {kIcnirp, kGeneral, 30, kNotDefined},
    {kIcnirp, kGeneral, Above(30), 200},
    {kIcnirp, kGeneral, 98, 200},
    {kIcnirp, kGeneral, 400, 200},
    {kIcnirp, kGeneral, Above(400), 200},
    {kIcnirp, kGeneral, 1000, 500},
    {kIcnirp, kGeneral, 2000, 1000},
    {kIcnirp, kGeneral, Above(2000), 1000},
    {kIcnirp, kGeneral, 300000, 1000},
    {kIcnirp, kGeneral, Above(300000), kNotDefined},
    // ICNIRP 2020, occupational
    {kIcnirp, kOccupational, 30, kNotDefined},
    {kIcnirp, kOccupational, Above(30), 1000},
    {kIcnirp, kOccupational, 98, 1000},
    {kIcnirp, kOccupational, 400, 1000},
    {kIcnirp, kOccupational, Above(400), 1000},
    {kIcnirp, kOccupational, 1000, 2500},
    {kIcnirp, kOccupational, 2000, 5000},
    {kIcnirp, kOccupational, Above(2000), 5000},
    {kIcnirp, kOccupational, 300000, 5000},
    {kIcnirp, kOccupational, Above(300000), kNotDefined},
    // Not a frequency at all
    {kUs, kGeneral, std::nan(""), kNotDefined},
    {kIcnirp, kOccupational, std::nan(""), kNotDefined},
    {kUs, kGeneral, -98, kNotDefined},
};

class TabledLimitTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(TabledLimitTest, GivesTheStandardsValueOrNothing) {
  const LimitCase& c = GetParam();
  const std::optional<double> got = TabledLimit(c.standard, c.tier, c.frequencyMHz);
  // Stops here when only one side has a value, so the comparison below never dereferences an empty
  // optional.
  ASSERT_EQ(got.has_value(), c.expected.has_value());
  if (got) {
    // Allows a few units in the last place. A row such as Below(30) expects a round 200 although
    // the formula gives a neighbouring double.
    EXPECT_DOUBLE_EQ(*got, *c.expected);
  }
}

// Case names come from the row index, as test names may hold only letters, digits and underscores.
// A row inserted in the middle renumbers those after it, which matters to filters that name a
// case.
INSTANTIATE_TEST_SUITE_P(EveryRangeEdge, TabledLimitTest, ::testing::ValuesIn(kLimitCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(TabledLimit, NoneAndCustomHaveNoTable) {
  for (LimitStandard s : {LimitStandard::None, LimitStandard::Custom}) {
    EXPECT_FALSE(TabledLimit(s, kGeneral, 98));
    EXPECT_FALSE(TabledLimit(s, kOccupational, 98));
  }
}

// Both tiers are looked up at the same frequency. ICNIRP at 2 MHz has neither, so the pair is
// empty, and for None the custom values passed along are ignored.
TEST(LimitsFor, PairsTheTiers) {
  EXPECT_EQ(LimitsFor(kUs, kDefaultFrequencyMHz), (LimitPair{200, 1000}));
  EXPECT_EQ(LimitsFor(kIcnirp, kDefaultFrequencyMHz), (LimitPair{200, 1000}));
  EXPECT_EQ(LimitsFor(kIcnirp, 2), (LimitPair{}));
  EXPECT_EQ(LimitsFor(LimitStandard::None, 98, {150, 700}), (LimitPair{}));
  // The standard's table wins over custom values given alongside.
  EXPECT_EQ(LimitsFor(kUs, 98, {150, 700}), (LimitPair{200, 1000}));
}

// Each custom value is judged by itself: it must be finite and above 0. A bad one is dropped and
// the other tier keeps its limit, as {0, 700} shows. There is no smaller bound than 0, so even
// 1e-300 stays.
TEST(LimitsFor, CustomKeepsOnlyAcceptableValues) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(LimitsFor(LimitStandard::Custom, 98, {150, 700}), (LimitPair{150, 700}));
  // The frequency does not matter to the user's own values.
  EXPECT_EQ(LimitsFor(LimitStandard::Custom, 1e9, {150, 700}), (LimitPair{150, 700}));
  EXPECT_EQ(LimitsFor(LimitStandard::Custom, 98, {0, 700}), (LimitPair{std::nullopt, 700}));
  EXPECT_EQ(LimitsFor(LimitStandard::Custom, 98, {150, -1}), (LimitPair{150, std::nullopt}));
  EXPECT_EQ(LimitsFor(LimitStandard::Custom, 98, {inf, std::nan("")}), (LimitPair{}));
  EXPECT_EQ(LimitsFor(LimitStandard::Custom, 98, {1e-300, std::nullopt}),
            (LimitPair{1e-300, std::nullopt}));
}

// Both ends are included. Being acceptable does not promise a limit: the US table stops at 100000
// MHz and the ICNIRP one has nothing at 0.3 MHz, although both frequencies pass here.
TEST(FrequencyAcceptable, FromPointThreeMegahertzToThreeHundredGigahertz) {
  EXPECT_FALSE(FrequencyAcceptable(Below(0.3)));
  EXPECT_TRUE(FrequencyAcceptable(0.3));
  EXPECT_TRUE(FrequencyAcceptable(kDefaultFrequencyMHz));
  EXPECT_TRUE(FrequencyAcceptable(300000));
  EXPECT_FALSE(FrequencyAcceptable(Above(300000)));
  EXPECT_FALSE(FrequencyAcceptable(std::nan("")));
  EXPECT_FALSE(FrequencyAcceptable(std::numeric_limits<double>::infinity()));
}

// The round trip alone would still pass if both functions changed a key together, so three keys
// are also compared with literal text. Matching is exact: other case, a trailing blank or a
// shortened name is refused.
TEST(StandardKey, RoundTripsAndRefusesOthers) {
  for (LimitStandard s :
       {LimitStandard::None, LimitStandard::Us, LimitStandard::Icnirp2020, LimitStandard::Custom}) {
    EXPECT_EQ(StandardFromKey(StandardKey(s)), s);
  }
  EXPECT_EQ(StandardKey(LimitStandard::Us), "us");
  EXPECT_EQ(StandardKey(LimitStandard::Icnirp2020), "icnirp2020");
  EXPECT_EQ(StandardKey(LimitStandard::None), "none");
  for (const char* other : {"", "US", "icnirp", "icnirp2020 ", "fcc"}) {
    EXPECT_FALSE(StandardFromKey(other)) << other;
  }
}

}  // namespace
}  // namespace tolvane
