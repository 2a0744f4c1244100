#include "calc/compliance.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "calc/density_units.hpp"
#include "calc/sweep.hpp"

namespace tolvane {
namespace {

// With a relative field of 1 at every angle and one element the curve has a closed form:
// S(x) = K / ((H - 2)^2 + x^2), K = 256 (Eh + Ev) / (4 pi), so a limit L is crossed at
// x = sqrt(K / L - (H - 2)^2).
struct Isotropic {
  double height = 10;
  double erp = 2000;  // both components, W
  double distance = 100;
  std::int16_t n = 1000;

  // The erp counts twice because Sweep passes the same value for both field components. K and
  // Sweep have to change together, or the comparisons with the formula fail.
  double K() const { return 256 * (2 * 1.64 * erp) / (4 * kPi); }
  // Solves S(x) = limit for x. The limit must not lie above the peak K / h^2, or the root is taken
  // of a negative number and gives NaN. With the defaults h is 8, so a limit of 1000 is crossed
  // near 8.3 m.
  double Crossing(double limit) const {
    const double h = height - 2;
    return std::sqrt(K() / limit - h * h);
  }
  // Goes through the same steps as a real calculation, from input texts to recorded samples. The
  // recorder appends to curve by reference, and n intervals give n + 1 points because both ends
  // are sampled.
  std::vector<CurvePoint> Sweep() const {
    PatternTable table;
    table.Horizontal.fill(1);
    table.Vertical.fill(1);
    // std::to_string keeps six decimals, so a model value with more would reach the sweep rounded
    // and no longer agree with K() and Crossing().
    const auto text = [](double v) { return std::to_string(v); };
    const SweepInputs in =
        ReadSweepInputs(text(distance), text(erp), text(erp), text(height), "1", "1", n);
    std::vector<CurvePoint> curve;
    CurveRecorder recorder(curve);
    SweepMaximum maximum;
    RunSweep(in, table, recorder, maximum);
    return curve;
  }
};

TEST(SummariseCompliance, CrossingsMatchTheClosedForm) {
  const Isotropic model;  // 2087 uW/cm^2 below the antenna, 0.1 m samples
  const std::vector<CurvePoint> curve = model.Sweep();
  ASSERT_EQ(curve.size(), 1001u);
  const ComplianceSummary s = SummariseCompliance(curve, {200, 1000}, model.height);

  // The curve is highest at x = 0, where only (10 - 2)^2 = 64 is left in the denominator.
  const double peak = model.K() / 64;
  EXPECT_NEAR(s.maxPowerDensity, peak, 1e-9 * peak);
  EXPECT_EQ(s.maxDistance, 0.0);
  EXPECT_EQ(s.points, 1001u);
  for (auto [tier, limit] :
       {std::pair{LimitTier::GeneralPublic, 200.0}, std::pair{LimitTier::Occupational, 1000.0}}) {
    const TierVerdict& v = s[tier];
    EXPECT_EQ(v.limit, limit);
    EXPECT_TRUE(v.exceeded);
    ASSERT_TRUE(v.percent);
    EXPECT_NEAR(*v.percent, 100 * peak / limit, 1e-9 * *v.percent);
    ASSERT_EQ(v.ranges.size(), 1u);
    EXPECT_EQ(v.ranges[0].from, 0.0);  // above the limit from the first sample on
    ASSERT_TRUE(v.ranges[0].to);
    // The chord between samples 0.1 m apart stays within a millimetre of the curve here;
    // the nearer sample alone would miss by up to 5 cm.
    EXPECT_NEAR(*v.ranges[0].to, model.Crossing(limit), 1e-3) << limit;
  }
  EXPECT_NEAR(s.sampleSpacing, 0.1, 1e-12);
  // A tenth of the 8 m above the field point is 0.8 m, well over the 0.1 m spacing.
  EXPECT_FALSE(s.tooCoarse);
  EXPECT_TRUE(s.AnyExceeded());
}

TEST(SummariseCompliance, ACurveStillAboveAtItsLastSampleHasNoEnd) {
  Isotropic model;
  model.distance = 15;  // the general-public crossing lies near 24.6 m
  model.n = 150;
  // The last sample, at 15 m, is still near 462, so the general-public range stays open, while the
  // occupational crossing near 8.3 m is inside the curve and closes its range.
  const ComplianceSummary s = SummariseCompliance(model.Sweep(), {200, 1000}, model.height);
  ASSERT_EQ(s.generalPublic.ranges.size(), 1u);
  EXPECT_EQ(s.generalPublic.ranges[0], (ExceedanceRange{0, std::nullopt}));
  ASSERT_EQ(s.occupational.ranges.size(), 1u);
  ASSERT_TRUE(s.occupational.ranges[0].to);
  EXPECT_NEAR(*s.occupational.ranges[0].to, model.Crossing(1000), 1e-3);
}

TEST(SummariseCompliance, AWeakAntennaIsWithinBothTiers) {
  Isotropic model;
  model.erp = 50;  // 52 uW/cm^2 at most
  const ComplianceSummary s = SummariseCompliance(model.Sweep(), {200, 1000}, model.height);
  for (LimitTier tier : {LimitTier::GeneralPublic, LimitTier::Occupational}) {
    EXPECT_FALSE(s[tier].exceeded);
    EXPECT_TRUE(s[tier].ranges.empty());
  }
  // The percentage is filled in even when the limit is kept: about 52 of 200 is 26 %.
  EXPECT_NEAR(*s.generalPublic.percent, 100 * (model.K() / 64) / 200, 1e-9);
  EXPECT_FALSE(s.AnyExceeded());
}

TEST(SummariseCompliance, ATierWithoutALimitHasNoVerdict) {
  // The peak of 500 would break a general-public limit of 200, so the missing verdict comes from
  // the absent limit alone. The other tier is still judged: 500 of 1000 is 50 %.
  const std::vector<CurvePoint> curve = {{0, 500}, {1, 100}};
  const ComplianceSummary s = SummariseCompliance(curve, {std::nullopt, 1000}, 30);
  EXPECT_FALSE(s.generalPublic.limit);
  EXPECT_FALSE(s.generalPublic.percent);
  EXPECT_FALSE(s.generalPublic.exceeded);
  EXPECT_TRUE(s.generalPublic.ranges.empty());
  EXPECT_EQ(s.occupational.percent, 50.0);
  EXPECT_FALSE(s.AnyExceeded());
}

// The maximum starts at 0 and only a strictly greater sample replaces it. Ties therefore keep the
// nearest distance, and a curve with nothing above 0, or with no points, has no distance at all.
TEST(SummariseCompliance, MaximumFollowsTheSweepsRule) {
  struct Case {
    std::vector<CurvePoint> curve;
    double max;
    std::optional<double> at;
  } cases[] = {
      {{{0, 3}, {1, 7}, {2, 7}, {3, 1}}, 7, 1},  // the first of equal values
      {{{0, -3}, {1, -1}}, 0, std::nullopt},     // nothing above 0
      {{{0, 0}, {1, 0}}, 0, std::nullopt},
      {{}, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    const ComplianceSummary s = SummariseCompliance(c.curve, {200, 1000}, 10);
    EXPECT_EQ(s.maxPowerDensity, c.max);
    EXPECT_EQ(s.maxDistance, c.at);
    EXPECT_FALSE(s.generalPublic.exceeded);
  }
}

// Exceeding means strictly above, so a peak of exactly 200 reads 100 % and yet yields no range.
TEST(SummariseCompliance, TouchingTheLimitIsWithinIt) {
  const std::vector<CurvePoint> curve = {{0, 100}, {1, 200}, {2, 100}};
  const ComplianceSummary s = SummariseCompliance(curve, {200, 1000}, 30);
  EXPECT_FALSE(s.generalPublic.exceeded);
  EXPECT_EQ(s.generalPublic.percent, 100.0);
  EXPECT_TRUE(s.generalPublic.ranges.empty());
}

// The one answer's figures: the worst percent where the maximum is, and the distance beyond
// which the curve stays within the limit (the first sample's when it never leaves it).
TEST(SummariseCompliance, WorstPercentAndClearBeyondEachTier) {
  struct Case {
    const char* what;
    std::vector<CurvePoint> curve;
    double limit;
    double worst;
    std::optional<double> at;
    std::optional<double> clear;
  };
  const Case cases[] = {
      {"above at the foot only", {{0, 300}, {10, 100}, {20, 50}}, 200, 150, 0, 5},
      {"above twice, the last stretch ends",
       {{5, 100}, {10, 300}, {20, 100}, {30, 300}, {40, 100}},
       200,
       150,
       10,
       35},
      {"still above at the last sample",
       {{0, 100}, {10, 300}, {20, 150}, {30, 50}, {40, 250}},
       200,
       150,
       10,
       std::nullopt},
      {"touching is within", {{2, 200}, {10, 100}}, 200, 100, 2, 2},
      {"within everywhere", {{3, 10}, {6, 40}, {9, 20}}, 200, 20, 6, 3},
      {"nothing above 0", {{0, 0}, {10, 0}}, 200, 0, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    const ComplianceSummary s = SummariseCompliance(c.curve, {c.limit, std::nullopt}, 100);
    EXPECT_EQ(s.generalPublic.worstPercent, c.worst) << c.what;
    EXPECT_EQ(s.generalPublic.worstAt, c.at) << c.what;
    EXPECT_EQ(s.generalPublic.clearBeyond, c.clear) << c.what;
    EXPECT_EQ(s.Within(), !s.generalPublic.exceeded) << c.what;
    // A tier without a limit has no answer.
    EXPECT_FALSE(s.occupational.worstPercent) << c.what;
    EXPECT_FALSE(s.occupational.clearBeyond) << c.what;
  }
}

// A crossing is placed on the straight line between the two samples around it. In "uneven sides"
// the rise from 0 to 4 over 2 m meets 3 at 10 + 2 * 3/4 = 11.5, and the fall from 4 to 1 meets it
// at 14 + 2 * 1/3. A range that starts with the curve begins at the first sample's distance, and
// one that never falls back has no end.
TEST(ExceedanceRanges, InterpolatesEachCrossing) {
  struct Case {
    const char* what;
    std::vector<CurvePoint> curve;
    double limit;
    std::vector<ExceedanceRange> expected;
  } cases[] = {
      {"two stretches, the last open",
       {{0, 1}, {1, 3}, {2, 1}, {3, 3}},
       2,
       {{0.5, 1.5}, {2.5, std::nullopt}}},
      {"uneven sides", {{10, 0}, {12, 4}, {14, 4}, {16, 1}}, 3, {{11.5, 14 + 2.0 / 3}}},
      {"above from the first sample", {{0, 9}, {2, 9}, {4, 1}}, 5, {{0, 3}}},
      {"above everywhere", {{0, 9}, {1, 9}}, 5, {{0, std::nullopt}}},
      {"a single sample above", {{0, 1}, {1, 9}, {2, 1}}, 5, {{0.5, 1.5}}},
      {"only the last sample above", {{0, 1}, {1, 1}, {2, 9}}, 5, {{1.5, std::nullopt}}},
      {"on the limit is not above", {{0, 5}, {1, 5}, {2, 5}}, 5, {}},
      {"below everywhere", {{0, 1}, {1, 2}}, 5, {}},
      {"one point", {{7, 9}}, 5, {{7, std::nullopt}}},
      {"no points", {}, 5, {}},
      // Distance 0: every sample at the foot of the tower.
      {"all at one distance", {{0, 9}, {0, 9}}, 5, {{0, std::nullopt}}},
  };
  for (const Case& c : cases) {
    const std::vector<ExceedanceRange> got = ExceedanceRanges(c.curve, c.limit);
    // The sizes must agree before the loop indexes both vectors, hence ASSERT and not EXPECT.
    ASSERT_EQ(got.size(), c.expected.size()) << c.what;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_DOUBLE_EQ(got[i].from, c.expected[i].from) << c.what;
      ASSERT_EQ(got[i].to.has_value(), c.expected[i].to.has_value()) << c.what;
      if (got[i].to) {
        EXPECT_DOUBLE_EQ(*got[i].to, *c.expected[i].to) << c.what;
      }
    }
  }
}

// At 0.5 a quarter of the way from 10 to 20 gives 12.5. Outside the sampled distances there is no
// value, as nothing is extrapolated, and NaN lies in no interval.
TEST(CurveValueAt, InterpolatesBetweenTheSamplesAround) {
  const std::vector<CurvePoint> curve = {{0, 10}, {2, 20}, {4, 0}};
  const struct {
    double x;
    std::optional<double> value;
  } cases[] = {
      {0, 10},
      {0.5, 12.5},
      {2, 20},
      {3.5, 5},
      {4, 0},
      {-0.1, std::nullopt},
      {4.1, std::nullopt},
      {std::nan(""), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(CurveValueAt(curve, c.x), c.value) << c.x;
  EXPECT_FALSE(CurveValueAt({}, 0));
  // Two samples at one distance leave no width to interpolate over; the first one's value is
  // taken.
  const std::vector<CurvePoint> sameDistance = {{0, 3}, {0, 7}};
  EXPECT_EQ(CurveValueAt(sameDistance, 0), 3);
}

TEST(SamplingTooCoarse, MoreThanATenthOfTheHeightAboveTheFieldPoint) {
  EXPECT_FALSE(SamplingTooCoarse(1.0, 12));  // exactly a tenth of 10 m
  EXPECT_TRUE(SamplingTooCoarse(std::nextafter(1.0, 2.0), 12));
  EXPECT_FALSE(SamplingTooCoarse(0.5, 12));
  EXPECT_TRUE(SamplingTooCoarse(0.5, 6));

  // In the summary: 100 m in 100 intervals under a 12 m antenna is fine, in 99 it is not.
  Isotropic model;
  model.height = 12;
  model.n = 100;
  // The sampling check works without limits: empty ones are passed here.
  const ComplianceSummary fine = SummariseCompliance(model.Sweep(), {}, model.height);
  EXPECT_DOUBLE_EQ(fine.sampleSpacing, 1.0);
  EXPECT_FALSE(fine.tooCoarse);
  // One interval fewer makes the spacing 100 / 99, about 1.01 m, just past the allowed 1 m.
  model.n = 99;
  const ComplianceSummary coarse = SummariseCompliance(model.Sweep(), {}, model.height);
  EXPECT_DOUBLE_EQ(coarse.sampleSpacing, 100.0 / 99);
  EXPECT_TRUE(coarse.tooCoarse);
}

TEST(CurveRecorder, KeepsThePointsAndHandsThemOn) {
  struct Counter : SweepSink {
    int calls = 0;
    void Point(int, const PointResult&) override { ++calls; }
  } next;
  // The point already present shows that the recorder appends and does not clear the vector it is
  // given.
  std::vector<CurvePoint> curve = {{0, 1}};
  CurveRecorder recorder(curve, &next);
  recorder.Point(0, {.x = 1.5, .P = 7});
  recorder.Point(1, {.x = 3, .P = 8});
  ASSERT_EQ(curve.size(), 3u);  // appended
  EXPECT_EQ(curve[2].x, 3);
  EXPECT_EQ(curve[2].p, 8);
  EXPECT_EQ(next.calls, 2);
}

// 200 uW/cm^2 is 2 W/m^2, a factor of 100, or 0.2 mW/cm^2, a factor of 1000. Field strength is
// sqrt(377 * S) with S in W/m^2, so it is not proportional to density. Percentages relate to the
// third argument: 50 of 200 is 25.
TEST(DensityUnits, ConvertFromTheCurvesUnit) {
  struct Case {
    DensityUnit unit;
    double microwatts;
    std::optional<double> expected;
  } cases[] = {
      {DensityUnit::MicrowattsPerCm2, 11.33, 11.33},
      {DensityUnit::WattsPerM2, 200, 2},
      {DensityUnit::MilliwattsPerCm2, 200, 0.2},
      {DensityUnit::VoltsPerMetre, 200, std::sqrt(377.0 * 2)},  // 27.46 V/m
      {DensityUnit::VoltsPerMetre, 1000, std::sqrt(377.0 * 10)},
      {DensityUnit::VoltsPerMetre, 0, 0},
      {DensityUnit::VoltsPerMetre, -200, -std::sqrt(377.0 * 2)},  // keeps the order
      {DensityUnit::PercentOfGeneralPublic, 50, 25},
      {DensityUnit::PercentOfGeneralPublic, 300, 150},
  };
  for (const Case& c : cases) {
    const std::optional<double> got = ConvertDensity(c.microwatts, c.unit, 200.0);
    ASSERT_TRUE(got) << UnitKey(c.unit);
    EXPECT_DOUBLE_EQ(*got, *c.expected) << UnitKey(c.unit) << " " << c.microwatts;
  }
  // Only the percent unit needs the general-public limit; without one it has no result, while
  // W/m^2 converts as usual.
  EXPECT_FALSE(ConvertDensity(50, DensityUnit::PercentOfGeneralPublic, std::nullopt));
  EXPECT_EQ(ConvertDensity(50, DensityUnit::WattsPerM2, std::nullopt), 0.5);
}

TEST(DensityUnits, LabelsAndKeys) {
  const struct {
    DensityUnit unit;
    const char* label;
    const char* key;
  } cases[] = {
      {DensityUnit::MicrowattsPerCm2, "\u00B5W/cm\u00B2", "uW/cm2"},
      {DensityUnit::WattsPerM2, "W/m\u00B2", "W/m2"},
      {DensityUnit::MilliwattsPerCm2, "mW/cm\u00B2", "mW/cm2"},
      {DensityUnit::VoltsPerMetre, "V/m", "V/m"},
      {DensityUnit::PercentOfGeneralPublic, "% of general public limit", "percent"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UnitLabel(c.unit), c.label);
    EXPECT_EQ(UnitKey(c.unit), c.key);
    EXPECT_EQ(UnitFromKey(c.key), c.unit);
  }
  // Keys match exactly, including upper and lower case.
  EXPECT_FALSE(UnitFromKey("uw/cm2"));
  EXPECT_FALSE(UnitFromKey(""));
}

}  // namespace
}  // namespace tolvane
