#pragma once
// Heights above the ground at which the field is evaluated: one height, or a set of them to
// average over (a standing person spans 0 to 2 m), with their checks and messages.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

// The most heights a range may hold: a map of this many rows is already far finer than the
// pattern's 5-degree steps.
inline constexpr std::size_t kMostHeights = 10000;

// 0.2 m to 2.0 m in 0.2 m steps: the ten heights of the spatial average.
std::vector<double> DefaultAverageHeights();

// An evaluation height must be a finite number of metres, 0 (the ground) or above.
bool EvaluationHeightAcceptable(double metres);

// from, from + step, ... up to and including to, each taken at 15 significant digits as it
// would be written, so 0.2:0.2:2 gives exactly 0.6 and 2. The reason in `error` and nothing
// when the range is empty, backwards, has a step that is not above 0, holds a height the
// check above refuses, or has more than kMostHeights heights.
std::optional<std::vector<double>> HeightsFromRange(double from, double step, double to,
                                                    std::string& error);

// "A:STEP:B", each part one whole number.
std::optional<std::vector<double>> ParseHeightRange(std::string_view text, std::string& error);

// The antenna must be above every height the field is evaluated at.
bool HeightAcceptableForAll(double antennaHeight, std::span<const double> heights);

// The height message's text when the antenna is not above the highest evaluation height:
// the window's own text at 2 m, the height named otherwise.
std::string HeightErrorTextFor(double highestEvaluationHeight);

}  // namespace tolvane
