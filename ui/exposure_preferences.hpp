#pragma once
// The user's exposure-limit and unit choices. They live in the user's configuration
// (~/.config/Tolvane/), never in the model or settings file, whose lines stay as they are.

#include <QString>

#include "calc/density_units.hpp"
#include "calc/exposure_limits.hpp"

namespace tolvane {

struct ExposurePreferences {
  LimitStandard standard = LimitStandard::None;
  LimitPair custom;  // uW/cm^2, the values last entered for Custom
  double frequencyMHz = kDefaultFrequencyMHz;
  DensityUnit unit = DensityUnit::MicrowattsPerCm2;

  LimitPair Limits() const { return LimitsFor(standard, frequencyMHz, custom); }
  // The unit the graph and the messages use: a percent needs a general public limit.
  DensityUnit EffectiveUnit() const;
  bool operator==(const ExposurePreferences&) const = default;
};

// What the configuration holds; a missing or unreadable value is its default.
ExposurePreferences LoadExposurePreferences();
// False when the configuration file could not be written.
bool SaveExposurePreferences(const ExposurePreferences& preferences);
// The configuration file's path, for messages.
QString ExposurePreferencesFile();

}  // namespace tolvane
