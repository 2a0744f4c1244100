#pragma once
// The legend of a graph drawn with its parts (a site's antennas): the sum, the first parts and
// then one line "and N more". A legend item is laid out again on every change, so a legend of
// thousands would take minutes to build and to empty.

#include <QString>
#include <cstddef>
#include <span>

class QCPGraph;
class QCPLegend;

namespace tolvane {

// The parts a legend names one by one.
inline constexpr std::size_t kLegendParts = 8;

// "and 12 more".
QString MorePartsText(std::size_t more);

// Empties the legend and fills it with the sum and the parts as above.
void FillPartLegend(QCPLegend& legend, QCPGraph& sum, std::span<QCPGraph* const> parts);

// The text of the legend's "and N more" line; empty when it has none.
QString MorePartsShown(const QCPLegend& legend);

}  // namespace tolvane
