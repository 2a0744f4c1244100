#pragma once
// What a study asks beyond its model or site: the heights the curve is taken at (one, or a set
// averaged over), the site, the field map and its heights, the plan and its grid.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tolvane {

struct StudyOptions {
  std::optional<double> height;                     // one height, m (2 when not given)
  bool average = false;                             // the mean over a set of heights
  std::optional<std::vector<double>> heights;       // that set, when not the default one
  std::optional<std::string> site;                  // the site file
  std::optional<std::string> map;                   // the map's file, a CSV or a picture
  std::optional<std::vector<double>> mapHeights;    // the map's rows
  std::optional<std::string> plan;                  // the plan's CSV
  std::optional<std::array<double, 4>> planExtent;  // X0, X1, Y0, Y1, m
  std::optional<double> planStep;                   // m

  // The heights the curve is evaluated at: one, or the set it is averaged over.
  std::vector<double> CurveHeights() const;
  std::vector<double> MapHeights() const;
  // Anything beyond one model at 2 m.
  bool Studies() const { return height || average || site || map || plan; }
};

// The rows of a map when no heights are given: 0 m to 2 m in 0.1 m steps.
std::vector<double> DefaultMapHeights();

// The most values the curve's heights (times the antennas) or the map may hold: 16 Mi
// doubles, 128 MiB, so that a typo in a range cannot take all of the machine's memory.
inline constexpr std::size_t kMostStudyValues = std::size_t{1} << 24;

// Empty when the curve and the map of `antennas` antennas on `points` points fit, else the
// reason.
std::string StudySizeProblem(const StudyOptions& options, std::size_t antennas, std::size_t points);

}  // namespace tolvane
