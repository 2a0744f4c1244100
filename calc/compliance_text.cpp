/*
 * Turns a compliance summary into text: a full report, a one-line answer, the list of stretches
 * above a limit and the coarse sweep warning. All numbers go through FormatSignificant, densities
 * by way of Density, which converts to the chosen unit first. ComplianceText builds the report in
 * blocks, each led by a blank line, and takes the stretches and the warning from the functions
 * above it. Nothing here judges the curve; the verdicts come ready in the summary.
 */
#include "calc/compliance_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace tolvane {

// Lets to_chars round the value in scientific form, then moves the decimal point within the digits
// it wrote. Rounding comes first, so a carry is already in the exponent: 9999.6 becomes 1.000e+04
// and prints as 10000.
std::string FormatSignificant(double value, int digits) {
  if (std::isnan(value) || value == 0.0) return "0";
  // to_chars would write an infinity as a word, with no exponent to read, so it is replaced by the
  // largest finite number of its sign.
  if (std::isinf(value)) {
    value = value > 0 ? std::numeric_limits<double>::max() : -std::numeric_limits<double>::max();
  }
  if (digits < 1) digits = 1;
  // 17 digits with sign, point and a three-digit exponent come to 24 characters, well within the
  // buffer.
  if (digits > 17) digits = 17;
  // d.ddde±XX, correctly rounded
  char sci[48];
  // One byte is held back for the terminator that atoi needs below.
  const auto r =
      std::to_chars(sci, sci + sizeof sci - 1, value, std::chars_format::scientific, digits - 1);
  *r.ptr = '\0';
  const char* p = sci;
  std::string out;
  if (*p == '-') {
    out += '-';
    ++p;
  }
  std::string mantissa;
  for (; p < r.ptr && *p != 'e'; ++p) {
    if (*p != '.') mantissa += *p;
  }
  const int exponent = std::atoi(p + 1);  // NOLINT(cert-err34-c): to_chars wrote it
  while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
  const int nd = static_cast<int>(mantissa.size());

  if (exponent >= -5 && exponent < 15) {
    if (exponent < 0) {
      out += "0.";
      // 0.01234 has exponent -2 and digits 1234: one zero goes in after the point.
      out.append(static_cast<std::size_t>(-exponent - 1), '0');
      out += mantissa;
    } else if (nd <= exponent + 1) {
      out += mantissa;
      // Zeros stripped from the digits are put back where they hold a place: 1200 has digits 12
      // and exponent 3, so two are added.
      out.append(static_cast<std::size_t>(exponent + 1 - nd), '0');
    } else {
      // 24.57 has exponent 1, so the first two digits stand before the point.
      out.append(mantissa, 0, static_cast<std::size_t>(exponent + 1));
      out += '.';
      out.append(mantissa, static_cast<std::size_t>(exponent + 1), std::string::npos);
    }
    return out;
  }
  out += mantissa[0];
  if (nd > 1) {
    out += '.';
    out.append(mantissa, 1, std::string::npos);
  }
  out += 'E';
  out += exponent < 0 ? '-' : '+';
  const int a = std::abs(exponent);
  // The exponent has at least two digits, as in 1E-06.
  if (a < 10) out += '0';
  out += std::to_string(a);
  return out;
}

namespace {

constexpr const char* kLineEnd = "\r\n";

std::string Metres(double x) { return FormatSignificant(x) + " m"; }

// A density in the chosen unit, with its unit; in uW/cm^2 when the unit needs a limit that
// there is not.
std::string Density(double microwatts, DensityUnit unit,
                    const std::optional<double>& generalLimit) {
  std::optional<double> v = ConvertDensity(microwatts, unit, generalLimit);
  if (!v) {
    // The unit is switched along with the value, so the label still matches the number.
    unit = DensityUnit::MicrowattsPerCm2;
    v = microwatts;
  }
  return FormatSignificant(*v) + " " + std::string(UnitLabel(unit));
}

}  // namespace

// The last distance is used only for a stretch without an end, which ExceedanceRanges can leave
// only in last place.
std::string ExceedanceText(const std::vector<ExceedanceRange>& ranges, double lastDistance) {
  std::string text;
  for (const ExceedanceRange& r : ranges) {
    if (!text.empty()) text += ", ";
    text += "from " + Metres(r.from);
    text += r.to ? " to " + Metres(*r.to) : "; beyond " + Metres(lastDistance) + ": not computed";
  }
  return text;
}

