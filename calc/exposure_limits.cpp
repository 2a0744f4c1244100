#include "calc/exposure_limits.hpp"

#include <cmath>
#include <span>

namespace tolvane {
namespace {

// One frequency range of a table: the limit is a constant, a / f^2 or f / a, in the
// standard's own unit.
enum class Shape { NotDefined, Constant, OverFSquared, FOver };

struct Range {
  double lowMHz;
  double highMHz;
  Shape shape;
  double a;
};

// Both standards write their ranges so that each one includes its upper edge ("1.34-30",
// ">30-400"); the first row of a table also includes its lower edge. At the one edge where
// the neighbouring values differ (US general population, 1.34 MHz) that gives the stricter.
// ICNIRP gives no power density below 30 MHz, 30 MHz itself included.
constexpr Range kUsGeneral[] = {
    {0.3, 1.34, Shape::Constant, 100},    {1.34, 30, Shape::OverFSquared, 180},
    {30, 300, Shape::Constant, 0.2},      {300, 1500, Shape::FOver, 1500},
    {1500, 100000, Shape::Constant, 1.0},
};
constexpr Range kUsOccupational[] = {
    {0.3, 3, Shape::Constant, 100},       {3, 30, Shape::OverFSquared, 900},
    {30, 300, Shape::Constant, 1.0},      {300, 1500, Shape::FOver, 300},
    {1500, 100000, Shape::Constant, 5.0},
};
constexpr Range kIcnirpGeneral[] = {
    {0.1, 30, Shape::NotDefined, 0},
    {30, 400, Shape::Constant, 2},
    {400, 2000, Shape::FOver, 200},
    {2000, 300000, Shape::Constant, 10},
};
constexpr Range kIcnirpOccupational[] = {
    {0.1, 30, Shape::NotDefined, 0},
    {30, 400, Shape::Constant, 10},
    {400, 2000, Shape::FOver, 40},
    {2000, 300000, Shape::Constant, 50},
};

// uW/cm^2 in one unit of the table.
constexpr double kPerMilliwattPerCm2 = 1000;
constexpr double kPerWattPerM2 = 100;

std::optional<double> Lookup(std::span<const Range> table, double unit, double f) {
  for (std::size_t i = 0; i < table.size(); ++i) {
    const Range& r = table[i];
    const bool above = i == 0 ? f >= r.lowMHz : f > r.lowMHz;
    if (!(above && f <= r.highMHz)) continue;
    switch (r.shape) {
      case Shape::NotDefined:
        return std::nullopt;
      case Shape::Constant:
        return r.a * unit;
      case Shape::OverFSquared:
        return (r.a / (f * f)) * unit;
      case Shape::FOver:
        return (f / r.a) * unit;
    }
  }
  return std::nullopt;  // outside the table, NaN included
}

}  // namespace

bool FrequencyAcceptable(double frequencyMHz) {
  return frequencyMHz >= kLowestFrequencyMHz && frequencyMHz <= kHighestFrequencyMHz;
}

std::optional<double> TabledLimit(LimitStandard standard, LimitTier tier, double frequencyMHz) {
  const bool general = tier == LimitTier::GeneralPublic;
  switch (standard) {
    case LimitStandard::Us:
      return Lookup(general ? std::span<const Range>(kUsGeneral) : kUsOccupational,
                    kPerMilliwattPerCm2, frequencyMHz);
    case LimitStandard::Icnirp2020:
      return Lookup(general ? std::span<const Range>(kIcnirpGeneral) : kIcnirpOccupational,
                    kPerWattPerM2, frequencyMHz);
    case LimitStandard::None:
    case LimitStandard::Custom:
      break;
  }
  return std::nullopt;
}

bool CustomLimitAcceptable(double microwattsPerCm2) {
  return std::isfinite(microwattsPerCm2) && microwattsPerCm2 > 0;
}

LimitPair LimitsFor(LimitStandard standard, double frequencyMHz, const LimitPair& custom) {
  if (standard == LimitStandard::Custom) {
    auto keep = [](const std::optional<double>& v) {
      return v && CustomLimitAcceptable(*v) ? v : std::nullopt;
    };
    return {keep(custom.generalPublic), keep(custom.occupational)};
  }
  return {TabledLimit(standard, LimitTier::GeneralPublic, frequencyMHz),
          TabledLimit(standard, LimitTier::Occupational, frequencyMHz)};
}

std::string_view StandardKey(LimitStandard standard) {
  switch (standard) {
    case LimitStandard::Us:
      return "us";
    case LimitStandard::Icnirp2020:
      return "icnirp2020";
    case LimitStandard::Custom:
      return "custom";
    case LimitStandard::None:
      break;
  }
  return "none";
}

std::optional<LimitStandard> StandardFromKey(std::string_view key) {
  for (LimitStandard s :
       {LimitStandard::None, LimitStandard::Us, LimitStandard::Icnirp2020, LimitStandard::Custom}) {
    if (key == StandardKey(s)) return s;
  }
  return std::nullopt;
}

std::string_view StandardName(LimitStandard standard) {
  switch (standard) {
    case LimitStandard::Us:
      return "US 47 CFR 1.1310";
    case LimitStandard::Icnirp2020:
      return "ICNIRP 2020";
    case LimitStandard::Custom:
      return "Custom";
    case LimitStandard::None:
      break;
  }
  return "None";
}

std::string_view TierName(LimitTier tier) {
  return tier == LimitTier::GeneralPublic ? "General public" : "Occupational";
}

}  // namespace tolvane
