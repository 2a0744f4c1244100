/*
 * Turns an already computed site verdict into text; nothing here calculates exposure.
 * SiteComplianceText builds the full message from the summary and hands over to SiteSharesAppendix
 * for the lines per antenna, while SiteSharesText gives a shorter listing and WorstHeightText one
 * line about a curve. The antennas and their shares are separate lists joined by index, so both
 * must be in the same order. Missing optional values select other wording instead of failing.
 */
#include "study/site_text.hpp"

#include "common/number_format.hpp"

namespace tolvane {
namespace {

constexpr const char* kLineEnd = "\r\n";

std::string Metres(double x) { return FormatSignificant(x) + " m"; }

std::string Percent(const std::optional<double>& v) {
  return v ? FormatSignificant(*v) + " %" : std::string("no limit");
}

// In the unit chosen; in uW/cm^2 when the unit needs a limit that the site has not.
std::string Density(double microwatts, DensityUnit unit, const std::optional<double>& general) {
  // The general public limit goes along because a unit may be relative to it. On failure the unit
  // is replaced together with the value, so the label printed always belongs to the number.
  std::optional<double> v = ConvertDensity(microwatts, unit, general);
  if (!v) {
    unit = DensityUnit::MicrowattsPerCm2;
    v = microwatts;
  }
  return FormatSignificant(*v) + " " + std::string(UnitLabel(unit));
}

}  // namespace

std::string SiteComplianceText(const SiteStudy& study, const SiteVerdict& verdict,
                               DensityUnit unit) {
  const ComplianceSummary& s = verdict.summary;
  const LimitStandard standard = verdict.limits.standard;
  // A percent of one limit is only a unit when every antenna has that limit.
  const std::optional<double>& general = s.generalPublic.limit;
  std::string text = ComplianceAnswerLine(s, standard);
  // The std::string is needed because two character pointers cannot be added. The pair ends the
  // answer line and leaves one empty line after it.
  if (!text.empty()) text += std::string(kLineEnd) + kLineEnd;
  text += "Standard: " + std::string(StandardName(standard)) + kLineEnd;
  if (standard != LimitStandard::None && standard != LimitStandard::Custom) {
    text += "Frequency: each antenna's own";
    text += kLineEnd;
  }
  text += "Maximum: " + Density(s.maxPowerDensity, unit, general);
  // Without a distance the line still states the maximum, but says that no point is above 0
  // instead of naming a place.
  text += s.maxDistance ? " at " + Metres(*s.maxDistance) : " (no point above 0)";
  text += kLineEnd;
  if (standard == LimitStandard::None) {
    text += kLineEnd;
    text += "No exposure limits are chosen.";
    text += kLineEnd;
  }
  for (LimitTier tier : {LimitTier::GeneralPublic, LimitTier::Occupational}) {
    // Without a standard there is nothing to compare, so the loop ends on its first pass and the
    // "No exposure limits" sentence stands in for both tiers.
    if (standard == LimitStandard::None) break;
    const TierVerdict& v = s[tier];
    text += kLineEnd;
    text += std::string(TierName(tier)) + " limit: ";
    // An undefined tier gets its heading and this reason only. The loop goes on, since the other
    // tier may still be defined.
    if (!verdict.Defined(tier)) {
      text += "not defined at the frequency of every antenna";
      text += kLineEnd;
      continue;
    }
    // A defined tier can lack a single limit when the antennas' limits differ. The percents below
    // still make sense then, as each is taken of the antenna's own limit.
    text += v.limit ? Density(*v.limit, unit, general) : std::string("each antenna's own");
    text += kLineEnd;
    // Beside field strengths the percents are said to be of the power density limits.
    const std::string own =
        unit == DensityUnit::VoltsPerMetre ? "power density limits (exposure ratios)" : "limits";
    // The verdict words come from the exceeded flag and not from the rounded percent, so a sum
    // just above the limit may print as a round number and still read "exceeds it".
    text += "At the maximum the antennas' percents of their own " + own + " add up to " +
            Percent(v.percent) + ": " + (v.exceeded ? "exceeds it" : "within the limit") + kLineEnd;
    if (!v.ranges.empty()) {
      text += "Above the limit " + ExceedanceText(v.ranges, s.lastDistance) + kLineEnd;
    }
  }
  if (s.tooCoarse) {
    text += kLineEnd;
    text += CoarseSamplingWarning(s);
  }
  // Any number of line ends is taken off, because the appendix opens with its own two and the gap
  // before it must be one empty line whichever branch ran last. The size test comes first: size()
  // - 2 is unsigned and would wrap on a shorter text.
  while (text.size() >= 2 && text.compare(text.size() - 2, 2, kLineEnd) == 0) {
    text.resize(text.size() - 2);
  }
  return text + SiteSharesAppendix(study.antennas(), verdict, unit);
}

std::string SiteSharesAppendix(std::span<const SiteAntenna> antennas, const SiteVerdict& verdict,
                               DensityUnit unit) {
  const SiteShares& shares = verdict.shares;
  const bool compares = verdict.limits.Compares();
  std::string text = "\r\n\r\nShares at the site's maximum:";
  // The shares set the number of lines, so antennas must hold at least as many entries in the same
  // order.
  for (std::size_t a = 0; a < shares.antennas.size(); ++a) {
    const AntennaShare& s = shares.antennas[a];
    const SiteAntenna& antenna = antennas[a];
    // The unit falls back for each density by the same rule as in the message above, so both parts
    // show the same unit for the same verdict. A missing share prints as "-".
    text += "\r\n" + antenna.name + " (" + FormatSignificant(antenna.frequencyMHz) +
            " MHz): " + Density(s.density, unit, verdict.summary.generalPublic.limit) + ", " +
            (s.sharePercent ? FormatSignificant(*s.sharePercent) + " %" : std::string("-")) +
            " of the total";
    if (compares) {
      text += ", " + Percent(s.percentOfGeneralPublic) + " of its general public limit, " +
              Percent(s.percentOfOccupational) + " of its occupational limit";
    }
  }
  if (!compares) return text;
  // Taking a pointer to the flag lets one loop serve both tiers. With flags true, false, true on
  // A, B, C it gives "A, C"; with no flag set it gives "none", so the sentence never has a gap.
  auto responsible = [&](bool AntennaShare::*flag) {
    std::string names;
    for (std::size_t a = 0; a < shares.antennas.size(); ++a) {
      if (!(shares.antennas[a].*flag)) continue;
      if (!names.empty()) names += ", ";
      names += antennas[a].name;
    }
    return names.empty() ? std::string("none") : names;
  };
  text +=
      "\r\nResponsible (5 % of its limit or more where the sum is above the limit): "
      "general public: " +
      responsible(&AntennaShare::responsibleGeneralPublic) +
      "; occupational: " + responsible(&AntennaShare::responsibleOccupational) + ".";
  return text;
}

std::string SiteSharesText(std::span<const SiteAntenna> antennas, const SiteShares& shares,
                           bool compares) {
  std::string out;
  // Here the antennas set the number of lines, the reverse of SiteSharesAppendix, so shares must
  // have an entry for each of them. Densities stay in uW/cm^2, as no unit is passed in.
  for (std::size_t a = 0; a < antennas.size(); ++a) {
    const AntennaShare& s = shares.antennas[a];
    out += antennas[a].name + ": " + FormatGeneral(s.density) + " \xC2\xB5W/cm\xC2\xB2";
    if (s.sharePercent) out += " (" + FormatSignificant(*s.sharePercent, 4) + " % of the site)";
    // A missing percent drops its phrase instead of printing "no limit". "responsible" can appear
    // because of the occupational tier alone, although only the general public percent is written.
    if (compares) {
      if (s.percentOfGeneralPublic) {
        out += ", " + FormatSignificant(*s.percentOfGeneralPublic, 4) +
               " % of its general public limit";
      }
      if (s.responsibleGeneralPublic || s.responsibleOccupational) out += ", responsible";
    }
    out += '\n';
  }
  return out;
}

std::size_t WorstHeightIndex(const SiteCurve& curve) {
  std::size_t best = 0;
  // The strict comparison keeps the earliest of equal maxima: 2, 5, 5 gives index 1. An empty
  // curve gives 0, which is then not a valid index.
  for (std::size_t i = 1; i < curve.worst.size(); ++i) {
    if (curve.worst[i] > curve.worst[best]) best = i;
  }
  return best;
}

std::string WorstHeightText(const SiteCurve& curve) {
  // The curve must have at least one point, and x and worstHeight must run parallel to worst,
  // since one index reads all three.
  const std::size_t w = WorstHeightIndex(curve);
  return "The worst height gives " + FormatGeneral(curve.worst[w]) + " \xC2\xB5W/cm\xC2\xB2 at " +
         FormatGeneral(curve.x[w]) + " meters, " + FormatGeneral(curve.worstHeight[w]) +
         " m above ground.\n";
}

}  // namespace tolvane
