#pragma once
// What a number was computed for: the height or the spatial average, the limits and their
// frequency, the unit, the ground reflection and the program. Every picture, message, data
// file and report states it, so a number taken out of its context still says what it is.

#include <string>
#include <utility>
#include <vector>

#include "calc/density_units.hpp"
#include "calc/exposure_limits.hpp"

namespace tolvane {

struct EvaluationConditions {
  std::vector<double> heights;  // the curve's one height, or the heights of its mean; none: 2 m
  LimitStandard standard = LimitStandard::None;
  double frequencyMHz = kDefaultFrequencyMHz;
  bool eachOwnFrequency = false;  // a site: each antenna is judged at its own frequency
  DensityUnit unit = DensityUnit::MicrowattsPerCm2;

  bool Average() const { return heights.size() > 1; }
  // The frequency counts only for a tabled standard judging one curve.
  bool NamesFrequency() const {
    return !eachOwnFrequency && standard != LimitStandard::None &&
           standard != LimitStandard::Custom;
  }
};

// "tolvane VERSION": the program's name and version, as --version prints them.
std::string ProgramNameAndVersion();

// The ground reflection in field strength, and in power density (its square).
double GroundReflectionField();

// The conditions one by one, a short key and a UTF-8 text each, in a fixed order: evaluation,
// limits, frequency, units, ground reflection, program.
std::vector<std::pair<std::string, std::string>> ConditionItems(const EvaluationConditions& c);

// The conditions on one line: "Computed for 2 m above ground; ...; tolvane 2.10". UTF-8.
std::string ConditionsText(const EvaluationConditions& c);

// "# key: text" a line each, ended by LF, for the lines in front of a CSV header.
std::string ConditionsComments(const EvaluationConditions& c);

}  // namespace tolvane
