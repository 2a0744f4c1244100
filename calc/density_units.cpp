/*
 * Turns a density in uW/cm^2 into the unit chosen for display and supplies the texts that go with
 * that unit. ConvertDensity picks the conversion, while the text functions switch over the same
 * enum and fall through to the uW/cm^2 wording. UnitFromKey has no table of its own: it searches
 * kDensityUnits with UnitKey, so a unit left out of that array can't be read back from its key.
 */
#include "calc/density_units.hpp"

#include <cmath>

namespace tolvane {

// 1 uW is 1e-6 W and 1 m^2 is 1e4 cm^2, so the factor is 1e-2: 200 uW/cm^2 is 2 W/m^2.
double ToWattsPerM2(double microwattsPerCm2) { return microwattsPerCm2 / 100.0; }

double ToMilliwattsPerCm2(double microwattsPerCm2) { return microwattsPerCm2 / 1000.0; }

double ToVoltsPerMetre(double microwattsPerCm2) {
  // The root is taken of the magnitude, as a negative density would give NaN; the sign is put back
  // below. 100 uW/cm^2 is 1 W/m^2, so about 19.4 V/m, and -100 gives -19.4.
  const double e = std::sqrt(kWaveImpedance * std::fabs(ToWattsPerM2(microwattsPerCm2)));
  return microwattsPerCm2 < 0 ? -e : e;
}

double ToPercentOf(double microwattsPerCm2, double limitMicrowattsPerCm2) {
  return 100.0 * microwattsPerCm2 / limitMicrowattsPerCm2;
}

std::optional<double> ConvertDensity(double microwattsPerCm2, DensityUnit unit,
                                     const std::optional<double>& generalPublicLimit) {
  switch (unit) {
    case DensityUnit::MicrowattsPerCm2:
      return microwattsPerCm2;
    case DensityUnit::WattsPerM2:
      return ToWattsPerM2(microwattsPerCm2);
    case DensityUnit::MilliwattsPerCm2:
      return ToMilliwattsPerCm2(microwattsPerCm2);
    case DensityUnit::VoltsPerMetre:
      return ToVoltsPerMetre(microwattsPerCm2);
    case DensityUnit::PercentOfGeneralPublic:
      // The limit may be read only after this test.
      if (!generalPublicLimit) return std::nullopt;
      return ToPercentOf(microwattsPerCm2, *generalPublicLimit);
  }
  // Reached only by a value that is none of the enumerators.
  return std::nullopt;
}

std::string_view CsvColumnName(DensityUnit unit) {
  switch (unit) {
    case DensityUnit::MicrowattsPerCm2:
      break;
    case DensityUnit::WattsPerM2:
      return "power_density_W_per_m2";
    case DensityUnit::MilliwattsPerCm2:
      return "power_density_mW_per_cm2";
    case DensityUnit::VoltsPerMetre:
      return "electric_field_V_per_m";
    case DensityUnit::PercentOfGeneralPublic:
      return "percent_of_general_public_limit";
  }
  return "power_density_uW_per_cm2";
}

std::string_view UnitLabel(DensityUnit unit) {
  switch (unit) {
    case DensityUnit::MicrowattsPerCm2:
      break;
    case DensityUnit::WattsPerM2:
      return "W/m\u00B2";
    case DensityUnit::MilliwattsPerCm2:
      return "mW/cm\u00B2";
    case DensityUnit::VoltsPerMetre:
      return "V/m";
    case DensityUnit::PercentOfGeneralPublic:
      return "% of general public limit";
  }
  return "\u00B5W/cm\u00B2";
}

std::string_view UnitKey(DensityUnit unit) {
  switch (unit) {
    case DensityUnit::MicrowattsPerCm2:
      break;
    case DensityUnit::WattsPerM2:
      return "W/m2";
    case DensityUnit::MilliwattsPerCm2:
      return "mW/cm2";
    case DensityUnit::VoltsPerMetre:
      return "V/m";
    case DensityUnit::PercentOfGeneralPublic:
      return "percent";
  }
  return "uW/cm2";
}

std::optional<DensityUnit> UnitFromKey(std::string_view key) {
  for (DensityUnit u : kDensityUnits) {
    // The match is exact, case included: "w/m2" finds nothing.
    if (key == UnitKey(u)) return u;
  }
  return std::nullopt;
}

std::string_view PercentOfLimitWords(DensityUnit unit) {
  // Power goes with the square of the field strength: 25 % of the density limit is 50 % of the
  // matching field strength.
  return unit == DensityUnit::VoltsPerMetre ? "of the power density limit (exposure ratio)"
                                            : "of the limit";
}

std::string_view PercentOfGeneralPublicWords(DensityUnit unit) {
  return unit == DensityUnit::VoltsPerMetre
             ? "of general public power density limit (exposure ratio)"
             : "of general public limit";
}

}  // namespace tolvane
