// A site study against closed forms: the verdict with each antenna at its own frequency, the
// level the summed curve meets where the site meets its limit, and the site's message; and
// what the window's graph draws beside a study's curve.
#include "study/site_study.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "calc/exposure_limits.hpp"
#include "study/graph_study.hpp"
#include "study/site_run.hpp"
#include "study/site_text.hpp"

namespace tolvane {
namespace {

PatternTable Isotropic() {
  PatternTable t;
  t.Horizontal.fill(1);
  t.Vertical.fill(1);
  return t;
}

SiteAntenna Antenna(const char* name, double frequency, const char* erp, const char* height,
                    const char* elements = "1") {
  return {name, frequency, ReadSweepInputs("100", erp, erp, height, elements, "1", 200),
          Isotropic()};
}

TEST(SiteStudy, EachAntennaIsJudgedAtItsOwnFrequency) {
  // FM (US limit 200 uW/cm^2) 10 m up and UHF (limit 400) 20 m up.
  const SiteStudy study({Antenna("FM", 98, "200", "10"), Antenna("UHF", 600, "1000", "20")}, {2.0});
  const SiteCurve& c = study.curve();
  EXPECT_EQ(study.LowestAntenna(), 10);
  const SiteVerdict v = study.Judge({LimitStandard::Us, {}});
  ASSERT_TRUE(v.Defined(LimitTier::GeneralPublic));
  const TierVerdict& gp = v.summary.generalPublic;
  EXPECT_FALSE(gp.limit.has_value()) << "the antennas have no limit in common";
  EXPECT_DOUBLE_EQ(*gp.percent, 100 * c.each[0][0] / 200 + 100 * c.each[1][0] / 400);
  EXPECT_TRUE(gp.exceeded);
  ASSERT_EQ(gp.ranges.size(), 1u);
  EXPECT_EQ(gp.ranges, v.shares.generalPublic.ranges);
  EXPECT_EQ(v.summary.maxPowerDensity, c.maximum.maxPowerDensity);
  // The answer's worst percent is the largest sum anywhere, not the sum at the maximum, and
  // the sum stays within the limit beyond the end of its stretch above it.
  double worst = 0;
  double worstAt = 0;
  for (std::size_t i = 0; i < c.x.size(); ++i) {
    const double sum = 100 * c.each[0][i] / 200 + 100 * c.each[1][i] / 400;
    if (sum > worst) {
      worst = sum;
      worstAt = c.x[i];
    }
  }
  EXPECT_NEAR(*gp.worstPercent, worst, 1e-12 * worst);
  EXPECT_EQ(gp.worstAt, worstAt);
  EXPECT_GE(*gp.worstPercent, *gp.percent);
  EXPECT_EQ(gp.clearBeyond, gp.ranges.back().to);
  // Sampled every 0.5 m: fine for 10 m, the lowest antenna.
  EXPECT_FALSE(v.summary.tooCoarse);

  // The level is the total where the percents add up to 100, so the curve meets it at the
  // crossing; it lies between the two limits, by what each antenna gives.
  const std::vector<double> level = study.LimitLevel(v, LimitTier::GeneralPublic);
  for (std::size_t i : {0u, 50u, 200u}) {
    EXPECT_NEAR(level[i], c.total[i] / (c.each[0][i] / 200 + c.each[1][i] / 400), 1e-9 * level[i])
        << i;
    EXPECT_GT(level[i], 200);
    EXPECT_LT(level[i], 400);
  }
  const std::size_t crossing = static_cast<std::size_t>(*gp.ranges[0].to / 0.5);
  EXPECT_GT(c.total[crossing], level[crossing]);
  EXPECT_LT(c.total[crossing + 1], level[crossing + 1]);

  // One frequency for all: the limit itself, common to both, a straight line.
  const SiteStudy fm({Antenna("A", 98, "200", "10"), Antenna("B", 101.5, "1000", "20")}, {2.0});
  const SiteVerdict same = fm.Judge({LimitStandard::Us, {}});
  EXPECT_EQ(same.summary.generalPublic.limit, 200.0);
  for (double l : fm.LimitLevel(same, LimitTier::GeneralPublic)) EXPECT_NEAR(l, 200, 1e-12);

  // Without limits nothing is defined and no level is drawn.
  const SiteVerdict none = study.Judge({});
  EXPECT_FALSE(none.Defined(LimitTier::Occupational));
  EXPECT_TRUE(std::isnan(study.LimitLevel(none, LimitTier::Occupational)[0]));
}

// The curve as a percent of the general public limit: each antenna against its own; with one
// limit for all, that limit's percent of the sum, as for one curve; nothing when one has none.
TEST(SiteStudy, PercentOfGeneralPublicTakesEachAntennasOwnLimit) {
  const SiteStudy mixed({Antenna("FM", 98, "200", "10"), Antenna("UHF", 600, "1000", "20")}, {2.0});
  const SiteCurve& c = mixed.curve();
  const SiteVerdict v = mixed.Judge({LimitStandard::Us, {}});
  const auto percent = mixed.PercentOfGeneralPublic(v);
  ASSERT_TRUE(percent);
  EXPECT_EQ(*percent, v.shares.generalPublic.percents);
  EXPECT_DOUBLE_EQ((*percent)[0], 100 * c.each[0][0] / 200 + 100 * c.each[1][0] / 400);
  EXPECT_DOUBLE_EQ(mixed.AntennaPercentOfGeneralPublic(v, 1).value()[7], 100 * c.each[1][7] / 400);

  const SiteStudy fm({Antenna("A", 98, "200", "10"), Antenna("B", 101.5, "1000", "20")}, {2.0});
  const SiteVerdict same = fm.Judge({LimitStandard::Us, {}});
  const auto one = fm.PercentOfGeneralPublic(same);
  ASSERT_TRUE(one);
  for (std::size_t i : {0u, 77u, 200u}) EXPECT_EQ((*one)[i], 100.0 * fm.curve().total[i] / 200);

  const SiteStudy lf({Antenna("FM", 98, "200", "10"), Antenna("LF", 0.2, "10", "20")}, {2.0});
  const SiteVerdict undefined = lf.Judge({LimitStandard::Us, {}});
  EXPECT_FALSE(lf.PercentOfGeneralPublic(undefined));
  EXPECT_FALSE(lf.AntennaPercentOfGeneralPublic(undefined, 1));
  EXPECT_TRUE(lf.AntennaPercentOfGeneralPublic(undefined, 0));

  // Beside field strengths the message names the percents as of the power density limits.
  const std::string field = SiteComplianceText(mixed, v, DensityUnit::VoltsPerMetre);
  EXPECT_NE(field.find("At the maximum the antennas' percents of their own power density limits "
                       "(exposure ratios) add up to "),
            std::string::npos)
      << field;
  EXPECT_NE(SiteComplianceText(mixed, v, DensityUnit::MicrowattsPerCm2)
                .find("At the maximum the antennas' percents of their own limits add up to "),
            std::string::npos);
}

TEST(SiteStudy, TheGraphDrawsLevelsOnlyWhereTheAntennasLimitsDiffer) {
  const SiteStudy mixed({Antenna("FM", 98, "200", "10"), Antenna("UHF", 600, "1000", "20")}, {2.0});
  const SiteVerdict v = mixed.Judge({LimitStandard::Us, {}});
  const SiteGraphLimits g = mixed.GraphLimits(v, DensityUnit::PercentOfGeneralPublic);
  EXPECT_FALSE(g.limits.generalPublic);
  EXPECT_EQ(g.levels[0], mixed.LimitLevel(v, LimitTier::GeneralPublic));
  EXPECT_EQ(g.levels[1], mixed.LimitLevel(v, LimitTier::Occupational));
  EXPECT_EQ(g.percent, mixed.PercentOfGeneralPublic(v).value());
  ASSERT_EQ(g.antennaPercent.size(), 2u);
  EXPECT_EQ(g.antennaPercent[1], mixed.AntennaPercentOfGeneralPublic(v, 1).value());
  // Densities: the levels without the percents.
  const SiteGraphLimits dense = mixed.GraphLimits(v, DensityUnit::MicrowattsPerCm2);
  EXPECT_FALSE(dense.levels[0].empty());
  EXPECT_TRUE(dense.percent.empty());
  EXPECT_TRUE(dense.antennaPercent.empty());

  // One limit per tier: the straight lines of one model.
  const SiteStudy fm({Antenna("A", 98, "200", "10"), Antenna("B", 101.5, "1000", "20")}, {2.0});
  const SiteGraphLimits shared =
      fm.GraphLimits(fm.Judge({LimitStandard::Us, {}}), DensityUnit::PercentOfGeneralPublic);
  EXPECT_EQ(shared.limits.generalPublic, 200);
  EXPECT_TRUE(shared.levels[0].empty() && shared.levels[1].empty());
  EXPECT_TRUE(shared.percent.empty());
  EXPECT_FALSE(fm.GraphLimits(fm.Judge({}), DensityUnit::MicrowattsPerCm2).limits.generalPublic);
}

TEST(SiteStudy, TheMessageSaysWhereEachTierIsUndefined) {
  // The US table has no limit below 0.3 MHz.
  const SiteStudy study({Antenna("FM", 98, "200", "10"), Antenna("LF", 0.2, "10", "20")}, {2.0});
  const SiteVerdict v = study.Judge({LimitStandard::Us, {}});
  ASSERT_FALSE(v.Defined(LimitTier::GeneralPublic));
  const std::string text = SiteComplianceText(study, v, DensityUnit::MicrowattsPerCm2);
  EXPECT_NE(text.find("\r\nGeneral public limit: not defined at the frequency of every "
                      "antenna\r\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("add up to"), std::string::npos) << text;
  // No tier to judge by: the message does not claim the site is within the limits.
  EXPECT_EQ(text.rfind("No answer: neither tier has a limit for the whole curve.\r\n\r\n", 0), 0u)
      << text;
}

TEST(GraphStudy, AxisPositionsRunFromZeroToTheDistance) {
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
    for (std::size_t i : {std::size_t{0}, std::size_t{150}, line.size() - 1}) {
      EXPECT_EQ(line[i].x, study.curve().x[i]);
      EXPECT_EQ(line[i].p, level[i]);
    }
  }
  EXPECT_GT(lines.tiers[0][0].p, 200);
  EXPECT_LT(lines.tiers[0][0].p, 400);
  // Percents only when the graph shows them.
  EXPECT_TRUE(lines.percent.empty());
  EXPECT_TRUE(lines.partPercents.empty());

  const SiteLimitLines percent = LimitLines(study, us, DensityUnit::PercentOfGeneralPublic);
  EXPECT_EQ(percent.percent, *study.PercentOfGeneralPublic(us));
  ASSERT_EQ(percent.partPercents.size(), 2u);
  EXPECT_EQ(percent.partPercents[1], *study.AntennaPercentOfGeneralPublic(us, 1));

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
  for (const std::vector<SiteAntenna>& site : {std::vector{fm, vhf}, std::vector{vhf, fm}}) {
    EXPECT_EQ(SiteNearFieldReach(site, heights), fmReach);
  }
  EXPECT_EQ(SiteNearFieldReach(std::vector{vhf}, heights), vhfReach);
}

}  // namespace
}  // namespace tolvane
