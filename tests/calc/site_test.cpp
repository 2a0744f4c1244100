// Evaluation heights, the spatial average, sites and the field map, against closed forms.
#include "calc/site.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "calc/field_map.hpp"
#include "calc/heights.hpp"
#include "calc/model_rules.hpp"
#include "calc/sweep.hpp"
#include "common/failure.hpp"
#include "common/messages.hpp"
#include "tests/support/failure_kind.hpp"

namespace tolvane {
namespace {

// With all entries equal, interpolating between two of them gives the same field at any angle. The
// density then depends on distance and ERP alone, which is what lets Uniform(1, 1) stand for the
// isotropic element of the closed form.
PatternTable Uniform(double h, double v) {
  PatternTable t;
  t.Horizontal.fill(h);
  t.Vertical.fill(v);
  return t;
}

// Entry k belongs to 5k degrees below the horizon, so entry 12 is 60 degrees and holds 0.5 and
// 0.25. The two components fall off differently, so mixing up the tables changes the result.
PatternTable Dipole() {
  PatternTable t;
  for (int k = 0; k < kPatternPoints; ++k) {
    const double c = std::cos(k * 5 * kPi / 180);
    t.Horizontal[k] = c;
    t.Vertical[k] = c * c;
  }
  return t;
}

// An isotropic element: S(x, h) = K / ((H - h)^2 + x^2) with K = 256 (Eh + Ev) / (4 pi).
double Isotropic(const SweepInputs& in, double x, double h) {
  // Eh and Ev already contain the factor 1.64 applied to the ERP when the inputs are read. With
  // 100 W in each, K is 256 * 328 / (4 pi) = 6682, and 8 m straight below the antenna the density
  // is 6682 / 64 = 104.4.
  const double k = 256.0 * (in.Eh + in.Ev) / (4.0 * kPi);
  return k / ((in.H - h) * (in.H - h) + x * x);
}

// The same ERP goes into both components, and the single element leaves the array factor at 1. The
// axis is 100 m long with n intervals, so the default 50 gives 51 points 2 m apart.
SiteAntenna Antenna(const char* erp, const char* height, PatternTable pattern,
                    double frequency = 98.0, std::int16_t n = 50) {
  return {"", frequency, ReadSweepInputs("100", erp, erp, height, "1", "1", n), pattern};
}

// The index is dropped because the sweep hands its points over in order from 0, so a point's place
// in the vector is its index.
struct Recording : SweepSink {
  std::vector<PointResult> points;
  void Point(int, const PointResult& p) override { points.push_back(p); }
};

std::vector<PointResult> Sweep(const SweepInputs& in, const PatternTable& table) {
  Recording sink;
  SweepMaximum max;
  RunSweep(in, table, sink, max);
  return sink.points;
}

using test_support::KindOf;

TEST(EvaluationHeight, IsotropicElementFollowsTheClosedForm) {
  for (double h : {0.0, 0.2, 1.0, 1.7, 2.0, 5.5, 29.0}) {
    SweepInputs in = ReadSweepInputs("200", "1000", "250", "30", "1", "1", 40);
    // ReadSweepInputs takes no evaluation height, so it has to be set on the inputs afterwards.
    in.evaluationHeight = h;
    const auto points = Sweep(in, Uniform(1, 1));
    ASSERT_EQ(points.size(), 41u);
    for (const PointResult& p : points) {
      const double expected = Isotropic(in, p.x, h);
      // The tolerance scales with the expected value because the densities span a wide range: at h
      // = 29 the divisor grows from 1 below the antenna to 40001 at 200 m.
      ASSERT_NEAR(p.P, expected, 1e-12 * expected) << "h " << h << " x " << p.x;
    }
  }
}

TEST(EvaluationHeight, TwoMetresIsTheWindowsSweepBitForBit) {
  const SweepInputs window = ReadSweepInputs("300", "5000", "2000", "45", "4", "0.9", 301);
  SweepInputs explicitTwo = window;
  explicitTwo.evaluationHeight = 2.0;
  SweepInputs other = window;
  // The third sweep keeps the comparison honest: if the height were ignored, the first two would
  // still agree.
  other.evaluationHeight = 1.0;
  const auto a = Sweep(window, Dipole());
  const auto b = Sweep(explicitTwo, Dipole());
  const auto c = Sweep(other, Dipole());
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Bit for bit, signed zeros included.
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison)
    ASSERT_EQ(std::memcmp(&a[i].P, &b[i].P, sizeof(double)), 0) << i;
    ASSERT_EQ(a[i].theta, b[i].theta) << i;
  }
  EXPECT_NE(a[10].P, c[10].P);  // the height reaches the kernel
}

