#pragma once
// The units a power density can be shown in. The curve itself is always in uW/cm^2.

#include <optional>
#include <string_view>

namespace tolvane {

enum class DensityUnit {
  MicrowattsPerCm2,  // the curve's own unit
  WattsPerM2,
  MilliwattsPerCm2,
  VoltsPerMetre,          // the plane-wave field strength of the density
  PercentOfGeneralPublic  // needs a general-public limit
};

inline constexpr DensityUnit kDensityUnits[] = {
    DensityUnit::MicrowattsPerCm2, DensityUnit::WattsPerM2, DensityUnit::MilliwattsPerCm2,
    DensityUnit::VoltsPerMetre, DensityUnit::PercentOfGeneralPublic};

// Free-space wave impedance used for the plane-wave equivalent, ohms.
inline constexpr double kWaveImpedance = 377.0;

// W/m^2 and mW/cm^2 from uW/cm^2.
double ToWattsPerM2(double microwattsPerCm2);
double ToMilliwattsPerCm2(double microwattsPerCm2);
// E = sqrt(377 * S), S in W/m^2. A negative density (only from negative ERPs) keeps its
// sign, so the order of the values and with it the maximum stays.
double ToVoltsPerMetre(double microwattsPerCm2);
// 100 * S / limit.
double ToPercentOf(double microwattsPerCm2, double limitMicrowattsPerCm2);

// A density in the unit; nothing for a percent without a general-public limit.
std::optional<double> ConvertDensity(double microwattsPerCm2, DensityUnit unit,
                                     const std::optional<double>& generalPublicLimit);

// "µW/cm²", "W/m²", "mW/cm²", "V/m", "% of general public limit" (UTF-8).
std::string_view UnitLabel(DensityUnit unit);
// The words after a percent of a limit ("45 % of the limit"). A percent is always of the power
// density limit, the exposure ratio; beside field strengths (V/m) that is said, for it is not
// the percent of the field strength limit: "of the limit" or "of the power density limit
// (exposure ratio)", "of general public limit" or "of general public power density limit
// (exposure ratio)".
std::string_view PercentOfLimitWords(DensityUnit unit);
std::string_view PercentOfGeneralPublicWords(DensityUnit unit);
// The density column's name in a CSV curve: "power_density_uW_per_cm2",
// "power_density_W_per_m2", "power_density_mW_per_cm2", "electric_field_V_per_m",
// "percent_of_general_public_limit".
std::string_view CsvColumnName(DensityUnit unit);
// The short key used on the command line and in stored preferences ("uW/cm2", "W/m2",
// "mW/cm2", "V/m", "percent"), and back.
std::string_view UnitKey(DensityUnit unit);
std::optional<DensityUnit> UnitFromKey(std::string_view key);

}  // namespace tolvane
