#pragma once
// The rules of the model's inputs, as pure functions of the fields' texts.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

inline constexpr std::int16_t kInitialSamplePoints = 500;
inline constexpr const char* kInitialSamplePointsCaption = "&Number of sample points [500]";

// Leaving Distance, Horizontal ERP, Vertical ERP or Antenna Height: the number the text reads.
std::string NormaliseNumberText(std::string_view text);
// Leaving Number of Elements: the whole-number part (cut towards zero) of what the text reads.
std::string NormaliseElementsText(std::string_view text);
// True when the Number of Elements text reads exactly 1: the spacing is then forced to "1".
bool IsSingleElement(std::string_view elementsText);

// Result of leaving one of the two array fields: the new texts of both fields.
struct ArrayTexts {
  std::string elements;
  std::string spacing;
};
ArrayTexts LeaveElementsField(std::string_view elements, std::string_view spacing);
ArrayTexts LeaveSpacingField(std::string_view elements, std::string_view spacing);

// Rounds half to even into the 16-bit sample-point count; nothing when it does not fit.
std::optional<std::int16_t> RoundToSamplePoints(double value);
// Half-to-even rounding into a 16-bit value, as the model reader needs it (position, flags).
std::optional<std::int16_t> RoundToInt16(double value);

// "&Number of Sample Points [" + N + "]".
std::string SamplePointsCaption(std::int16_t n);

// The height check's predicate: a height must be greater than the evaluation height (2 m in
// the window).
bool HeightAcceptable(double heightMetres, double evaluationHeight = 2.0);

}  // namespace tolvane
