#pragma once
// What a screen reader says about the graph, as a person reads it off the picture.

#include <QString>

#include "calc/compliance.hpp"

namespace tolvane {

// The maximum and where it is, and, with limits, each tier's limit, the maximum as a percent
// of it and the verdict. Densities in µW/cm², the unit the curve is computed in.
QString GraphDescription(const ComplianceSummary& summary, bool compared);

}  // namespace tolvane
