#pragma once
// What the Field Map and the Site Plan windows have alike: the problem line above the plot,
// the reading under the pointer and the buttons below it, the pointer's reading, and the
// export of the plot as a picture file.

#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <optional>

#include "pictures/graph_file.hpp"

class QCustomPlot;
class QEvent;
class QLabel;
class QObject;
class QPushButton;
class QWidget;

namespace tolvane {

class Prompts;

// A coordinate or a figure in the windows' readings: four significant digits.
QString ShortFigure(double v);

// The labels of a map window's frame, named `prefix` + "Readout" and `prefix` + "Status".
struct MapWindowLabels {
  QLabel* readout = nullptr;
  QLabel* status = nullptr;
};
MapWindowLabels AddMapWindowLabels(QWidget* window, const QString& prefix,
                                   const QString& readoutDescription, const QString& statusName,
                                   const QString& statusDescription);
// The problem line over the plot, the reading and then the buttons under it.
void LayOutMapWindow(QWidget* window, const MapWindowLabels& labels, QCustomPlot* plot,
                     std::initializer_list<QWidget*> buttons);

// Shows readingAt(x, y) of the point under the pointer while it moves over the plot, nothing
// once it leaves; for the window's event filter.
void FollowPointer(QCustomPlot* plot, QLabel* readout, const QObject* watched, const QEvent* e,
                   const std::function<QString(double, double)>& readingAt);

// The picture type of a file by its suffix: .png, .svg or .pdf, whatever the case.
std::optional<GraphFormat> PictureFormatOf(const QString& path);

// Draws the plot into memory as the graph's pictures are (the PNG at twice the window's
// pixels, the caption under the plot), then puts it in place whole, so that a failure leaves
// a file already there as it was. Empty when written, else why not: ": " and the reason, or
// nothing where none is known.
std::optional<QString> WritePlotPicture(QCustomPlot& plot, GraphFormat format, const QString& path,
                                        const QString& title,
                                        const std::function<QString()>& caption);

// The export's save dialog, starting where the exports do, offering the command's last name
// or `proposedName`; the suffixes are the filter's, in its order.
std::optional<QString> AskExportPath(Prompts& prompts, QWidget* parent, const QString& title,
                                     const QString& filter, const QString& proposedName,
                                     const QStringList& suffixes);

}  // namespace tolvane
