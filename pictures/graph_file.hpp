#pragma once
// The graph and the curve as files: the picture (PNG, SVG or PDF) and the curve as CSV or as
// text for the clipboard. The window's exports and the picture helper write the same bytes.

#include <QByteArray>
#include <QSize>
#include <QString>
#include <optional>
#include <span>
#include <string>

#include "calc/curve_point.hpp"
#include "calc/density_units.hpp"

class QCustomPlot;

namespace tolvane {

struct EvaluationConditions;

// The unit a curve leaves the window in, and the limit a percent needs.
struct CurveUnit {
  DensityUnit unit = DensityUnit::MicrowattsPerCm2;
  std::optional<double> generalPublicLimit;
};

// The batch tool's CSV: its header line, distances in m, densities in the unit, LF line ends,
// numbers in the program's general format (a '.' decimal point under every language).
std::string CurveCsv(std::span<const CurvePoint> curve, const CurveUnit& unit = {});

// Two tab-separated columns under the graph's axis titles, as a spreadsheet pastes them.
QString CurveTabText(std::span<const CurvePoint> curve, const CurveUnit& unit = {});

enum class GraphFormat { Png, Svg, Pdf };

// The graph's file dialog entries, in this order: PNG, SVG, PDF.
inline constexpr const char* kGraphFileFilter =
    "PNG Image, (*.png)|*.png|SVG Drawing, (*.svg)|*.svg|PDF Document, (*.pdf)|*.pdf";
inline constexpr const char* kCsvFileFilter =
    "Comma-Separated Values, (*.csv)|*.csv|All Files, (*.*)|*.*";
inline constexpr const char* kReportFileFilter = "PDF Document, (*.pdf)|*.pdf";

// The format a graph file is written in: the one its name's extension names, else the chosen
// filter entry's.
GraphFormat GraphFormatFor(const QString& path, int filter);

// The graph drawn at size (in screen pixels): a PNG at twice that many pixels, or an SVG or a
// one-page PDF of vectors and text, titled `title` (the graph's own title when empty). A
// caption, when given, is a line of text under the graph within the same size, so the picture
// says what it shows out of its context. Throws Failure when it cannot be drawn.
QByteArray GraphFileBytes(QCustomPlot& plot, GraphFormat format, QSize size,
                          const QString& title = {}, const QString& caption = {});

// The line under a field map's picture: the conditions (their heights aside), computed from
// `lowest` to `highest` above ground, the heights the map spans.
QString FieldMapCaption(const EvaluationConditions& conditions, double lowest, double highest);

// The program's name and version as a file's Creator: "tolvane 2.10".
QString CreatorText();

// The size a graph file is drawn at: the graph's on screen, or a readable default when it is
// hidden or too small.
QSize GraphFileSize(const QCustomPlot& plot);

}  // namespace tolvane