TEST(EvaluationHeight, AntennaMustBeAboveEveryHeight) {
  const std::vector<double> heights = DefaultAverageHeights();
  EXPECT_TRUE(HeightAcceptable(2.5, 2.4));
  // Equality is refused because at the antenna's own height the point straight below has zero
  // distance, which ends in a division 0 / 0.
  EXPECT_FALSE(HeightAcceptable(2.4, 2.4));
  EXPECT_TRUE(HeightAcceptableForAll(2.01, heights));
  EXPECT_FALSE(HeightAcceptableForAll(2.0, heights));  // the top one is 2 m
  EXPECT_TRUE(HeightAcceptableForAll(1.5, std::vector<double>{0.5, 1.0}));
  // The height that is too high stands in the middle of an unsorted list, so a check of the last
  // entry alone would miss it.
  EXPECT_FALSE(HeightAcceptableForAll(1.5, std::vector<double>{0.5, 1.6, 1.0}));
  // The window's own message at 2 m; other heights are named.
  EXPECT_EQ(HeightErrorTextFor(2.0), kHeightErrorText);
  EXPECT_EQ(HeightErrorTextFor(1.5),
            "The antenna radiation center height above ground level must be greater than the "
            "evaluation height of 1.5 meters.");
}

TEST(HeightRange, StepsLandOnTheDecimalValues) {
  std::string error;
  EXPECT_EQ(ParseHeightRange("0.2:0.2:2", error), DefaultAverageHeights()) << error;
  EXPECT_EQ(DefaultAverageHeights().size(), 10u);
  // The comparison is exact. In doubles both 0.1 + 0.1 + 0.1 and 3 * 0.1 give 0.30000000000000004,
  // so neither adding up the step nor multiplying it is enough to land on 0.3.
  EXPECT_EQ(ParseHeightRange("0:0.1:0.3", error), (std::vector<double>{0, 0.1, 0.2, 0.3}));
  EXPECT_EQ(ParseHeightRange("1.5:1:1.5", error), std::vector<double>{1.5});
  // An end that the steps do not hit is not added: after 0.9 the next step would be 1.2, so 1 is
  // left out.
  EXPECT_EQ(ParseHeightRange("0:0.3:1", error), (std::vector<double>{0, 0.3, 0.6, 0.9}));
  // 2 / 0.005 is 400 steps, hence 401 heights. Rounding must neither lose the last one nor push it
  // off 2.0.
  EXPECT_EQ(ParseHeightRange("0:0.005:2", error)->size(), 401u);
  EXPECT_EQ(ParseHeightRange("0:0.005:2", error)->back(), 2.0);
}

