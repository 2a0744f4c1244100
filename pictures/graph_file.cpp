#include "pictures/graph_file.hpp"

#include <qcustomplot.h>

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <algorithm>
#include <new>

#include "calc/compliance_text.hpp"
#include "common/failure.hpp"
#include "common/messages.hpp"
#include "files/csv_writer.hpp"
#include "pictures/graph.hpp"
#include "pictures/graph_overlay.hpp"
#include "pictures/picture_fonts.hpp"
#include "pictures/png_writer.hpp"
#include "platform/look.hpp"
#include "platform/qt_text.hpp"
#include "study/conditions.hpp"

namespace tolvane {
namespace {

constexpr int kDefaultGraphWidth = 800;
constexpr int kDefaultGraphHeight = 500;
// A PNG has this many pixels for each screen pixel, so its axis numbers stay sharp.
constexpr double kPngScale = 2.0;

// The caption's strip under the graph, in screen pixels: room for two lines.
constexpr int kCaptionHeight = 30;
constexpr int kCaptionMargin = 6;

QFont CaptionFont() {
  QFont f = PictureFace();
  f.setPixelSize(11);
  return f;
}

// The caption in the strip below the graph, wrapped at the width.
void DrawCaption(QPainter& painter, QSize size, const QString& caption) {
  if (caption.isEmpty()) return;
  const QRect strip(kCaptionMargin, size.height() - kCaptionHeight,
                    size.width() - 2 * kCaptionMargin, kCaptionHeight - 2);
  painter.setFont(CaptionFont());
  painter.setPen(Qt::black);
  painter.drawText(strip, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, caption);
}

// The graph's own size: the whole, or what the caption leaves above it.
QSize PlotSize(QSize size, const QString& caption) {
  if (caption.isEmpty()) return size;
  return {size.width(), std::max(1, size.height() - kCaptionHeight)};
}

// Draws the plot with vectors and text onto a painter that has begun, the caption below.
void DrawVectors(QCPPainter& painter, QCustomPlot& plot, QSize size, const QString& caption) {
  painter.setMode(QCPPainter::pmVectorized);
  painter.setMode(QCPPainter::pmNoCaching);
  const QSize plotSize = PlotSize(size, caption);
  painter.save();
  plot.toPainter(&painter, plotSize.width(), plotSize.height());
  painter.restore();
  DrawCaption(painter, size, caption);
}

// The points under a header line, the two columns parted by separator.
std::string CurveColumns(std::span<const CurvePoint> curve, const CurveUnit& unit,
                         std::string header, char separator) {
  // The unit's own limit is there whenever the window offers a percent.
  const CsvLineFormat format(unit.unit, unit.generalPublicLimit, separator);
  std::string out = std::move(header);
  const std::size_t start = out.size();
  out.resize(start + curve.size() * format.Room());
  char* p = out.data() + start;
  for (const CurvePoint& c : curve) {
    PointResult point;
    point.x = c.x;
    point.P = c.p;
    p = format.Write(p, point);
  }
  out.resize(static_cast<std::size_t>(p - out.data()));
  return out;
}

}  // namespace

std::string CurveCsv(std::span<const CurvePoint> curve, const CurveUnit& unit) {
  return CurveColumns(curve, unit, CurveCsvHeader(unit.unit), ',');
}

QString CurveTabText(std::span<const CurvePoint> curve, const CurveUnit& unit) {
  const std::string header =
      std::string(kGraphXTitle) + '\t' + GraphYTitle(unit.unit).toStdString() + '\n';
  return QString::fromStdString(CurveColumns(curve, unit, header, '\t'));
}

GraphFormat GraphFormatFor(const QString& path, int filter) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == QLatin1String("png")) return GraphFormat::Png;
  if (suffix == QLatin1String("svg")) return GraphFormat::Svg;
  if (suffix == QLatin1String("pdf")) return GraphFormat::Pdf;
  switch (filter) {
    case 1:
      return GraphFormat::Svg;
    case 2:
      return GraphFormat::Pdf;
    default:
      return GraphFormat::Png;
  }
}