std::string ComplianceAnswerLine(const ComplianceSummary& summary, LimitStandard standard) {
  if (standard == LimitStandard::None) return {};
  // Within nothing is no answer.
  if (!summary.generalPublic.worstPercent && !summary.occupational.worstPercent) {
    return "No answer: neither tier has a limit for the whole curve.";
  }
  // A tier without a limit does not count against the answer; its own part of the line says "no
  // limit."
  std::string text = summary.Within() ? "Within the limits." : "Exceeds the limits.";
  for (LimitTier tier : {LimitTier::GeneralPublic, LimitTier::Occupational}) {
    const TierVerdict& v = summary[tier];
    std::string name(TierName(tier));
    text += " " + name + ": ";
    if (!v.worstPercent) {
      text += "no limit.";
      continue;
    }
    text += "worst " + FormatSignificant(*v.worstPercent) + " %";
    if (v.worstAt) text += " at " + Metres(*v.worstAt);
    text += v.clearBeyond ? ", clear beyond " + Metres(*v.clearBeyond) + "."
                          : ", not clear within the " + Metres(summary.lastDistance) + " computed.";
  }
  return text;
}

std::string CoarseSamplingWarning(const ComplianceSummary& summary) {
  return "Warning: the samples are " + Metres(summary.sampleSpacing) +
         " apart, more than a tenth of the antenna height above 2 m (" +
         Metres(summary.trustedSpacing) +
         "): a narrow peak can fall between two samples. Use more sample points.";
}

std::string ComplianceText(const ComplianceSummary& summary, const ComplianceChoice& choice) {
  const std::optional<double>& general = summary.generalPublic.limit;
  std::string text = "Standard: " + std::string(StandardName(choice.standard)) + kLineEnd;
  // The frequency is left out for custom limits, here and in the "not defined" line below.
  if (choice.standard != LimitStandard::None && choice.standard != LimitStandard::Custom) {
    text += "Frequency: " + FormatSignificant(choice.frequencyMHz) + " MHz" + kLineEnd;
  }
  text += "Maximum: " + Density(summary.maxPowerDensity, choice.unit, general);
  text += summary.maxDistance ? " at " + Metres(*summary.maxDistance) : " (no point above 0)";
  text += kLineEnd;

  if (choice.standard == LimitStandard::None) {
    text += kLineEnd;
    text += "No exposure limits are chosen.";
    text += kLineEnd;
  }
  for (LimitTier tier : {LimitTier::GeneralPublic, LimitTier::Occupational}) {
    // The message above is then the whole verdict, so neither tier is listed.
    if (choice.standard == LimitStandard::None) break;
    const TierVerdict& v = summary[tier];
    text += kLineEnd;
    text += std::string(TierName(tier)) + " limit: ";
    if (!v.limit) {
      text += "not defined";
      if (choice.standard != LimitStandard::Custom) {
        text += " at " + FormatSignificant(choice.frequencyMHz) + " MHz";
      }
      text += kLineEnd;
      continue;
    }
    text += Density(*v.limit, choice.unit, general);
    // The field strength limit, and the density limit its percent is taken of.
    if (choice.unit == DensityUnit::VoltsPerMetre) {
      text += " (" + Density(*v.limit, DensityUnit::MicrowattsPerCm2, general) + ")";
    }
    text += kLineEnd;
    // Verdict sets the percent whenever there is a limit, so after the check above it can be read
    // directly.
    text += "The maximum is " + FormatSignificant(*v.percent) + " % " +
            std::string(PercentOfLimitWords(choice.unit)) + ": " +
            (v.exceeded ? "exceeds it" : "within the limit") + kLineEnd;
    if (!v.ranges.empty()) {
      text += "Above the limit " + ExceedanceText(v.ranges, summary.lastDistance) + kLineEnd;
    }
  }
  if (summary.tooCoarse) {
    text += kLineEnd;
    text += CoarseSamplingWarning(summary);
  }
  // Each block ends its own lines, so the trailing line ends are cut here, whichever block came
  // last.
  while (text.size() >= 2 && text.compare(text.size() - 2, 2, kLineEnd) == 0) {
    text.resize(text.size() - 2);
  }
  return text;
}

}  // namespace tolvane
