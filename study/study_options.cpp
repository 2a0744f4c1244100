/*
 * Settles the heights a study works on, filling in defaults where none were given, and checks the
 * resulting number of values against a fixed ceiling. StudySizeProblem counts with the same height
 * functions that callers use, so its answer covers the defaults too.
 */
#include "study/study_options.hpp"

#include "calc/heights.hpp"
#include "calc/sweep.hpp"

namespace tolvane {

std::vector<double> StudyOptions::CurveHeights() const {
  if (average) return heights.value_or(DefaultAverageHeights());
  return {height.value_or(kDefaultEvaluationHeight)};
}

std::vector<double> DefaultMapHeights() {
  std::string unused;
  // Dereferenced without a check, which holds because the range is constant and valid.
  return *HeightsFromRange(0, 0.1, 2, unused);
}

std::vector<double> StudyOptions::MapHeights() const {
  return mapHeights.value_or(DefaultMapHeights());
}

std::string StudySizeProblem(const StudyOptions& options, std::size_t antennas,
                             std::size_t points) {
  // Divides instead of multiplying rows by points, which could overflow. points must not be 0.
  // With 1000 points 16777216 / 1000 gives 16777, so 16778 rows are too many.
  const auto tooMany = [&](std::size_t rows) { return rows > kMostStudyValues / points; };
  const std::size_t heights = options.CurveHeights().size();
  if (tooMany(heights * antennas)) {
    return std::to_string(heights) + " heights x " + std::to_string(antennas) + " antennas x " +
           std::to_string(points) + " points are more than " + std::to_string(kMostStudyValues) +
           " values: use fewer heights or points";
  }
  if (options.map && tooMany(options.MapHeights().size())) {
    return "a map of " + std::to_string(options.MapHeights().size()) + " heights x " +
           std::to_string(points) + " points is more than " + std::to_string(kMostStudyValues) +
           " values: use fewer --map-heights or points";
  }
  return {};
}

}  // namespace tolvane
