#pragma once
// Where the model holds. The sweep is a far-field estimate: closer to the radiation centre than
// the array's far-field distance its values are estimates outside the model's range of
// validity.

#include <optional>
#include <span>
#include <string>

namespace tolvane {

inline constexpr double kSpeedOfLight = 299792458.0;  // m/s

// lambda = c / f, m; f in MHz.
double WavelengthM(double frequencyMHz);

// The array's length: (elements - 1) x spacing wavelengths, plus one element, taken as a
// half-wave dipole (lambda / 2). A single element (or fewer) is lambda / 2 long.
double ArrayLengthM(double elements, double spacingWavelengths, double frequencyMHz);

// The larger of 2 D^2 / lambda and 3 lambda, m. NaN for a frequency that is not above 0.
double FarFieldDistanceM(double elements, double spacingWavelengths, double frequencyMHz);

// One antenna's far-field distance and where its radiation centre stands.
struct FarFieldSource {
  double farFieldM = 0;
  double centreHeightM = 0;
};

// The ground distances from 0 up to the returned reach, where the slant distance from some
// source's centre to a point at some of the heights is shorter than that source's far-field
// distance; nothing where no point is that close.
std::optional<double> NearFieldReach(std::span<const FarFieldSource> sources,
                                     std::span<const double> heights);

// The one sentence the message and the report give for a reach (clipped to the curve's last
// distance); empty without one.
std::string NearFieldSentence(std::optional<double> reach, double lastDistance);

}  // namespace tolvane
