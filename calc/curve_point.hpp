#pragma once

namespace tolvane {

// One sample of a curve: ground distance (m) and power density (uW/cm^2).
struct CurvePoint {
  double x = 0;
  double p = 0;
};

}  // namespace tolvane
