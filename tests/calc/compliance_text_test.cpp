#include "calc/compliance_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace tolvane {
namespace {

// Digits are counted from the first nonzero one, so the number of decimals varies with the size of
// the value. The output must always be a readable number: NaN becomes 0, infinity becomes the
// largest double, and negative zero loses its sign.
TEST(FormatSignificant, FourDigitsWithoutTrailingZeros) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {2087.93, "2088"},
      {24.5668, "24.57"},
      {1043.96, "1044"},
      {99.985, "99.98"},  // 99.985 is stored just below, so it rounds down
      {99.996, "100"},    // rounds up to the next power of ten
      {200, "200"},
      {0.1, "0.1"},
      {0.000123456, "0.0001235"},
      {0.0000123456, "0.00001235"},
      {0.00000123456, "1.235E-06"},  // past the plain range
      {12346, "12350"},
      {12345, "12340"},     // exactly halfway: to even
      {-8.3435, "-8.344"},  // half of the last digit away from zero
      {1.5e20, "1.5E+20"},
      {0.0, "0"},
      {-0.0, "0"},
      {std::nan(""), "0"},
      {std::numeric_limits<double>::infinity(), "1.798E+308"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatSignificant(c.value), c.text) << c.value;
  // The second argument replaces the default of four digits.
  EXPECT_EQ(FormatSignificant(2.0 / 3, 2), "0.67");
  EXPECT_EQ(FormatSignificant(2.0 / 3, 15), "0.666666666666667");
}

// Samples 1 m apart under a 12 m antenna, just fine enough; above 200 twice, the second time
// up to the last sample.
const std::vector<CurvePoint> kCurve = {{0, 300}, {1, 250}, {2, 150}, {3, 1100}};

// The crossings are interpolated before they are rounded to four digits. For 200, the fall from
// 250 to 150 gives 1.5 m and the rise from 150 to 1100 gives 2 + 50 / 950 = 2.053 m; for 1000 it
// is 2 + 850 / 950 = 2.895 m. An open range is followed by the last sampled distance, since
// nothing is known past it.
TEST(ComplianceText, ReportsEachTier) {
  const ComplianceSummary s = SummariseCompliance(kCurve, {200, 1000}, 12);
  EXPECT_EQ(ComplianceText(s, {LimitStandard::Us, 98, DensityUnit::MicrowattsPerCm2}),
            "Standard: US 47 CFR 1.1310\r\n"
            "Frequency: 98 MHz\r\n"
            "Maximum: 1100 \u00B5W/cm\u00B2 at 3 m\r\n"
            "\r\n"
            "General public limit: 200 \u00B5W/cm\u00B2\r\n"
            "The maximum is 550 % of the limit: exceeds it\r\n"
            "Above the limit from 0 m to 1.5 m, from 2.053 m; beyond 3 m: not computed\r\n"
            "\r\n"
            "Occupational limit: 1000 \u00B5W/cm\u00B2\r\n"
            "The maximum is 110 % of the limit: exceeds it\r\n"
            "Above the limit from 2.895 m; beyond 3 m: not computed");
}

TEST(ComplianceAnswerLine, OneLineWithEachTiersWorstPointAndWhereTheCurveIsClear) {
  struct Case {
    LimitPair limits;
    LimitStandard standard;
    const char* line;
  };
  const Case cases[] = {
      {{200, 1000},
       LimitStandard::Us,
       "Exceeds the limits. General public: worst 550 % at 3 m, not clear within the 3 m "
       "computed. Occupational: worst 110 % at 3 m, not clear within the 3 m computed."},
      {{2000, std::nullopt},
       LimitStandard::Custom,
       "Within the limits. General public: worst 55 % at 3 m, clear beyond 0 m. Occupational: "
       "no limit."},
      {{200, 1000}, LimitStandard::None, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ComplianceAnswerLine(SummariseCompliance(kCurve, c.limits, 12), c.standard), c.line);
  }
  // A stretch above the limit that ends: clear beyond its end.
  const std::vector<CurvePoint> falling = {{0, 300}, {10, 100}};
  EXPECT_EQ(ComplianceAnswerLine(SummariseCompliance(falling, {200, 1000}, 100), LimitStandard::Us),
            "Exceeds the limits. General public: worst 150 % at 0 m, clear beyond 5 m. "
            "Occupational: worst 30 % at 0 m, clear beyond 0 m.");
}

