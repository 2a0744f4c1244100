// A site's plan and its receptors against the rule evaluated here on its own: each antenna's
// closed-form curve at the distance from its own mast, times the square of its azimuth
// pattern's field towards the point, summed; and the site's curve, bit for bit, where every
// mast stands at the origin.
#include "study/site_plan.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "calc/exposure_limits.hpp"

namespace tolvane {
namespace {

constexpr double kPi = 3.14159265358979;

PatternTable Isotropic() {
  PatternTable t;
  t.Horizontal.fill(1);
  t.Vertical.fill(1);
  return t;
}

// One isotropic element: S(d, h) = 256 * (Eh + Ev) / (4 pi ((H - h)^2 + d^2)).
struct Mast {
  const char* name;
  double frequency;
  double erp;     // W in each polarisation
  double height;  // m
  double x, y;
};

SiteAntenna Antenna(const Mast& m) {
  const std::string erp = std::to_string(m.erp);
  return {m.name, m.frequency,
          ReadSweepInputs("100", erp, erp, std::to_string(m.height), "1", "1", 100), Isotropic()};
}

double Closed(const Mast& m, double d, double h) {
  const double rise = m.height - h;
  return 256 * (2 * 1.64 * m.erp) / (4 * kPi * (rise * rise + d * d));
}

// The pattern's field at a bearing, found by walking the circle.
double Field(const std::vector<AzimuthPoint>& pattern, double bearing) {
  bearing = std::fmod(std::fmod(bearing, 360) + 360, 360);
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const AzimuthPoint& a = pattern[i];
    const AzimuthPoint& b = pattern[(i + 1) % pattern.size()];
    const double end = i + 1 < pattern.size() ? b.bearing : b.bearing + 360;
    for (double turn : {0.0, 360.0}) {
      const double at = bearing + turn;
      if (at >= a.bearing && at < end) {
        return a.field + (b.field - a.field) * (at - a.bearing) / (end - a.bearing);
      }
    }
  }
  ADD_FAILURE() << "no segment for " << bearing;
  return 0;
}

const std::vector<AzimuthPoint> kCardioid = {{0, 1}, {90, 0.5}, {180, 0.1}, {270, 0.5}};

TEST(SitePlan, EveryPointFollowsTheRule) {
  const Mast a{"A", 98, 1000, 30, 0, 0};
  const Mast b{"B", 98, 500, 20, 30, -40};
  const auto card = std::make_shared<const AzimuthPattern>(kCardioid);
  struct Case {
    const char* what;
    double x, y;
    double orientation;  // of B's cardioid; NaN: B has none
    double expected;     // B's field, NaN: from the walk above at the bearing from B
  } cases[] = {
      {"masts apart", 10, 20, NAN, 1},
      {"masts apart, far", -250, 130, NAN, 1},
      {"aimed east, due east", 80, -40, 90, 1},
      {"aimed east, due south", 30, -100, 90, 0.5},
      {"aimed east, south-east", 60, -70, 90, 0.75},
      {"aimed east, north-west", 0, -10, 90, NAN},
      {"aimed east, across north", 10, 50, 90, NAN},
      {"aimed south-west", -5, -90, 225, NAN},
      {"under B, within a millimetre", 30, -40.0005, 90, 1},
      {"under B", 30, -40, 200, 1},
  };
  for (const Case& c : cases) {
    std::vector<AntennaPlacement> placements(2);
    placements[1] = {b.x, b.y, std::isnan(c.orientation) ? 0 : c.orientation,
                     std::isnan(c.orientation) ? nullptr : card};
    const std::vector<SiteAntenna> antennas = {Antenna(a), Antenna(b)};
    const double heights[] = {2.0};
    const PlanSite site(antennas, placements, heights, {});
    const double dB = std::hypot(c.x - b.x, c.y - b.y);
    double f = c.expected;
    if (std::isnan(f)) {
      const double bearing = std::atan2(c.x - b.x, c.y - b.y) * 180 / kPi;
      f = Field(kCardioid, bearing - c.orientation);
    }
    const double expected = Closed(a, std::hypot(c.x, c.y), 2) + Closed(b, dB, 2) * f * f;
    const PointExposure e = site.At(c.x, c.y);
    EXPECT_NEAR(e.density, expected, 1e-9 * expected) << c.what;
    EXPECT_TRUE(std::isnan(e.percent[0])) << "no limits, no percent";
  }
}

TEST(SitePlan, MastsAtTheOriginGiveTheSitesCurveBitForBit) {
  const std::vector<SiteAntenna> antennas = {Antenna({"A", 98, 1000, 30, 0, 0}),
                                             Antenna({"B", 101, 250, 12, 0, 0})};
  const std::vector<AntennaPlacement> placements(2);
  for (const std::vector<double>& heights :
       {std::vector<double>{2.0}, std::vector<double>{0.2, 1.1, 1.7}}) {
    const SiteCurve curve = SweepSite(antennas, heights, 1);
    const PlanSite site(antennas, placements, heights, {});
    // The curve's distances are (100 / 100) * i: a plan in 1 m steps lands on every one.
    for (std::size_t i = 0; i < curve.x.size(); ++i) {
      const double d = curve.x[i];
      for (const auto& [x, y] : {std::pair{d, 0.0}, {0.0, d}, {-d, 0.0}, {0.0, -d}}) {
        ASSERT_EQ(site.At(x, y).density, curve.total[i]) << x << ", " << y;
      }
    }
    // A row of the plan, whose points the kernel takes eight at a time, and a column.
    WorkerPool pool(2);
    const SitePlan east = ComputeSitePlan(site, MakePlanGrid(0, 100, 0, 0, 1), pool);
    EXPECT_EQ(east.density, curve.total);
    const SitePlan north = ComputeSitePlan(site, MakePlanGrid(0, 0, 0, 100, 1), pool);
    EXPECT_EQ(north.density, curve.total);
  }
}

TEST(SitePlan, TheGridRunsRowByRowAndIsTheSameOnAnyThreads) {
  const PlanGrid grid = MakePlanGrid(-100, 200, -20, 30, 5);
  EXPECT_EQ(grid.columns, 61u);
  EXPECT_EQ(grid.rows, 11u);
  EXPECT_EQ(grid.X(60), 200);
  EXPECT_EQ(grid.Y(10), 30);

  const Mast a{"A", 98, 1000, 30, 40, 10};
  const std::vector<SiteAntenna> antennas = {Antenna(a), Antenna({"B", 98, 300, 15, -60, 0})};
  std::vector<AntennaPlacement> placements(2);
  placements[0] = {a.x, a.y, 0, nullptr};
  placements[1] = {-60, 0, 45, std::make_shared<const AzimuthPattern>(kCardioid)};
  const double heights[] = {2.0};
  const PlanSite site(antennas, placements, heights, {LimitStandard::Us, {}});
  WorkerPool one(1), four(4);
  const SitePlan plan = ComputeSitePlan(site, grid, one);
  const SitePlan again = ComputeSitePlan(site, grid, four);
  EXPECT_EQ(plan.density, again.density);
  EXPECT_EQ(plan.percent[0], again.percent[0]);
  ASSERT_EQ(plan.density.size(), 61u * 11u);
  EXPECT_EQ(plan.density[3 * 61 + 7], site.At(grid.X(7), grid.Y(3)).density);
  // The largest is under the lower mast B, at (-60, 0), where its pattern's largest field counts.
  ASSERT_TRUE(plan.maxCell);
  EXPECT_EQ(*plan.maxCell, 4u * 61 + 8);
  EXPECT_EQ(plan.maxDensity, plan.density[*plan.maxCell]);
  EXPECT_EQ(plan.worstCell[0], plan.maxCell);  // one limit for both at 98 MHz
  EXPECT_EQ(plan.Exceeded(LimitTier::GeneralPublic), plan.percent[0][*plan.maxCell] > 100);

  for (const auto& [x0, x1, y0, y1, step, reason] :
       {std::tuple{0.0, -1.0, 0.0, 1.0, 1.0, "X0 <= X1"},
        {0.0, 1.0, 0.0, 1.0, 0.0, "step"},
        {0.0, 1.0, 0.0, NAN, 1.0, "finite"},
        {0.0, 3000.0, 0.0, 3000.0, 1.0, "more than 4194304"}}) {
    try {
      MakePlanGrid(x0, x1, y0, y1, step);
      ADD_FAILURE() << reason;
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.kind(), FailureKind::ValueRefused);
      EXPECT_NE(failure.detail().find(reason), std::string::npos) << failure.detail();
    }
  }
}

