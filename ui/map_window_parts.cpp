/*
 * Holds the pieces that two plot windows share: their labels and layout, the reading under the
 * pointer, and the way from an export command to a picture file. For an export, AskExportPath
 * gives the path, PictureFormatOf turns its suffix into a format, and WritePlotPicture draws and
 * writes. No state is kept between the calls; the windows pass in their own plot and labels.
 * Failures of drawing and writing come back as text for the caller to show.
 */
#include "ui/map_window_parts.hpp"

#include <qcustomplot.h>

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "common/failure.hpp"
#include "files/safe_write.hpp"
#include "platform/prompts.hpp"
#include "platform/qt_text.hpp"
#include "ui/exports.hpp"

namespace tolvane {

QString ShortFigure(double v) { return QString::number(v, 'g', 4); }

MapWindowLabels AddMapWindowLabels(QWidget* window, const QString& prefix,
                                   const QString& readoutDescription, const QString& statusName,
                                   const QString& statusDescription) {
  MapWindowLabels labels;
  labels.readout = new QLabel(window);
  labels.readout->setObjectName(prefix + QStringLiteral("Readout"));
  labels.readout->setAccessibleName(QStringLiteral("Reading"));
  labels.readout->setAccessibleDescription(readoutDescription);
  labels.status = new QLabel(window);
  labels.status->setObjectName(prefix + QStringLiteral("Status"));
  labels.status->setAccessibleName(statusName);
  labels.status->setAccessibleDescription(statusDescription);
  labels.status->setWordWrap(true);
  // A hidden widget takes no room in a layout, so the plot has the whole height until there is a
  // problem to show.
  labels.status->hide();
  return labels;
}

void LayOutMapWindow(QWidget* window, const MapWindowLabels& labels, QCustomPlot* plot,
                     std::initializer_list<QWidget*> buttons) {
  auto* bottom = new QHBoxLayout;
  // The stretch gives the reading all the spare width, which keeps the buttons at the right edge.
  bottom->addWidget(labels.readout, 1);
  for (QWidget* button : buttons) bottom->addWidget(button);
  auto* layout = new QVBoxLayout(window);
  layout->addWidget(labels.status);
  layout->addWidget(plot, 1);
  layout->addLayout(bottom);
}

void FollowPointer(QCustomPlot* plot, QLabel* readout, const QObject* watched, const QEvent* e,
                   const std::function<QString(double, double)>& readingAt) {
  if (watched != plot) return;
  if (e->type() == QEvent::MouseMove) {
    // The event's position is relative to the watched widget, which the test above has made sure
    // is the plot, so it can go straight to the axes.
    const QPointF at = static_cast<const QMouseEvent*>(e)->position();
    readout->setText(
        readingAt(plot->xAxis->pixelToCoord(at.x()), plot->yAxis->pixelToCoord(at.y())));
  } else if (e->type() == QEvent::Leave) {
    readout->clear();
  }
}

std::optional<GraphFormat> PictureFormatOf(const QString& path) {
  // Only what follows the last dot counts: "map.v2.PNG" gives "png". A path without a suffix gives
  // no format.
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == QLatin1String("png")) return GraphFormat::Png;
  if (suffix == QLatin1String("svg")) return GraphFormat::Svg;
  if (suffix == QLatin1String("pdf")) return GraphFormat::Pdf;
  return std::nullopt;
}

std::optional<QString> WritePlotPicture(QCustomPlot& plot, GraphFormat format, const QString& path,
                                        const QString& title,
                                        const std::function<QString()>& caption) {
  QByteArray bytes;
  QString reason;
  try {
    // The caption is built inside the try, so that a Failure it throws is reported like one of the
    // drawing.
    bytes = GraphFileBytes(plot, format, plot.size(), title, caption());
  } catch (const Failure& failure) {
    reason = QStringLiteral(": ") + ShownReason(failure);
  }
  // No bytes is a failure even when nothing was thrown. The result is then an empty string, which
  // callers must tell apart from no value, the sign of success.
  if (bytes.isEmpty()) return reason;
  try {
    ReplaceFileAtomically(
        PathBytes(path),
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), {});
  } catch (const Failure& failure) {
    return QStringLiteral(": ") + ShownReason(failure);
  }
  return std::nullopt;
}

std::optional<QString> AskExportPath(Prompts& prompts, QWidget* parent, const QString& title,
                                     const QString& filter, const QString& proposedName,
                                     const QStringList& suffixes) {
  // The first suffix is the default one, so the list must not be empty.
  const FileDialogRequest request{title, filter, suffixes.front(),
                                  ExportFolder::Of(parent).Offer(title, proposedName)};
  SaveDialogOptions options;
  options.filterSuffixes = suffixes;
  const std::optional<FileChoice> chosen = prompts.SaveFileChoice(parent, request, options);
  if (!chosen) return std::nullopt;
  return chosen->path;
}

}  // namespace tolvane