TEST(ComplianceText, WithinTheLimitsInAnotherUnit) {
  const std::vector<CurvePoint> curve = {{0, 20}, {0.5, 50}, {1, 10}};
  const ComplianceSummary s = SummariseCompliance(curve, {200, 1000}, 12);
  EXPECT_EQ(ComplianceText(s, {LimitStandard::Icnirp2020, 100.1, DensityUnit::WattsPerM2}),
            "Standard: ICNIRP 2020\r\n"
            "Frequency: 100.1 MHz\r\n"
            "Maximum: 0.5 W/m\u00B2 at 0.5 m\r\n"
            "\r\n"
            "General public limit: 2 W/m\u00B2\r\n"
            "The maximum is 25 % of the limit: within the limit\r\n"
            "\r\n"
            "Occupational limit: 10 W/m\u00B2\r\n"
            "The maximum is 5 % of the limit: within the limit");
  const std::string percent =
      ComplianceText(s, {LimitStandard::Icnirp2020, 98, DensityUnit::PercentOfGeneralPublic});
  EXPECT_NE(percent.find("Maximum: 25 % of general public limit at 0.5 m\r\n"), std::string::npos);
  EXPECT_NE(percent.find("Occupational limit: 500 % of general public limit\r\n"),
            std::string::npos);
  const std::string field =
      ComplianceText(s, {LimitStandard::Icnirp2020, 98, DensityUnit::VoltsPerMetre});
  EXPECT_NE(field.find("Maximum: 13.73 V/m at 0.5 m\r\n"), std::string::npos) << field;
  // Beside field strengths the limit is a field strength too, with the density limit whose
  // percent is given, and that percent is named for what it is.
  EXPECT_NE(field.find("General public limit: 27.46 V/m (200 \u00B5W/cm\u00B2)\r\n"
                       "The maximum is 25 % of the power density limit (exposure ratio): within "
                       "the limit\r\n"),
            std::string::npos)
      << field;
}

TEST(ComplianceText, NoStandardUndefinedLimitsAndCoarseSampling) {
  const std::vector<CurvePoint> curve = {{0, 20}, {5, 50}, {10, 10}};
  // With samples 5 m apart, a 12 m antenna allows only 1 m and draws the warning. The next case
  // uses 62 m, which allows 6 m, so the same curve passes without one.
  const ComplianceSummary none = SummariseCompliance(curve, {}, 12);
  EXPECT_EQ(ComplianceText(none, {}),
            "Standard: None\r\n"
            "Maximum: 50 \u00B5W/cm\u00B2 at 5 m\r\n"
            "\r\n"
            "No exposure limits are chosen.\r\n"
            "\r\n"
            "Warning: the samples are 5 m apart, more than a tenth of the antenna height above "
            "2 m (1 m): a narrow peak can fall between two samples. Use more sample points.");
  // A percent of a limit that is not there falls back to the curve's unit.
  const std::string undefined =
      ComplianceText(SummariseCompliance(curve, {}, 62),
                     {LimitStandard::Icnirp2020, 10, DensityUnit::PercentOfGeneralPublic});
  EXPECT_EQ(undefined,
            "Standard: ICNIRP 2020\r\n"
            "Frequency: 10 MHz\r\n"
            "Maximum: 50 \u00B5W/cm\u00B2 at 5 m\r\n"
            "\r\n"
            "General public limit: not defined at 10 MHz\r\n"
            "\r\n"
            "Occupational limit: not defined at 10 MHz");
  // Custom limits do not depend on frequency, so 98 MHz appears neither at the top nor beside the
  // undefined limit. An empty curve still gets a verdict: its maximum is 0, with no distance to
  // report.
  const std::string custom = ComplianceText(SummariseCompliance({}, {150, std::nullopt}, 62),
                                            {LimitStandard::Custom, 98, {}});
  EXPECT_EQ(custom,
            "Standard: Custom\r\n"
            "Maximum: 0 \u00B5W/cm\u00B2 (no point above 0)\r\n"
            "\r\n"
            "General public limit: 150 \u00B5W/cm\u00B2\r\n"
            "The maximum is 0 % of the limit: within the limit\r\n"
            "\r\n"
            "Occupational limit: not defined");
}

}  // namespace
}  // namespace tolvane
