#pragma once
#include <array>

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

}  // namespace tolvane
