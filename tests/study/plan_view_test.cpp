// The plan the window frames: its extent and step around the masts and receptors, the scale
// bar's length, the arrows' direction and the world file of a photo placed by two points.
#include "study/plan_view.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace tolvane {
namespace {

AntennaPlacement At(double x, double y) {
  AntennaPlacement p;
  p.x = x;
  p.y = y;
  return p;
}

TEST(PlanFrame, TakesEveryMastWithItsReachAndEveryReceptorOnRoundSteps) {
  const AntennaPlacement two[] = {At(0, 0), At(60, -25)};
  const SiteReceptor far[] = {{"far", 900, 10, std::nullopt, 0}};
  struct Case {
    std::span<const AntennaPlacement> masts;
    std::span<const SiteReceptor> receptors;
    double reach;
    double x0, x1, y0, y1, step;
  } cases[] = {
      // 200 m each way: 400 intervals of 1 m, 401 points.
      {std::span(two, 1), {}, 200, -200, 200, -200, 200, 1},
      // 460 m across: 1.25 m, the ends on whole steps.
      {two, {}, 200, -200, 260, -225, 200, 1.25},
      // A receptor far out widens it, with a tenth of the reach round it.
      {two, far, 200, -200, 920, -228, 200, 4},
      // No reach counts as 50 m.
      {std::span(two, 1), {}, 0, -50, 50, -50, 50, 0.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x1);
    std::string error;
    const std::optional<PlanGrid> g = PlanFrame(c.masts, c.receptors, c.reach, error);
    ASSERT_TRUE(g) << error;
    EXPECT_EQ(g->x0, c.x0);
    EXPECT_EQ(g->x1, c.x1);
    EXPECT_EQ(g->y0, c.y0);
    EXPECT_EQ(g->y1, c.y1);
    EXPECT_EQ(g->step, c.step);
    EXPECT_LE(std::max(g->columns, g->rows), kPlanViewCells + 1);
    EXPECT_GT(std::max(g->columns, g->rows), kPlanViewCells / 2);
  }
  const AntennaPlacement lost[] = {At(1e308, 0), At(-1e308, 0)};
  std::string error;
  EXPECT_FALSE(PlanFrame(lost, {}, 100, error));
  EXPECT_EQ(error, "the masts and receptors lie too far from the origin for a plan");
}

TEST(PlanView, ScaleBarsArrowsAndPhotosOnThePlan) {
  const double bars[][2] = {{0, 0},    {-3, 0}, {1, 1},   {1.9, 1},   {2, 2},
                            {4.99, 2}, {5, 5},  {99, 50}, {100, 100}, {0.3, 0.2}};
  for (const auto& [most, bar] : bars) EXPECT_DOUBLE_EQ(ScaleBarLength(most), bar) << most;

  // Clockwise from north: east is +x, south is -y.
  const auto [ex, ey] = PointTowards(10, 20, 90, 5);
  EXPECT_DOUBLE_EQ(ex, 15);
  EXPECT_NEAR(ey, 20, 1e-12);
  const auto [sx, sy] = PointTowards(10, 20, 180, 5);
  EXPECT_NEAR(sx, 10, 1e-12);
  EXPECT_DOUBLE_EQ(sy, 15);

  std::string error;
  // 0.5 m a pixel east, 0.25 m south: the world file's scale, turn and top left centre.
  EXPECT_EQ(WorldFileOfTwoPoints({10, 20, 5, 95}, {110, 60, 55, 85}, error),
            "0.5\n0\n0\n-0.25\n0\n100\n");
  const struct {
    PhotoPoint a, b;
  } refused[] = {{{0, 0, 0, 0}, {0, 10, 0, -10}},     // one column
                 {{0, 0, 0, 0}, {10, 10, -10, -10}},  // mirrored
                 {{0, 0, 0, 0}, {10, 10, 10, 10}}};   // upside down
  for (const auto& c : refused) EXPECT_FALSE(WorldFileOfTwoPoints(c.a, c.b, error));
}

}  // namespace
}  // namespace tolvane