TEST(HeightRange, RefusesWhatIsNoRange) {
  // Here the parser is strict where ReadSweepInputs is lenient: a space after a number or a
  // trailing letter is refused. A step of 0.00001 up to 2 would mean 200,001 heights.
  for (const char* text : {"", "1:2", "1:2:3:4", "a:0.2:2", "0.2:0:2", "0.2:-0.2:2", "2:0.2:1",
                           "-1:0.5:1", "0:0.00001:2", "0:0.1:inf", "0 :0.1:1", "0:0.1:1x"}) {
    // A fresh string for each text, so that a message left by an earlier one cannot satisfy the
    // check below.
    std::string error;
    EXPECT_FALSE(ParseHeightRange(text, error).has_value()) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

TEST(SpatialAverage, MeanAndWorstOfTheClosedForm) {
  const SiteAntenna one = Antenna("100", "12", Uniform(1, 1));
  const std::vector<double> heights = DefaultAverageHeights();
  const SiteCurve curve = SweepSite(std::span(&one, 1), heights);
  ASSERT_EQ(curve.total.size(), 51u);
  for (std::size_t i = 0; i < curve.x.size(); ++i) {
    double sum = 0;
    for (double h : heights) sum += Isotropic(one.inputs, curve.x[i], h);
    // With several heights, total holds their mean, here over ten. The tolerance is taken from the
    // sum, which is ten times that mean.
    ASSERT_NEAR(curve.total[i], sum / 10, 1e-12 * sum) << i;
    // Nearest the antenna is the worst for an isotropic element.
    ASSERT_EQ(curve.worstHeight[i], 2.0) << i;
    ASSERT_NEAR(curve.worst[i], Isotropic(one.inputs, curve.x[i], 2.0), 1e-12 * sum);
  }
  EXPECT_EQ(curve.maxIndex, 0u);
  EXPECT_EQ(curve.maximum.maxPowerDensity, curve.total[0]);
  EXPECT_EQ(curve.maximum.maxDistance, 0.0);
}

TEST(SpatialAverage, WorstHeightFollowsThePattern) {
  // Only the horizon radiates: the lowest height sees the most of it far out.
  PatternTable beam = Uniform(0, 0);
  // Entries are interpolated linearly, so the field does not vanish right off the horizon: it
  // falls from 1 at 0 degrees to 0 at 5 degrees.
  beam.Horizontal[0] = beam.Vertical[0] = 1;
  const SiteAntenna one = Antenna("1000", "10", beam);
  const SiteCurve curve = SweepSite(std::span(&one, 1), DefaultAverageHeights());
  // At 100 m the 2 m point lies atan(8 / 100) = 4.57 degrees below the horizon, where the field is
  // about 0.085. The 1.8 m point is at 4.69 degrees with about 0.063, and 0.2 m is already past 5
  // degrees and gets nothing.
  EXPECT_EQ(curve.worstHeight.back(), 2.0);
  EXPECT_EQ(curve.worstHeight[0], 0.2);  // straight below nothing; first of equal zeros
}

TEST(Site, OneAntennaAtTwoMetresIsItsSweep) {
  const SiteAntenna one = Antenna("5000", "40", Dipole(), 98, 333);
  const double two[] = {2.0};
  const SiteCurve curve = SweepSite(std::span(&one, 1), two);
  // These inputs keep the default evaluation height, which is 2 m. The equality below is exact, so
  // averaging over a single height must not disturb the last bit.
  const auto points = Sweep(one.inputs, one.pattern);
  ASSERT_EQ(curve.total.size(), points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    ASSERT_EQ(curve.total[i], points[i].P) << i;
    ASSERT_EQ(curve.x[i], points[i].x) << i;
  }
}

TEST(Site, TwoIdenticalAntennasGiveTwiceOne) {
  const SiteAntenna pair[] = {Antenna("2000", "20", Dipole()), Antenna("2000", "20", Dipole())};
  const double two[] = {2.0};
  const SiteCurve one = SweepSite(std::span(pair, 1), two);
  const SiteCurve both = SweepSite(pair, two);
  for (std::size_t i = 0; i < one.total.size(); ++i) {
    // Doubling a binary floating-point number only changes its exponent, so adding two equal
    // densities is exact and needs no tolerance.
    ASSERT_EQ(both.total[i], 2 * one.total[i]) << i;
    ASSERT_EQ(both.each[1][i], one.total[i]) << i;
  }
  EXPECT_EQ(both.maxIndex, one.maxIndex);
  const SiteShares shares = ShareSite(both, pair, LimitStandard::None);
  for (const AntennaShare& s : shares.antennas) EXPECT_EQ(s.sharePercent, 50.0);
  EXPECT_FALSE(shares.generalPublic.defined);
}

TEST(Site, AntennasMustShareOneAxis) {
  // Both axes are 100 m long, but 50 intervals step by 2 m and 60 by 1.67 m. Point i would lie at
  // different distances, so the densities could not be added index by index.
  const SiteAntenna two[] = {Antenna("1", "20", Dipole(), 98, 50),
                             Antenna("1", "20", Dipole(), 98, 60)};
  const double h[] = {2.0};
  EXPECT_THROW(SweepSite(two, h), std::invalid_argument);
  EXPECT_THROW(ComputeFieldMap(two, h), std::invalid_argument);
}

// The 5 % rule: where the sum is above the limit, an antenna giving 5 % of its own limit or
// more there is responsible; one below 5 % everywhere above the limit is not.
TEST(SiteShares, FivePercentRule) {
  // Isotropic, 12 m up, straight below at 2 m: 256 * 1.64 * 2 ERP / (4 pi 100) uW/cm^2.
  const double perWatt = 256 * 1.64 * 2 / (4 * kPi * 100);
  // Turns a wanted density into the ERP that produces it: one watt gives about 0.668, so 150 needs
  // about 224.5 W. std::to_string keeps six decimals, which is why the results below are compared
  // with a tolerance.
  const auto erpFor = [&](double density) { return std::to_string(density / perWatt); };
  SiteAntenna site[] = {
      Antenna(erpFor(150).c_str(), "12", Uniform(1, 1)),   // 75 % of 200
      Antenna(erpFor(50).c_str(), "12", Uniform(1, 1)),    // 25 %
      Antenna(erpFor(10.2).c_str(), "12", Uniform(1, 1)),  // 5.1 %
      Antenna(erpFor(9.8).c_str(), "12", Uniform(1, 1)),   // 4.9 %
  };
  const double two[] = {2.0};
  const SiteCurve curve = SweepSite(site, two);
  const SiteShares us = ShareSite(curve, site, LimitStandard::Us);
  ASSERT_TRUE(us.generalPublic.defined);
  EXPECT_TRUE(us.generalPublic.exceeded);
  EXPECT_NEAR(*us.generalPublic.percent, 110, 1e-6);
  EXPECT_NEAR(*us.antennas[0].percentOfGeneralPublic, 75, 1e-6);
  EXPECT_NEAR(*us.antennas[0].sharePercent, 100 * 150 / 219.999999, 1e-4);
  const bool responsible[] = {true, true, true, false};
  for (int a = 0; a < 4; ++a) {
    EXPECT_EQ(us.antennas[a].responsibleGeneralPublic, responsible[a]) << a;
    // The first antenna alone reaches 150 / 1000 = 15 % of this limit, well over 5 %, yet it is
    // not responsible because the sum does not exceed the limit.
    EXPECT_FALSE(us.antennas[a].responsibleOccupational) << a;  // 220 < 1000
  }
  EXPECT_FALSE(us.occupational.exceeded);
  EXPECT_NEAR(*us.occupational.percent, 22, 1e-6);

  // Limits of your own apply to every antenna; below them nobody is responsible.
  const SiteShares custom = ShareSite(curve, site, LimitStandard::Custom, {250.0, 1000.0});
  // The sum is 220 / 250 = 88 % of the limit, so even the antenna that gives 60 % of it is not
  // responsible.
  EXPECT_FALSE(custom.generalPublic.exceeded);
  for (const AntennaShare& s : custom.antennas) EXPECT_FALSE(s.responsibleGeneralPublic);

  // Exactly 5 % of its limit is responsible: 200 and 10 uW/cm^2 against 200.
  SiteCurve edge;
  // The curve is filled in by hand because densities computed from a rounded ERP would not hit 5 %
  // exactly, while 100 * 10 / 200 does.
  edge.x = {0};
  edge.each = {{200}, {10}};
  edge.total = {210};
  edge.maximum = {210, 0.0};
  edge.maxIndex = 0;
  // The span must have as many antennas as the curve has rows in each. The densities come from the
  // curve: the second antenna's own ERP would give 25 %, not the 5 % expected here.
  const SiteShares exact = ShareSite(edge, std::span(site, 2), LimitStandard::Us);
  ASSERT_EQ(*exact.antennas[1].percentOfGeneralPublic, 5.0);
  EXPECT_TRUE(exact.generalPublic.exceeded);
  EXPECT_TRUE(exact.antennas[1].responsibleGeneralPublic);
}

TEST(SiteShares, PercentsOfEachAntennasOwnLimit) {
  // The US limit at 20 MHz is above the FM band's; 0.1 MHz has none.
  SiteAntenna site[] = {Antenna("100", "12", Uniform(1, 1), 98.0),
                        Antenna("100", "12", Uniform(1, 1), 20.0)};
  const double two[] = {2.0};
  const SiteCurve curve = SweepSite(site, two);
  const SiteShares s = ShareSite(curve, site, LimitStandard::Us);
  ASSERT_TRUE(s.generalPublic.defined);
  const double fm = *TabledLimit(LimitStandard::Us, LimitTier::GeneralPublic, 98.0);
  const double hf = *TabledLimit(LimitStandard::Us, LimitTier::GeneralPublic, 20.0);
  // If the two limits were equal, judging the total against one of them would give the same
  // percent and the check below would prove nothing.
  ASSERT_NE(fm, hf);
  // The antennas differ only in frequency, which is not part of the sweep inputs, so one density
  // serves for both.
  const double d = curve.each[0][0];
  EXPECT_DOUBLE_EQ(*s.generalPublic.percent, 100 * d / fm + 100 * d / hf);

  // Where the sum of the percents is above 100: an FM antenna (limit 200) near and a UHF one
  // (limit 400) far, 150 % at 0 m and 75 % at 10 m, cross at 6.667 m. Judged on the total
  // against either limit alone, the crossing would be at 10 m or nowhere.
  SiteCurve mixed;
  mixed.x = {0, 10};
  mixed.each = {{300, 100}, {0, 100}};
  mixed.total = {300, 200};
  mixed.maximum = {300, 0.0};
  mixed.maxIndex = 0;
  SiteAntenna fmUhf[] = {site[0], site[0]};
  fmUhf[1].frequencyMHz = 600;
  const SiteShares m = ShareSite(mixed, fmUhf, LimitStandard::Us);
  // At 0 m this is 300 / 200 = 150 %. At 10 m it is 100 / 200 + 100 / 400, that is 50 % + 25 %.
  EXPECT_EQ(m.generalPublic.percents, (std::vector<double>{150, 75}));
  ASSERT_EQ(m.generalPublic.ranges.size(), 1u);
  EXPECT_EQ(m.generalPublic.ranges[0].from, 0);
  // The percents are interpolated linearly between the points: 10 * (150 - 100) / (150 - 75) =
  // 6.667 m.
  EXPECT_NEAR(*m.generalPublic.ranges[0].to, 20.0 / 3, 1e-12);
  EXPECT_TRUE(m.occupational.ranges.empty());

  // One antenna without a limit leaves the whole tier undefined, and the other antenna reports no
  // percent either, although it has a limit. The earlier curve can be reused because the frequency
  // does not enter the densities.
  site[1].frequencyMHz = 0.1;
  const SiteShares undefinedTier = ShareSite(curve, site, LimitStandard::Us);
  EXPECT_FALSE(undefinedTier.generalPublic.defined);
  EXPECT_FALSE(undefinedTier.generalPublic.percent.has_value());
  EXPECT_FALSE(undefinedTier.antennas[0].percentOfGeneralPublic.has_value());
}

TEST(FieldMap, RowsAreSweepsAtTheirHeight) {
  const SiteAntenna one = Antenna("3000", "25", Dipole(), 98, 64);
  const std::vector<double> heights = {0.0, 1.0, 2.0, 7.5};
  const FieldMap map = ComputeFieldMap(std::span(&one, 1), heights);
  ASSERT_EQ(map.x.size(), 65u);
  // One row of 65 points for each of the four heights.
  ASSERT_EQ(map.density.size(), 65u * 4);
  for (std::size_t row = 0; row < heights.size(); ++row) {
    SweepInputs in = one.inputs;
    in.evaluationHeight = heights[row];
    const auto points = Sweep(in, one.pattern);
    for (std::size_t c = 0; c < points.size(); ++c) ASSERT_EQ(map.At(row, c), points[c].P);
  }
}

TEST(FieldMap, IsotropicSiteFollowsTheClosedForm) {
  const SiteAntenna site[] = {Antenna("100", "30", Uniform(1, 1)),
                              Antenna("400", "15", Uniform(1, 1))};
  std::string error;
  // The range is valid, so the result is used without a check. Its 21 heights end at 10 m, below
  // the lower antenna at 15 m.
  const auto heights = *ParseHeightRange("0:0.5:10", error);
  const FieldMap map = ComputeFieldMap(site, heights);
  for (std::size_t row = 0; row < heights.size(); ++row) {
    for (std::size_t c = 0; c < map.x.size(); ++c) {
      const double expected = Isotropic(site[0].inputs, map.x[c], heights[row]) +
                              Isotropic(site[1].inputs, map.x[c], heights[row]);
      ASSERT_NEAR(map.At(row, c), expected, 1e-12 * expected) << row << " " << c;
    }
  }
}

// Antennas whose limits differ are mapped in the sum of their percents of their own limits;
// those that share one, or where one has none, are judged by the density alone.
TEST(FieldMap, AntennasWithLimitsOfTheirOwnGetTheirPercents) {
  const SiteAntenna site[] = {Antenna("100", "30", Uniform(1, 1)),
                              Antenna("400", "15", Uniform(1, 1))};
  std::string error;
  const auto heights = *ParseHeightRange("0:1:4", error);
  const LimitPair own[] = {{200, 1000}, {400, 1000}};
  const FieldMap map = ComputeFieldMap(site, heights, 0, own);
  // Index 0 is the general public tier and index 1 the occupational one. A tier gets percents only
  // where the antennas' limits differ; otherwise its vector stays empty.
  ASSERT_EQ(map.percent[0].size(), map.density.size());
  EXPECT_TRUE(map.percent[1].empty()) << "both have 1000";
  for (std::size_t row = 0; row < heights.size(); ++row) {
    for (std::size_t c = 0; c < map.x.size(); ++c) {
      const double expected = 100 * Isotropic(site[0].inputs, map.x[c], heights[row]) / 200 +
                              100 * Isotropic(site[1].inputs, map.x[c], heights[row]) / 400;
      ASSERT_NEAR(map.percent[0][row * map.x.size() + c], expected, 1e-12 * expected);
    }
  }
  // Passing limits adds the percents but must leave the densities as they are.
  EXPECT_EQ(map.density, ComputeFieldMap(site, heights).density);
  // A tier keeps its value only if the antennas agree on it: 200 against 400 leaves nothing, 1000
  // against 1000 stays.
  EXPECT_EQ(SharedLimits(own), (LimitPair{std::nullopt, 1000}));

  const LimitPair oneMissing[] = {{200, std::nullopt}, {400, 1000}};
  const FieldMap partly = ComputeFieldMap(site, heights, 0, oneMissing);
  EXPECT_FALSE(partly.percent[0].empty());
  EXPECT_TRUE(partly.percent[1].empty());
  // Both tiers come out empty for different reasons: the general public limits differ, and one
  // occupational limit is missing. Only the first of these tiers gets percents.
  EXPECT_EQ(SharedLimits(oneMissing), LimitPair{});

  // Each antenna's own limits at its own frequency: the US limit is 200 in the FM band and
  // f / 1.5 at 600 MHz.
  SiteAntenna uhf[] = {site[0], site[1]};
  uhf[1].frequencyMHz = 600;
  const std::vector<LimitPair> us = AntennaLimits(uhf, LimitStandard::Us);
  ASSERT_EQ(us.size(), 2u);
  EXPECT_EQ(us[0].generalPublic, 200);
  EXPECT_NEAR(us[1].generalPublic.value(), 400, 1e-9);
}

TEST(FieldMap, ThreadsGiveTheSingleThreadedResult) {
  const SiteAntenna site[] = {Antenna("5000", "40", Dipole(), 98, 300),
                              Antenna("2000", "31", Uniform(0.7, 0.2), 98, 300),
                              Antenna("900", "22", Dipole(), 98, 300)};
  std::string error;
  const auto heights = *ParseHeightRange("0:0.05:3", error);
  // The 61 rows do not divide evenly among 2, 3 or 8 threads. Floating-point addition depends on
  // its order, so the antennas and heights must be summed in the same order however the work is
  // split.
  const FieldMap single = ComputeFieldMap(site, heights, 1);
  const SiteCurve singleCurve = SweepSite(site, heights, 1);
  for (unsigned threads : {2u, 3u, 8u, 0u}) {
    const FieldMap map = ComputeFieldMap(site, heights, threads);
    ASSERT_EQ(map.density.size(), single.density.size());
    EXPECT_EQ(std::memcmp(map.density.data(), single.density.data(),
                          single.density.size() * sizeof(double)),
              0)
        << threads;
    const SiteCurve curve = SweepSite(site, heights, threads);
    EXPECT_EQ(curve.total, singleCurve.total) << threads;
    EXPECT_EQ(curve.worst, singleCurve.worst) << threads;
    EXPECT_EQ(curve.each, singleCurve.each) << threads;
  }
}

TEST(FieldMap, TheLowestFailingRowIsReportedWhateverTheThreads) {
  // 12 m is above the 10 m antenna (pattern index 19 from the second point); 10 m is level
  // with it (0 / 0 straight below).
  const SiteAntenna one = Antenna("100", "10", Uniform(1, 1), 98, 2000);
  // The 12 m row comes before the 10 m row, and the two fail with different kinds, so the kind
  // tells which row was reported. The 10 m row fails at its very first point and may well fail
  // earlier in time on another thread; the lower row must still win.
  const std::vector<double> heights = {1, 2, 3, 12, 4, 10, 5, 6, 7, 8};
  for (unsigned threads : {1u, 2u, 4u, 9u}) {
    EXPECT_EQ(KindOf([&] { ComputeFieldMap(std::span(&one, 1), heights, threads); }),
              FailureKind::IndexOutOfRange)
        << threads;
    EXPECT_EQ(KindOf([&] { SweepSite(std::span(&one, 1), heights, threads); }),
              FailureKind::IndexOutOfRange)
        << threads;
  }
  // Here the 10 m row comes first and its division by zero is reported, which shows that the row
  // order decides and not a preference for one kind of failure.
  const double level[] = {1, 10, 12};
  EXPECT_EQ(KindOf([&] { ComputeFieldMap(std::span(&one, 1), level); }),
            FailureKind::DivisionByZero);
}

}  // namespace
}  // namespace tolvane
