/*
 * Estimates how far from an antenna array the far-field model starts to hold, and turns that into
 * a stretch of ground distance and a sentence for the reader. Wavelength gives array length, and
 * both give the far-field distance; NearFieldReach then projects each source's distance onto the
 * ground at each height.
 */
#include "calc/far_field.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "calc/compliance_text.hpp"

namespace tolvane {

double WavelengthM(double frequencyMHz) { return kSpeedOfLight / (frequencyMHz * 1e6); }

double ArrayLengthM(double elements, double spacingWavelengths, double frequencyMHz) {
  const double lambda = WavelengthM(frequencyMHz);
  const double element = lambda / 2;
  // Written as a negation so that NaN also counts as a single element.
  if (!(elements > 1)) return element;
  // A negative spacing is the same array the other way up.
  return (elements - 1) * std::fabs(spacingWavelengths) * lambda + element;
}

double FarFieldDistanceM(double elements, double spacingWavelengths, double frequencyMHz) {
  if (!(frequencyMHz > 0) || !std::isfinite(frequencyMHz)) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  const double lambda = WavelengthM(frequencyMHz);
  const double d = ArrayLengthM(elements, spacingWavelengths, frequencyMHz);
  // A lone element has D = lambda / 2, so the first term is only lambda / 2 and 3 lambda wins.
  // Four elements one wavelength apart at lambda = 3 m have D = 10.5 m, which gives 73.5 m against
  // 9 m.
  return std::max(2 * d * d / lambda, 3 * lambda);
}

std::optional<double> NearFieldReach(std::span<const FarFieldSource> sources,
                                     std::span<const double> heights) {
  std::optional<double> reach;
  for (const FarFieldSource& s : sources) {
    // Skips the NaN that FarFieldDistanceM returns for an unusable frequency.
    if (!std::isfinite(s.farFieldM)) continue;
    for (double h : heights) {
      const double rise = std::fabs(s.centreHeightM - h);
      if (!(rise < s.farFieldM)) continue;  // every point there is far enough
      // The ground leg of a right triangle: a far-field distance of 50 m and a rise of 30 m reach
      // 40 m. The test above keeps the root's argument from being negative.
      const double r = std::sqrt(s.farFieldM * s.farFieldM - rise * rise);
      if (!reach || r > *reach) reach = r;
    }
  }
  return reach;
}

std::string NearFieldSentence(std::optional<double> reach, double lastDistance) {
  if (!reach) return {};
  const double to = std::min(*reach, lastDistance);
  return "From 0 m to " + FormatSignificant(to) +
         " m the values are estimates outside the model's range of validity: there the point is "
         "closer to the antenna than its far-field distance.";
}

}  // namespace tolvane