TEST(SitePlan, AReceptorSumsEachAntennasPercentOfItsOwnLimit) {
  // FM at 98 MHz (US general public 200 uW/cm^2, occupational 1000) and UHF at 600 MHz
  // (400 and 2000), 50 m apart.
  const Mast fm{"FM", 98, 2000, 20, 0, 0};
  const Mast uhf{"UHF", 600, 5000, 25, 50, 0};
  const std::vector<SiteAntenna> antennas = {Antenna(fm), Antenna(uhf)};
  std::vector<AntennaPlacement> placements(2);
  placements[1] = {uhf.x, uhf.y, 0, nullptr};
  const double heights[] = {2.0};
  const PlanSite site(antennas, placements, heights, {LimitStandard::Us, {}});
  const SiteReceptor receptors[] = {{"House", 40, 10, 1.5, 3}, {"Path", -10, 0, std::nullopt, 9}};
  const auto figures = EvaluateReceptors(site, receptors);
  ASSERT_EQ(figures.size(), 2u);

  const double sFm = Closed(fm, std::hypot(40, 10), 1.5);
  const double sUhf = Closed(uhf, std::hypot(-10, 10), 1.5);
  const PointExposure& house = figures[0].exposure;
  EXPECT_EQ(figures[0].heights, std::vector<double>{1.5});
  EXPECT_NEAR(house.density, sFm + sUhf, 1e-9 * house.density);
  EXPECT_NEAR(house.percent[0], 100 * sFm / 200 + 100 * sUhf / 400, 1e-9 * house.percent[0]);
  EXPECT_NEAR(house.percent[1], 100 * sFm / 1000 + 100 * sUhf / 2000, 1e-9 * house.percent[1]);
  EXPECT_EQ(house.leading, 1u);
  EXPECT_EQ(figures[0].Exceeds(), house.percent[0] > 100);
  // Without a height of its own, the site's.
  EXPECT_EQ(figures[1].heights, std::vector<double>{2.0});
  EXPECT_EQ(figures[1].exposure.density, site.At(-10, 0).density);
  EXPECT_EQ(figures[1].exposure.leading, 0u);
}

}  // namespace
}  // namespace tolvane
