/*
 * Checks the text form of a curve, one "distance density" pair per line, in both directions.
 * CurveLine and AppendCurveLine write a strict layout, while ParseCurveLine and ParseCurveFile
 * accept looser separators and line ends.
 */
#include "calc/curve_file.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "common/number_format.hpp"

namespace tolvane {
namespace {

// Numbers carry at most 15 significant digits, so 1/3 is cut and does not read back as the same
// double.
TEST(CurveLine, BlankOrMinusBeforeEachNumberAndABlankAfter) {
  struct {
    double x, p;
    const char* line;
  } cases[] = {
      {4, 12, " 4  12 \r\n"},
      {0, 104.40638884726, " 0  104.40638884726 \r\n"},
      {2.5, -3, " 2.5 -3 \r\n"},
      {-1, -0.25, "-1 -0.25 \r\n"},
      {-0.0, -0.0, " 0  0 \r\n"},  // -0 is not negative
      {1.0 / 3.0, 1e-7, " 0.333333333333333  1E-07 \r\n"},
      {123456, -1.5e20, " 123456 -1.5E+20 \r\n"},
      {std::nan(""), -HUGE_VAL, " 0 -1.79769313486232E+308 \r\n"},  // never "nan" or "inf"
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CurveLine(c.x, c.p), c.line);
    // Appending must leave earlier text alone, because a file is built up line by line in one
    // string.
    std::string out = "prefix";
    AppendCurveLine(out, c.x, c.p);
    EXPECT_EQ(out, std::string("prefix") + c.line);
  }
}

// A run of separators counts as one, so "4, -1E-07" holds two numbers. Anything after the second
// is ignored, and fewer than two give no point.
TEST(ParseCurveLine, TwoNumbersSeparatedByBlanksTabsOrComma) {
  struct {
    const char* line;
    std::optional<CurvePoint> point;
  } cases[] = {
      {" 4  12 ", CurvePoint{4, 12}},
      {"-3 -0.5 ", CurvePoint{-3, -0.5}},
      {"4\t12", CurvePoint{4, 12}},
      {"4,12", CurvePoint{4, 12}},
      {"4, -1E-07", CurvePoint{4, -1e-7}},
      {" 1 2 3 ", CurvePoint{1, 2}},
      {"", std::nullopt},
      {"   \t ", std::nullopt},
      {" 4 ", std::nullopt},
      {",,4,,", std::nullopt},
  };
  for (const auto& c : cases) {
    auto got = ParseCurveLine(c.line);
    ASSERT_EQ(got.has_value(), c.point.has_value()) << c.line;
    if (got) {
      EXPECT_EQ(got->x, c.point->x) << c.line;
      EXPECT_EQ(got->p, c.point->p) << c.line;
    }
  }
}

TEST(ParseCurveFile, ReadsBackWhatWasWritten) {
  std::string bytes;
  for (int i = 0; i <= 4; ++i) AppendCurveLine(bytes, i * 0.25, 100.0 / (i + 1) - 30);
  bytes += "\r\n";     // a blank line is skipped
  bytes += " 9  8\n";  // LF only
  bytes += " 7  6\r";  // lone CR
  bytes += " 5  4";    // no final line end
  // If a lone CR did not end the line, " 5  4" would be taken as surplus numbers and the count
  // would be 7.
  auto points = ParseCurveFile(bytes);
  ASSERT_EQ(points.size(), 8u);
  for (int i = 0; i <= 4; ++i) {
    EXPECT_EQ(points[i].x, i * 0.25);
    // Values such as 100 / 3 - 30 lose digits when written, hence the tolerance; the multiples of
    // 0.25 come back exactly.
    EXPECT_NEAR(points[i].p, 100.0 / (i + 1) - 30, 1e-12);
  }
  EXPECT_EQ(points[5].x, 9);
  EXPECT_EQ(points[6].p, 6);
  EXPECT_EQ(points[7].x, 5);
  EXPECT_EQ(points[7].p, 4);
  EXPECT_TRUE(ParseCurveFile("").empty());
}

}  // namespace
}  // namespace tolvane
