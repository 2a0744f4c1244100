/*
 * Pins the text and number rules behind the input fields, one free function at a time, mostly by
 * running a table of inputs through it. Texts are compared exactly, so the written form of a
 * number counts as much as its value. The tests share no state and need no order. Their edge cases
 * are the ones a rewrite would shift: ties, 16-bit bounds, NaN, blanks and units.
 */
#include "calc/model_rules.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tolvane {
namespace {

// Reading skips blanks, even inside a number, and stops at the first character that cannot
// continue it: "1 000" gives 1000, "1,5" gives 1. Text with no number reads as 0, and "-0" loses
// its sign.
TEST(NormaliseNumberText, RewritesTheNumberTheTextReads) {
  struct {
    const char* text;
    const char* result;
  } cases[] = {{"12 m", "12"},    {"  150.50 m", "150.5"},
               {"", "0"},         {"abc", "0"},
               {"1,5", "1"},      {"-0", "0"},
               {"2.000", "2"},    {"1e3", "1000"},
               {".25", "0.25"},   {"1 000", "1000"},
               {"-3.5 W", "-3.5"}};
  for (const auto& c : cases) EXPECT_EQ(NormaliseNumberText(c.text), c.result) << c.text;
}

// A cut, not a rounding: 1.9 gives 1, and -0.5 gives "0" without a minus sign.
TEST(NormaliseElementsText, DropsTheFractionTowardsZero) {
  struct {
    const char* text;
    const char* result;
  } cases[] = {{"3.9", "3"},  {"1.9", "1"}, {"2", "2"},    {"-2.7", "-2"},
               {"-0.5", "0"}, {"x", "0"},   {"0.99", "0"}, {"7 bays", "7"}};
  for (const auto& c : cases) EXPECT_EQ(NormaliseElementsText(c.text), c.result) << c.text;
}

// Each function rewrites its own field and touches the other only to force a spacing of 1. A count
// cut to 0 does not trigger that, so 0.7 stays.
TEST(ArrayFields, ASingleElementForcesTheSpacingToOne) {
  struct {
    bool leaveElements;
    const char* elements;
    const char* spacing;
    const char* newElements;
    const char* newSpacing;
  } cases[] = {
      {true, "1.9", "0.5", "1", "1"},        // cut to 1, then the rule applies
      {true, "3.9", "0.5", "3", "0.5"},      // free spacing, left as typed
      {true, "2", "0.5 wl", "2", "0.5 wl"},  // leaving Elements does not touch it otherwise
      {true, "0.5", "0.7", "0", "0.7"},
      {false, "1", "0.5", "1", "1"},
      {false, " 1.0", "0.5", " 1.0", "1"},  // reads as 1
      {false, "2", "0.5", "2", "0.5"},
      {false, "2", "0.50 wl", "2", "0.5"},
      {false, "1.9", "0.5", "1.9", "0.5"},  // not cut yet: reads 1.9, so no rule
      {false, "", "", "", "0"},
  };
  for (const auto& c : cases) {
    ArrayTexts t = c.leaveElements ? LeaveElementsField(c.elements, c.spacing)
                                   : LeaveSpacingField(c.elements, c.spacing);
    EXPECT_EQ(t.elements, c.newElements) << c.elements << " / " << c.spacing;
    EXPECT_EQ(t.spacing, c.newSpacing) << c.elements << " / " << c.spacing;
  }
}

// The range is judged after rounding: 32767.5 ties to the even 32768, which does not fit, while
// -32768.5 ties to -32768, which does.
TEST(RoundToSamplePoints, HalfToEvenWithinSixteenBits) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct {
    double v;
    std::optional<std::int16_t> n;
  } cases[] = {{2.5, 2},
               {3.5, 4},
               {0.4, 0},
               {0.5, 0},
               {1.5, 2},
               {-2.5, -2},
               {1000, 1000},
               {32767.4, 32767},
               {32767.5, std::nullopt},
               {-32768.5, -32768},
               {-32769, std::nullopt},
               {1e300, std::nullopt},
               {nan, std::nullopt},
               {inf, std::nullopt},
               {-inf, std::nullopt}};
  for (const auto& c : cases) {
    EXPECT_EQ(RoundToSamplePoints(c.v), c.n) << c.v;
    EXPECT_EQ(RoundToInt16(c.v), c.n) << c.v;
  }
}

TEST(SamplePointsCaption, JoinsWithoutBlanks) {
  EXPECT_EQ(SamplePointsCaption(250), "&Number of Sample Points [250]");
  EXPECT_EQ(SamplePointsCaption(0), "&Number of Sample Points [0]");
  EXPECT_EQ(SamplePointsCaption(-32768), "&Number of Sample Points [-32768]");
  // The initial caption has its own lower-case spelling, so it cannot be replaced by a call with
  // 500.
  EXPECT_STREQ(kInitialSamplePointsCaption, "&Number of sample points [500]");
}

TEST(HeightAcceptable, MustExceedTwoMetres) {
  EXPECT_FALSE(HeightAcceptable(2));
  EXPECT_FALSE(HeightAcceptable(0));
  EXPECT_FALSE(HeightAcceptable(-10));
  // NaN compares false with everything, so a check written as "not (height <= 2)" would let it
  // through.
  EXPECT_FALSE(HeightAcceptable(std::numeric_limits<double>::quiet_NaN()));
  EXPECT_TRUE(HeightAcceptable(2.01));
  // The smallest double above 2 passes, so the comparison is strict and has no tolerance.
  EXPECT_TRUE(HeightAcceptable(std::nextafter(2.0, 3.0)));
  EXPECT_TRUE(HeightAcceptable(1e300));
}

}  // namespace
}  // namespace tolvane
