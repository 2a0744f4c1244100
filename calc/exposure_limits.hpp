#pragma once
// Reference levels of power density for people near a transmitter, by standard and tier.
// Every limit is in uW/cm^2, the unit of the curve.

#include <optional>
#include <string_view>

namespace tolvane {

enum class LimitStandard {
  None,        // no comparison
  Us,          // US 47 CFR 1.1310, Table 1
  Icnirp2020,  // ICNIRP 2020, whole-body average
  Custom,      // two values the user enters
};

enum class LimitTier {
  GeneralPublic,  // general population / uncontrolled
  Occupational,   // occupational / controlled
};

// Every FM channel (88-108 MHz) has the same limits in both standards, so 98 MHz stands for
// the band until a frequency is given.
inline constexpr double kDefaultFrequencyMHz = 98.0;
// The frequencies a user may enter: 0.3 MHz to 300 GHz.
inline constexpr double kLowestFrequencyMHz = 0.3;
inline constexpr double kHighestFrequencyMHz = 300000.0;

bool FrequencyAcceptable(double frequencyMHz);

// Both tiers' limits; nothing where the standard defines none ("not defined").
struct LimitPair {
  std::optional<double> generalPublic;
  std::optional<double> occupational;

  const std::optional<double>& operator[](LimitTier tier) const {
    return tier == LimitTier::GeneralPublic ? generalPublic : occupational;
  }
  bool operator==(const LimitPair&) const = default;
};

// The limit of a tabled standard at a frequency (MHz). Nothing for None and Custom, and for
// a frequency outside the standard's ranges, never a guess from the nearest range.
std::optional<double> TabledLimit(LimitStandard standard, LimitTier tier, double frequencyMHz);

// A custom value counts only when it is a finite number above 0.
bool CustomLimitAcceptable(double microwattsPerCm2);

// The pair that applies: the table's for US and ICNIRP 2020, the user's values for Custom
// (each only when acceptable), nothing for None.
LimitPair LimitsFor(LimitStandard standard, double frequencyMHz, const LimitPair& custom = {});

// The short key used on the command line and in stored preferences ("none", "us",
// "icnirp2020", "custom"), and back.
std::string_view StandardKey(LimitStandard standard);
std::optional<LimitStandard> StandardFromKey(std::string_view key);

// The standard's name as reports show it.
std::string_view StandardName(LimitStandard standard);
// "General public" or "Occupational".
std::string_view TierName(LimitTier tier);

}  // namespace tolvane
