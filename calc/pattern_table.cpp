#include "calc/pattern_table.hpp"

#include <cmath>

#include "common/failure.hpp"

namespace tolvane {

double PatternAt(const PatternValues& field, double angleDegrees) {
  const double k = std::trunc(angleDegrees / kPatternStepDegrees);
  const double last = kPatternPoints - 1;
  // Written so that NaN fails every test and throws.
  if (angleDegrees == kPatternStepDegrees * k) {
    if (!(k >= 0 && k <= last)) throw Failure(FailureKind::IndexOutOfRange);
    return field[static_cast<int>(k)];
  }
  if (!(k >= 0 && k + 1 <= last)) throw Failure(FailureKind::IndexOutOfRange);
  const int i = static_cast<int>(k);
  const double a = field[i];
  const double b = field[i + 1];
  return a + (b - a) / kPatternStepDegrees * (angleDegrees - kPatternStepDegrees * k);
}

}  // namespace tolvane
