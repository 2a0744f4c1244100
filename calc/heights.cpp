/*
 * Turns a range of evaluation heights, given as text or as three numbers, into a list of heights,
 * and checks an antenna height against such a list. ParseHeightRange splits the text and passes
 * the numbers to HeightsFromRange, which validates them before it sizes or fills anything.
 * Refusals come back as an empty optional with the reason in error; error is left untouched on
 * success.
 */
#include "calc/heights.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "calc/model_rules.hpp"
#include "common/lenient_number.hpp"
#include "common/messages.hpp"
#include "common/number_format.hpp"

namespace tolvane {
namespace {

// The double that the 15-digit text of v reads as: heights stepped by a decimal step land
// on the decimal values instead of drifting in the last bits.
double AtFifteenDigits(double v) {
  char buf[40];
  // to_chars writes no terminator, so one byte is held back for the '\0' that strtod needs.
  const auto r = std::to_chars(buf, buf + sizeof buf - 1, v, std::chars_format::general, 15);
  *r.ptr = '\0';
  return std::strtod(buf, nullptr);
}

}  // namespace

std::vector<double> DefaultAverageHeights() {
  return {0.2, 0.4, 0.6, 0.8, 1.0, 1.2, 1.4, 1.6, 1.8, 2.0};
}

bool EvaluationHeightAcceptable(double metres) { return std::isfinite(metres) && metres >= 0; }

std::optional<std::vector<double>> HeightsFromRange(double from, double step, double to,
                                                    std::string& error) {
  if (!EvaluationHeightAcceptable(from) || !EvaluationHeightAcceptable(to)) {
    error = "heights must be 0 m (the ground) or above";
    return std::nullopt;
  }
  if (!(step > 0) || !std::isfinite(step)) {
    error = "the step between heights must be above 0";
    return std::nullopt;
  }
  // Equal ends pass and give a single height.
  if (to < from) {
    error = "the last height is below the first";
    return std::nullopt;
  }
  // A relative tolerance lets 0.2:0.2:2 end at 2 although 1.8 / 0.2 is a hair below 9.
  const double steps = std::floor((to - from) / step * (1 + 1e-12) + 1e-9);
  // steps counts intervals, one fewer than the heights, so 9999 is the largest accepted. The
  // negated test also stops an infinite quotient from a tiny step before the casts below.
  if (!(steps < static_cast<double>(kMostHeights))) {
    error = "more than " + std::to_string(kMostHeights) + " heights";
    return std::nullopt;
  }
  std::vector<double> heights;
  heights.reserve(static_cast<std::size_t>(steps) + 1);
  for (int k = 0; k <= static_cast<int>(steps); ++k) {
    // Multiplying by k keeps rounding errors from adding up: 0.2 + 0.2 * 2 is 0.6000000000000001
    // and becomes 0.6. The min keeps the tolerance or the rounding from passing the end.
    heights.push_back(std::min(AtFifteenDigits(from + step * k), to));
  }
  return heights;
}

std::optional<std::vector<double>> ParseHeightRange(std::string_view text, std::string& error) {
  const std::size_t a = text.find(':');
  const std::size_t b = a == std::string_view::npos ? a : text.find(':', a + 1);
  // Exactly two colons are required; "0.2:0.2:2" has them at 3 and 7.
  const bool threeParts =
      b != std::string_view::npos && text.find(':', b + 1) == std::string_view::npos;
  const auto from = threeParts ? ParseExactNumber(text.substr(0, a)) : std::nullopt;
  const auto step = threeParts ? ParseExactNumber(text.substr(a + 1, b - a - 1)) : std::nullopt;
  const auto to = threeParts ? ParseExactNumber(text.substr(b + 1)) : std::nullopt;
  if (!from || !step || !to) {
    error = "heights are given as FROM:STEP:TO in metres, not \"" + std::string(text) + "\"";
    return std::nullopt;
  }
  auto heights = HeightsFromRange(*from, *step, *to, error);
  if (!heights) error = "\"" + std::string(text) + "\": " + error;
  return heights;
}

bool HeightAcceptableForAll(double antennaHeight, std::span<const double> heights) {
  // An empty list passes; an antenna level with one of the heights does not.
  return std::all_of(heights.begin(), heights.end(),
                     [&](double h) { return HeightAcceptable(antennaHeight, h); });
}

std::string HeightErrorTextFor(double highestEvaluationHeight) {
  // The exact comparison works because 2 has an exact double.
  if (highestEvaluationHeight == 2.0) return kHeightErrorText;
  return "The antenna radiation center height above ground level must be greater than the "
         "evaluation height of " +
         FormatGeneral(highestEvaluationHeight) + " meters.";
}

}  // namespace tolvane
