// What the window's graph draws beside a study's curve: the axis positions, a site's limit
// lines with each antenna at its own frequency, and the stretch before the far field.
#include "study/graph_study.hpp"

#include <gtest/gtest.h>

#include "study/site_run.hpp"
#include "study/site_study.hpp"

namespace tolvane {
namespace {

// Every entry is 1, so direction changes no field and the results below depend on frequency, ERP,
// height and element count alone.
PatternTable Isotropic() {
  PatternTable t;
  t.Horizontal.fill(1);
  t.Vertical.fill(1);
  return t;
}

SiteAntenna Antenna(const char* name, double frequency, const char* erp, const char* height,
                    const char* elements = "1") {
  // The one ERP goes in twice, once for each polarisation. A distance of 100 in 200 intervals
  // gives 201 samples 0.5 m apart, which the indices used below rely on.
  return {name, frequency, ReadSweepInputs("100", erp, erp, height, elements, "1", 200),
          Isotropic()};
}

TEST(GraphStudy, AxisPositionsRunFromZeroToTheDistance) {
  // 201 points bound 200 intervals, so the step is 100 / 200 = 0.5, a value doubles hold exactly;
  // hence the exact comparisons.
  const std::vector<double> x = AxisPositions(201, 200, 100);
  ASSERT_EQ(x.size(), 201u);
  EXPECT_EQ(x.front(), 0);
  EXPECT_EQ(x[1], 0.5);
  EXPECT_EQ(x.back(), 100);
}

TEST(GraphStudy, ASitesLimitLinesFollowEachAntennasOwnLimit) {
  // FM (US limit 200 uW/cm^2) and UHF (limit 400): the lines lie between the two limits.
  const SiteStudy study({Antenna("FM", 98, "200", "10"), Antenna("UHF", 600, "1000", "20")}, {2.0});
  const SiteVerdict us = study.Judge({LimitStandard::Us, {}});
  const SiteLimitLines lines = LimitLines(study, us, DensityUnit::MicrowattsPerCm2);
  for (LimitTier tier : {LimitTier::GeneralPublic, LimitTier::Occupational}) {
    const std::vector<CurvePoint>& line = lines.tiers[tier == LimitTier::GeneralPublic ? 0 : 1];
    const std::vector<double> level = study.LimitLevel(us, tier);
    ASSERT_EQ(line.size(), study.curve().x.size());
    // The first, an inner and the last sample; 150 is x = 75 m and exists only because the curve
    // has 201 points.
    for (std::size_t i : {std::size_t{0}, std::size_t{150}, line.size() - 1}) {
      EXPECT_EQ(line[i].x, study.curve().x[i]);
      EXPECT_EQ(line[i].p, level[i]);
    }
  }
  // The level is the total density divided by the sum of each density over its own limit. With 100
  // from each antenna it would be 200 / (100/200 + 100/400), about 267.
  EXPECT_GT(lines.tiers[0][0].p, 200);
  EXPECT_LT(lines.tiers[0][0].p, 400);
  // Percents only when the graph shows them.
  EXPECT_TRUE(lines.percent.empty());
  EXPECT_TRUE(lines.partPercents.empty());

  const SiteLimitLines percent = LimitLines(study, us, DensityUnit::PercentOfGeneralPublic);
  // Dereferencing is valid because both antennas have a US general public limit; with one
  // undefined the optional would be empty.
  EXPECT_EQ(percent.percent, *study.PercentOfGeneralPublic(us));
  ASSERT_EQ(percent.partPercents.size(), 2u);
  EXPECT_EQ(percent.partPercents[1], *study.AntennaPercentOfGeneralPublic(us, 1));

  // Without a standard LimitLevel gives NaN, but the lines must come back empty.
  const SiteLimitLines none = LimitLines(study, study.Judge({}), DensityUnit::MicrowattsPerCm2);
  EXPECT_TRUE(none.tiers[0].empty());
  EXPECT_TRUE(none.tiers[1].empty());
}

TEST(GraphStudy, OnlyTheDesignedGraphShowsNoFarFieldStretch) {
  struct Case {
    LimitStandard standard;
    DensityUnit unit;
    std::vector<double> heights;
    bool designed;
  };
  // The first row is the designed graph and each later row changes one condition. The last keeps
  // 2.0 and adds a height, so merely containing 2.0 is not enough.
  const Case cases[] = {
      {LimitStandard::None, DensityUnit::MicrowattsPerCm2, {2.0}, true},
      {LimitStandard::Us, DensityUnit::MicrowattsPerCm2, {2.0}, false},
      {LimitStandard::None, DensityUnit::VoltsPerMetre, {2.0}, false},
      {LimitStandard::None, DensityUnit::MicrowattsPerCm2, {1.5}, false},
      {LimitStandard::None, DensityUnit::MicrowattsPerCm2, {2.0, 1.0}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DesignedGraph(c.standard, c.unit, c.heights), c.designed)
        << static_cast<int>(c.standard) << " " << static_cast<int>(c.unit) << " "
        << c.heights.size();
  }
}

TEST(GraphStudy, ASitesFarFieldStretchTakesEachAntennaAtItsOwnFrequency) {
  // Four bays at FM reach far beyond the same at 300 MHz, where a wavelength is a metre.
  const SiteAntenna fm = Antenna("FM", 98, "200", "10", "4");
  const SiteAntenna vhf = Antenna("VHF", 300, "200", "10", "4");
  const std::vector<double> heights{2.0};
  const std::optional<double> fmReach = ModelNearFieldReach(fm.inputs, 98, heights);
  const std::optional<double> vhfReach = ModelNearFieldReach(vhf.inputs, 300, heights);
  ASSERT_TRUE(fmReach && vhfReach);
  EXPECT_GT(*fmReach, *vhfReach);
  // Both orders must give the longer FM reach, so the result cannot hang on which antenna comes
  // first.
  for (const std::vector<SiteAntenna>& site : {std::vector{fm, vhf}, std::vector{vhf, fm}}) {
    EXPECT_EQ(SiteNearFieldReach(site, heights), fmReach);
  }
  EXPECT_EQ(SiteNearFieldReach(std::vector{vhf}, heights), vhfReach);
}

}  // namespace
}  // namespace tolvane