QSize GraphFileSize(const QCustomPlot& plot) {
  if (!plot.isVisible() || plot.width() < 200 || plot.height() < 150) {
    return {kDefaultGraphWidth, kDefaultGraphHeight};
  }
  return plot.size();
}

QString FieldMapCaption(const EvaluationConditions& conditions, double lowest, double highest) {
  EvaluationConditions rest = conditions;
  rest.heights.clear();
  const std::string text = ConditionsText(rest);
  // The one height of a curve gives way to the map's span; the rest reads as a curve's does.
  const std::string single = "Computed for " + ConditionItems(rest).front().second;
  const std::string span = "Computed from " + FormatSignificant(lowest) + " m to " +
                           FormatSignificant(highest) + " m above ground";
  return QString::fromStdString(text.starts_with(single) ? span + text.substr(single.size())
                                                         : text);
}

QString CreatorText() { return QString::fromStdString(ProgramNameAndVersion()); }

QByteArray GraphFileBytes(QCustomPlot& plot, GraphFormat format, QSize size, const QString& title,
                          const QString& caption) {
  const QString documentTitle = title.isEmpty() ? QString::fromUtf8(kGraphTitle) : title;
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  switch (format) {
    case GraphFormat::Png: {
      // Drawn straight into the whole picture, as the plot's own pixmap would be drawn and
      // then copied in: its background is white, and the caption strip below it too.
      const QSize plotSize = PlotSize(size, caption);
      QImage image(qRound(kPngScale * size.width()), qRound(kPngScale * size.height()),
                   QImage::Format_RGB32);
      if (!image.isNull()) {
        image.fill(Qt::white);
        QCPPainter painter(&image);
        painter.setMode(QCPPainter::pmNonCosmetic);
        painter.scale(kPngScale, kPngScale);
        // Nothing of the plot spills into the caption's strip, as nothing did past its pixmap.
        painter.setClipRect(QRect(QPoint(0, 0), plotSize));
        plot.toPainter(&painter, plotSize.width(), plotSize.height());
        painter.end();
        if (!caption.isEmpty()) {
          QPainter text(&image);
          text.scale(kPngScale, kPngScale);
          DrawCaption(text, size, caption);
        }
      }
      if (!image.isNull()) {
        image.setText(QStringLiteral("Software"), CreatorText());
        if (!caption.isEmpty()) image.setText(QStringLiteral("Description"), caption);
      }
      if (image.isNull()) throw Failure(FailureKind::OutOfMemory);
      bytes = PngBytes(image);
      if (bytes.isEmpty()) throw Failure(FailureKind::OutOfMemory);
      break;
    }
    case GraphFormat::Svg: {
      QSvgGenerator svg;
      svg.setOutputDevice(&buffer);
      svg.setSize(size);
      svg.setViewBox(QRect(QPoint(0, 0), size));
      svg.setResolution(kPictureResolution);
      svg.setTitle(documentTitle);
      svg.setDescription(caption.isEmpty() ? CreatorText()
                                           : CreatorText() + QStringLiteral(": ") + caption);
      QCPPainter painter;
      if (!painter.begin(&svg)) throw Failure(FailureKind::DeviceIoError);
      DrawVectors(painter, plot, size, caption);
      if (!painter.end()) throw Failure(FailureKind::DeviceIoError);
      break;
    }
    case GraphFormat::Pdf: {
      QPdfWriter pdf(&buffer);
      // One page the graph's size: a screen pixel is 3/4 of a point.
      pdf.setPageSize(QPageSize(QSizeF(size) * 72.0 / kPictureResolution, QPageSize::Point));
      pdf.setPageMargins(QMarginsF());
      pdf.setResolution(kPictureResolution);
      pdf.setTitle(documentTitle);
      pdf.setCreator(CreatorText());
      QCPPainter painter;
      if (!painter.begin(&pdf)) throw Failure(FailureKind::DeviceIoError);
      DrawVectors(painter, plot, size, caption);
      if (!painter.end()) throw Failure(FailureKind::DeviceIoError);
      break;
    }
  }
  return bytes;
}

}  // namespace tolvane
