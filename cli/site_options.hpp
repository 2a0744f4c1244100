#pragma once
// The batch tool's options for other evaluation heights, the spatial average, sites and the
// field map.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "cli/compliance_options.hpp"

namespace tolvane {

struct StudyOptions {
  std::optional<double> height;                     // --height
  bool average = false;                             // --average
  std::optional<std::vector<double>> heights;       // --heights
  std::optional<std::string> site;                  // --site
  std::optional<std::string> map;                   // --map, a CSV file or a picture
  std::optional<std::vector<double>> mapHeights;    // --map-heights
  std::optional<std::string> plan;                  // --plan, the plan's CSV
  std::optional<std::array<double, 4>> planExtent;  // --plan-extent X0:X1:Y0:Y1, m
  std::optional<double> planStep;                   // --plan-step, m

  // The heights the curve is evaluated at: one, or the set it is averaged over.
  std::vector<double> CurveHeights() const;
  std::vector<double> MapHeights() const;
  // Anything beyond one model at 2 m.
  bool Studies() const { return height || average || site || map || plan; }
};

// The rows of a map when --map-heights is not given: 0 m to 2 m in 0.1 m steps.
std::vector<double> DefaultMapHeights();

extern const char* const kStudyUsage;

// The most values the curve's heights (times the antennas) or the map may hold: 16 Mi
// doubles, 128 MiB, so that a typo in a range cannot take all of the machine's memory.
inline constexpr std::size_t kMostStudyValues = std::size_t{1} << 24;

// Empty when the curve and the map of `antennas` antennas on `points` points fit, else the
// reason.
std::string StudySizeProblem(const StudyOptions& options, std::size_t antennas, std::size_t points);

// The options above, for the tool's option table.
extern const ComplianceOptionName kStudyOptionNames[9];

// As ApplyComplianceOption, for the options above.
OptionTaken ApplyStudyOption(std::string_view name, std::optional<std::string_view> value,
                             StudyOptions& options, std::string& error);

// Empty when the options fit together (and with a MODEL argument or not), else the reason.
std::string StudyOptionsConflict(const StudyOptions& options, bool haveModel);

}  // namespace tolvane
