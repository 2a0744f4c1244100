#pragma once
#include <array>
#include <cmath>

namespace tolvane {

inline constexpr int kPatternPoints = 19;
inline constexpr double kPatternStepDegrees = 5.0;

using PatternValues = std::array<double, kPatternPoints>;

// The selected antenna type's relative fields; index i stands for a depression angle of 5*i
// degrees. All zeros until a type has been loaded.
struct PatternTable {
  PatternValues Horizontal{};
  PatternValues Vertical{};
};

// The relative field at a depression angle (degrees): the table value at multiples of 5,
// straight-line interpolation between them. The index is the whole part of angle / 5 cut
// towards zero. Throws Failure(IndexOutOfRange) when the angle needs an index outside 0..18
// (an angle above 90, at or below -5, or NaN).
double PatternAt(const PatternValues& field, double angleDegrees);

// Both fields at one angle, with the same results as two PatternAt calls.
void PatternsAt(const PatternTable& table, double angleDegrees, double& horizontal,
                double& vertical);

// Defined here so that the sweep's inner loop inlines them.
namespace pattern_detail {

[[noreturn]] void ThrowIndexOutOfRange();

// Where an angle falls in the table: index k, and whether it is exactly on 5 * k.
struct Position {
  int k;
  bool exact;
  double offset;  // angle - 5 * k
};

// False when the angle needs an index outside 0..18; the tests are written so that NaN
// fails them.
inline bool TryLocate(double angleDegrees, Position& at) {
  const double k = std::trunc(angleDegrees / kPatternStepDegrees);
  const double last = kPatternPoints - 1;
  if (angleDegrees == kPatternStepDegrees * k) {
    if (!(k >= 0 && k <= last)) return false;
    at = {static_cast<int>(k), true, 0.0};
    return true;
  }
  if (!(k >= 0 && k + 1 <= last)) return false;
  at = {static_cast<int>(k), false, angleDegrees - kPatternStepDegrees * k};
  return true;
}

inline Position Locate(double angleDegrees) {
  Position at{0, true, 0.0};
  if (!TryLocate(angleDegrees, at)) ThrowIndexOutOfRange();
  return at;
}

inline double Read(const PatternValues& field, const Position& at) {
  if (at.exact) return field[at.k];
  const double a = field[at.k];
  const double b = field[at.k + 1];
  return a + (b - a) / kPatternStepDegrees * at.offset;
}

// Both fields at a position already located.
inline void ReadPatterns(const PatternTable& table, const Position& at, double& horizontal,
                         double& vertical) {
  horizontal = Read(table.Horizontal, at);
  vertical = Read(table.Vertical, at);
}

}  // namespace pattern_detail

inline double PatternAt(const PatternValues& field, double angleDegrees) {
  return pattern_detail::Read(field, pattern_detail::Locate(angleDegrees));
}

inline void PatternsAt(const PatternTable& table, double angleDegrees, double& horizontal,
                       double& vertical) {
  pattern_detail::ReadPatterns(table, pattern_detail::Locate(angleDegrees), horizontal, vertical);
}

}  // namespace tolvane
