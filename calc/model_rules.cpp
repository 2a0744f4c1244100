/*
 * Applies the input rules by reading a field's text as a number and writing the result back as
 * text, and narrows doubles to 16-bit counts. Nothing is stored between calls.
 */
#include "calc/model_rules.hpp"

#include <cmath>
#include <string>

#include "common/lenient_number.hpp"
#include "common/number_format.hpp"

namespace tolvane {

std::string NormaliseNumberText(std::string_view text) {
  return FormatGeneral(ParseLenientNumber(text));
}

std::string NormaliseElementsText(std::string_view text) {
  // FormatGeneral writes -0 as "0", so "-0.5" becomes "0".
  return FormatGeneral(std::trunc(ParseLenientNumber(text)));
}

bool IsSingleElement(std::string_view elementsText) {
  return ParseLenientNumber(elementsText) == 1.0;
}

ArrayTexts LeaveElementsField(std::string_view elements, std::string_view spacing) {
  ArrayTexts out{NormaliseElementsText(elements), std::string(spacing)};
  // Tests the truncated text, not the typed one: "1.9" has become "1" and so forces the spacing
  // too.
  if (IsSingleElement(out.elements)) out.spacing = "1";
  return out;
}

ArrayTexts LeaveSpacingField(std::string_view elements, std::string_view spacing) {
  // The single-element rule comes first, then the spacing is normalised like any number.
  std::string_view s = IsSingleElement(elements) ? std::string_view("1") : spacing;
  // The elements text goes back as it came, not normalised.
  return ArrayTexts{std::string(elements), NormaliseNumberText(s)};
}

std::optional<std::int16_t> RoundToInt16(double value) {
  // NaN would pass both range comparisons below and reach the cast.
  if (std::isnan(value)) return std::nullopt;
  double r = std::nearbyint(value);  // half to even under the default rounding mode
  // The range is checked after rounding: 32767.4 fits as 32767, but 32767.5 rounds to 32768 and is
  // refused.
  if (r < -32768.0 || r > 32767.0) return std::nullopt;
  return static_cast<std::int16_t>(r);
}

std::optional<std::int16_t> RoundToSamplePoints(double value) { return RoundToInt16(value); }

std::string SamplePointsCaption(std::int16_t n) {
  return "&Number of Sample Points [" + std::to_string(n) + "]";
}

bool HeightAcceptable(double heightMetres, double evaluationHeight) {
  // Strictly greater, so equal heights and NaN fail.
  return heightMetres > evaluationHeight;
}

}  // namespace tolvane
