/*
 * Follows the window's texts through the model: they are set by a setter, directly or by field
 * name, rewritten when a field is left, and read as numbers for the sweep. The sample count is the
 * one value with a mode, since it either stays fixed or follows the distance. The checks therefore
 * look both at what a call changes and at what it must leave alone.
 */
#include "calc/model.hpp"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

// One model runs through the whole sequence, so each expectation depends on the calls before it
// and the steps cannot be reordered.
TEST(Model, TheCountFollowsTheDistanceOnlyWithOnePerMetre) {
  Model m;
  m.SetDistance("250");
  EXPECT_EQ(m.numberOfSamplePoints, kInitialSamplePoints);  // a fixed count stays
  m.ChooseOnePerMeter();
  EXPECT_EQ(m.numberOfSamplePoints, 250);
  m.SetDistance("120.5 m");  // half to even
  EXPECT_EQ(m.numberOfSamplePoints, 120);
  m.SetDistance("40000");  // beyond the 16-bit count: the count stays
  // The text is stored even when its count is refused, so the distance and the count can disagree
  // from here on.
  EXPECT_EQ(m.distance, "40000");
  EXPECT_EQ(m.numberOfSamplePoints, 120);
  // Fixing a count also ends the one-per-metre mode. Otherwise the 300 set next would replace the
  // 77.
  m.FixSamplePoints(77);
  EXPECT_FALSE(m.onePerMeter);
  m.SetDistance("300");
  EXPECT_EQ(m.numberOfSamplePoints, 77);
  EXPECT_EQ(m.SamplePointsCaption(), "&Number of Sample Points [77]");
}

// "0.50" tells an untouched spacing from a rewritten one, which would read "0.5".
TEST(Model, LeavingAFieldChangesOnlyWhatItsRuleSays) {
  struct {
    ModelField field;
    const char* elements;
    const char* spacing;
    const char* newElements;
    const char* newSpacing;
    const char* newDistance;
  } cases[] = {
      {ModelField::Distance, "1.9", "0.50", "1.9", "0.50", "12"},
      {ModelField::Elements, "1.9", "0.50", "1", "1", "12 m"},
      {ModelField::Elements, "3.9", "0.50", "3", "0.50", "12 m"},
      {ModelField::Spacing, "1", "0.50", "1", "1", "12 m"},
      {ModelField::Spacing, "2", "0.50", "2", "0.5", "12 m"},
  };
  for (const auto& c : cases) {
    Model m;
    // Both texts carry a unit that normalising would strip, so a rewrite of a field that was not
    // left shows up.
    m.distance = "12 m";
    m.horizontalErp = "5 kW";
    m.numberOfElements = c.elements;
    m.elementSpacing = c.spacing;
    const Model left = m.AfterLeaving(c.field);
    EXPECT_EQ(left.numberOfElements, c.newElements) << static_cast<int>(c.field);
    EXPECT_EQ(left.elementSpacing, c.newSpacing) << static_cast<int>(c.field);
    EXPECT_EQ(left.distance, c.newDistance) << static_cast<int>(c.field);
    EXPECT_EQ(left.horizontalErp, "5 kW");
  }
  Model m;
  m.antennaHeight = " 150.50";
  EXPECT_EQ(m.AfterLeaving(ModelField::AntennaHeight).antennaHeight, "150.5");
}

TEST(Model, SweepInputsComeFromTheirOwnFields) {
  Model m;
  // Through the field names, as the window sets them.
  m.Text(ModelField::Distance) = "1000";
  // Every field gets a different number, so two fields swapped in the lookup or in the reading
  // cannot cancel out.
  m.Text(ModelField::HorizontalErp) = "10";
  m.Text(ModelField::VerticalErp) = "20";
  m.Text(ModelField::AntennaHeight) = "30";
  m.Text(ModelField::Elements) = "4";
  m.Text(ModelField::Spacing) = "0.75";
  m.numberOfSamplePoints = 321;
  EXPECT_EQ(m.horizontalErp, "10");
  EXPECT_EQ(m.numberOfElements, "4");
  const SweepInputs in = m.ReadSweepInputs();
  EXPECT_EQ(in.D, 1000);
  // Both powers are scaled by 1.64 on reading, so 10 becomes 16.4; the distance, height and
  // spacing pass through unscaled.
  EXPECT_EQ(in.Eh, 1.64 * 10);
  EXPECT_EQ(in.Ev, 1.64 * 20);
  EXPECT_EQ(in.H, 30);
  EXPECT_EQ(in.M, 4);
  EXPECT_EQ(in.S, 0.75);
  EXPECT_EQ(in.N, 321);
}

// An empty text reads as 0 and is therefore refused like any height that is too low.
TEST(Model, TheHeightMustExceedTwoMetres) {
  for (const auto& [text, ok] :
       {std::pair{"2", false}, {"2.001", true}, {"", false}, {"50", true}}) {
    Model m;
    m.antennaHeight = text;
    EXPECT_EQ(m.HeightAcceptable(), ok) << text;
  }
}

// Both bounds are inclusive. A value outside is replaced, not clamped: 10001 gives the initial
// count, not 10000.
TEST(StoredSamplePoints, OutsideFiveToTenThousandMeansTheInitialCount) {
  const std::pair<std::int16_t, std::int16_t> cases[] = {{4, kInitialSamplePoints},
                                                         {5, 5},
                                                         {10000, 10000},
                                                         {10001, kInitialSamplePoints},
                                                         {-7, kInitialSamplePoints},
                                                         {32767, kInitialSamplePoints},
                                                         {1234, 1234}};
  for (const auto& [stored, n] : cases) EXPECT_EQ(StoredSamplePoints(stored), n) << stored;
}

}  // namespace
}  // namespace tolvane
