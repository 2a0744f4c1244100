#include "ui/field_map_window.hpp"

#include <qcustomplot.h>

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSvgGenerator>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "common/failure.hpp"
#include "common/messages.hpp"
#include "common/number_format.hpp"
#include "platform/look.hpp"
#include "platform/prompts.hpp"
#include "ui/qt_text.hpp"

namespace tolvane {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
const QString kTitle = QStringLiteral("Field Map");
const QString kExportFilter = QStringLiteral(
    "PNG Picture, (*.png)|*.png|SVG Drawing, (*.svg)|*.svg|PDF Document, (*.pdf)|*.pdf");

QString Short(double v) { return QString::number(v, 'g', 4); }

// The point where the cell edge from (xa, ha) = a to (xb, hb) = b crosses the level.
struct Crossing {
  double x, h;
};
Crossing Between(double xa, double ha, double a, double xb, double hb, double b, double level) {
  const double t = (level - a) / (b - a);
  return {xa + t * (xb - xa), ha + t * (hb - ha)};
}

}  // namespace

std::vector<double> FieldMapHeights(double lowestAntenna) {
  std::vector<double> heights;
  if (!(lowestAntenna > 0) || !std::isfinite(lowestAntenna)) return heights;
  heights.reserve(kFieldMapRows);
  // Evenly from the ground, the last row one step below the antenna, where the field is
  // still finite.
  for (int k = 0; k < kFieldMapRows; ++k) heights.push_back(lowestAntenna * k / kFieldMapRows);
  return heights;
}

std::vector<ContourSegment> Contour(const FieldMap& map, double level) {
  std::vector<ContourSegment> out;
  const std::size_t cols = map.x.size();
  const std::size_t rows = map.heights.size();
  if (cols < 2 || rows < 2) return out;
  for (std::size_t r = 0; r + 1 < rows; ++r) {
    const double h0 = map.heights[r];
    const double h1 = map.heights[r + 1];
    for (std::size_t c = 0; c + 1 < cols; ++c) {
      const double x0 = map.x[c];
      const double x1 = map.x[c + 1];
      const double v00 = map.At(r, c), v10 = map.At(r, c + 1);
      const double v01 = map.At(r + 1, c), v11 = map.At(r + 1, c + 1);
      const bool a00 = v00 >= level, a10 = v10 >= level, a01 = v01 >= level, a11 = v11 >= level;
      if (a00 == a10 && a00 == a01 && a00 == a11) continue;
      // The edges in order: bottom, right, top, left.
      Crossing at[4];
      bool crossed[4] = {a00 != a10, a10 != a11, a01 != a11, a00 != a01};
      if (crossed[0]) at[0] = Between(x0, h0, v00, x1, h0, v10, level);
      if (crossed[1]) at[1] = Between(x1, h0, v10, x1, h1, v11, level);
      if (crossed[2]) at[2] = Between(x0, h1, v01, x1, h1, v11, level);
      if (crossed[3]) at[3] = Between(x0, h0, v00, x0, h1, v01, level);
      auto segment = [&](int i, int j) { out.push_back({at[i].x, at[i].h, at[j].x, at[j].h}); };
      if (crossed[0] && crossed[1] && crossed[2] && crossed[3]) {
        // A saddle: the cell's mean decides which pair of corners the lines cut off.
        const bool centre = (v00 + v10 + v01 + v11) / 4 >= level;
        if (centre == a00) {
          segment(0, 1);
          segment(2, 3);
        } else {
          segment(0, 3);
          segment(1, 2);
        }
        continue;
      }
      int first = -1;
      for (int e = 0; e < 4; ++e) {
        if (!crossed[e]) continue;
        if (first < 0) {
          first = e;
        } else {
          segment(first, e);
        }
      }
    }
  }
  return out;
}

FieldMapWindow::FieldMapWindow(Prompts& prompts, std::function<FieldMapSource()> source,
                               QWidget* parent)
    : QWidget(parent, Qt::Window), prompts_(prompts), source_(std::move(source)) {
  setObjectName(QStringLiteral("FieldMap"));
  setWindowTitle(kTitle);
  setAttribute(Qt::WA_DeleteOnClose, false);

  plot_ = new QCustomPlot(this);
  plot_->setObjectName(QStringLiteral("FieldMapPlot"));
  plot_->setMinimumSize(480, 320);
  plot_->xAxis->setLabel(QStringLiteral("Distance (m)"));
  plot_->yAxis->setLabel(QStringLiteral("Height above Ground (m)"));
  plot_->plotLayout()->insertRow(0);
  plot_->plotLayout()->addElement(
      0, 0,
      new QCPTextElement(plot_, QStringLiteral("Power Density over Distance and Height"),
                         QFont(plot_->font().family(), 10, QFont::Bold)));

  colorMap_ = new QCPColorMap(plot_->xAxis, plot_->yAxis);
  colorMap_->setObjectName(QStringLiteral("FieldMapColors"));
  colorMap_->setInterpolate(false);
  colorScale_ = new QCPColorScale(plot_);
  colorScale_->setObjectName(QStringLiteral("FieldMapScale"));
  plot_->plotLayout()->addElement(1, 1, colorScale_);
  colorScale_->setType(QCPAxis::atRight);
  colorScale_->setDataScaleType(QCPAxis::stLogarithmic);
  colorScale_->axis()->setTicker(QSharedPointer<QCPAxisTickerLog>(new QCPAxisTickerLog));
  colorScale_->axis()->setNumberFormat(QStringLiteral("eb"));
  colorScale_->axis()->setNumberPrecision(0);
  colorScale_->setLabel(QStringLiteral("Power Density (\u00B5W/cm\u00B2)"));
  colorMap_->setColorScale(colorScale_);
  QCPColorGradient gradient(QCPColorGradient::gpJet);
  gradient.setNanHandling(QCPColorGradient::nhTransparent);
  colorMap_->setGradient(gradient);
  // The scale keeps to the plot's height.
  auto* margins = new QCPMarginGroup(plot_);
  plot_->axisRect()->setMarginGroup(QCP::msBottom | QCP::msTop, margins);
  colorScale_->setMarginGroup(QCP::msBottom | QCP::msTop, margins);

  const char* names[] = {"GeneralPublicContour", "OccupationalContour"};
  const QPen pens[] = {QPen(Qt::white, 2), QPen(Qt::black, 2)};
  for (int t = 0; t < 2; ++t) {
    contours_[t] = new QCPCurve(plot_->xAxis, plot_->yAxis);
    contours_[t]->setObjectName(QString::fromLatin1(names[t]));
    contours_[t]->setPen(pens[t]);
    contours_[t]->setVisible(false);
  }
  plot_->legend->setBrush(QColor(255, 255, 255, 220));
  plot_->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignRight);
  plot_->setMouseTracking(true);
  plot_->installEventFilter(this);

  readout_ = new QLabel(this);
  readout_->setObjectName(QStringLiteral("FieldMapReadout"));
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("FieldMapStatus"));
  status_->setWordWrap(true);
  status_->hide();
  export_ = new QPushButton(QStringLiteral("&Export..."), this);
  export_->setObjectName(QStringLiteral("FieldMapExport"));
  connect(export_, &QPushButton::clicked, this, &FieldMapWindow::CmdExport);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(readout_, 1);
  bottom->addWidget(export_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(status_);
  layout->addWidget(plot_, 1);
  layout->addLayout(bottom);
  resize(760, 480);
}

void FieldMapWindow::ShowProblem(const QString& text) {
  map_ = {};
  colorMap_->data()->clear();
  for (QCPCurve* c : contours_) {
    c->data()->clear();
    c->setVisible(false);
    c->removeFromLegend();
  }
  plot_->legend->setVisible(false);
  status_->setText(text);
  status_->show();
  readout_->clear();
  export_->setEnabled(false);
  plot_->replot();
}

void FieldMapWindow::Recompute() {
  const WaitCursor hourglass;
  FieldMapSource source = source_();
  if (source.antennas.empty()) {
    ShowProblem(source.problem);
    return;
  }
  double lowest = source.antennas.front().inputs.H;
  for (const SiteAntenna& a : source.antennas) lowest = std::min(lowest, a.inputs.H);
  const std::vector<double> heights = FieldMapHeights(lowest);
  if (heights.empty()) {
    ShowProblem(QStringLiteral("A field map needs every antenna above the ground."));
    return;
  }
  const SweepInputs& axis = source.antennas.front().inputs;
  if (!(axis.D > 0) || axis.N < 1) {
    ShowProblem(QStringLiteral("A field map needs a distance above 0 m and sample points."));
    return;
  }
  ShareDistanceAxis(source.antennas, axis.D,
                    static_cast<std::int16_t>(std::min<int>(axis.N, kFieldMapMostColumns)));
  try {
    try {
      map_ = ComputeFieldMap(source.antennas, heights);
    } catch (const std::bad_alloc&) {
      throw Failure(FailureKind::OutOfMemory);
    }
  } catch (const Failure& failure) {
    ShowProblem(QString::fromUtf8(GeneralErrorText(failure)));
    return;
  }

  const int cols = static_cast<int>(map_.x.size());
  const int rows = static_cast<int>(map_.heights.size());
  auto* data = new QCPColorMapData(cols, rows, QCPRange(map_.x.front(), map_.x.back()),
                                   QCPRange(map_.heights.front(), map_.heights.back()));
  double lowestValue = std::numeric_limits<double>::infinity();
  double highestValue = 0;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const double v = map_.At(static_cast<std::size_t>(r), static_cast<std::size_t>(c));
      // The logarithmic scale has no place for nothing.
      data->setCell(c, r, v > 0 ? v : kNaN);
      if (v > 0) {
        lowestValue = std::min(lowestValue, v);
        highestValue = std::max(highestValue, v);
      }
    }
  }
  colorMap_->setData(data);
  if (!(highestValue > 0)) {
    ShowProblem(QStringLiteral("The power density is 0 everywhere on the map."));
    return;
  }
  // Six decades are enough to see the beam; lower values take the scale's lowest colour.
  lowestValue = std::max(lowestValue, highestValue * 1e-6);
  if (lowestValue == highestValue) lowestValue = highestValue / 10;
  colorMap_->setDataRange(QCPRange(lowestValue, highestValue));
  plot_->xAxis->setRange(map_.x.front(), map_.x.back());
  plot_->yAxis->setRange(0, lowest);
  DrawContours(source.limits);
  status_->hide();
  export_->setEnabled(true);
  plot_->replot();
}

void FieldMapWindow::DrawContours(const LimitPair& limits) {
  const LimitTier tiers[] = {LimitTier::GeneralPublic, LimitTier::Occupational};
  const QString names[] = {QStringLiteral("General public limit"),
                           QStringLiteral("Occupational limit")};
  bool any = false;
  for (int t = 0; t < 2; ++t) {
    QCPCurve* curve = contours_[t];
    curve->data()->clear();
    curve->removeFromLegend();
    const std::optional<double>& level = limits[tiers[t]];
    curve->setVisible(level.has_value());
    if (!level) continue;
    // Each stretch ends in a gap, so the pieces are drawn apart.
    QVector<double> keys, values;
    for (const ContourSegment& s : Contour(map_, *level)) {
      keys << s.x1 << s.x2 << kNaN;
      values << s.h1 << s.h2 << kNaN;
    }
    curve->setData(keys, values);
    curve->setName(names[t] + QStringLiteral(" ") + QString::fromStdString(FormatGeneral(*level)) +
                   QStringLiteral(" \u00B5W/cm\u00B2"));
    curve->addToLegend();
    any = true;
  }
  plot_->legend->setVisible(any);
}

QString FieldMapWindow::ReadoutAt(double x, double h) const {
  if (map_.x.size() < 2 || map_.heights.size() < 2) return {};
  const double x0 = map_.x.front(), x1 = map_.x.back();
  const double h0 = map_.heights.front(), h1 = map_.heights.back();
  const double dx = (x1 - x0) / static_cast<double>(map_.x.size() - 1);
  const double dh = (h1 - h0) / static_cast<double>(map_.heights.size() - 1);
  const double c = std::round((x - x0) / dx);
  const double r = std::round((h - h0) / dh);
  if (!(c >= 0 && c < static_cast<double>(map_.x.size()) && r >= 0 &&
        r < static_cast<double>(map_.heights.size()))) {
    return {};
  }
  const auto col = static_cast<std::size_t>(c);
  const auto row = static_cast<std::size_t>(r);
  return QStringLiteral("x = %1 m   h = %2 m   S = %3 \u00B5W/cm\u00B2")
      .arg(Short(map_.x[col]), Short(map_.heights[row]), Short(map_.At(row, col)));
}

bool FieldMapWindow::eventFilter(QObject* watched, QEvent* e) {
  if (watched == plot_ && e->type() == QEvent::MouseMove) {
    const QPointF at = static_cast<QMouseEvent*>(e)->position();
    readout_->setText(
        ReadoutAt(plot_->xAxis->pixelToCoord(at.x()), plot_->yAxis->pixelToCoord(at.y())));
  } else if (watched == plot_ && e->type() == QEvent::Leave) {
    readout_->clear();
  }
  return QWidget::eventFilter(watched, e);
}

bool FieldMapWindow::ExportTo(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  const int w = plot_->width();
  const int h = plot_->height();
  bool ok = false;
  if (suffix == QLatin1String("png")) {
    ok = plot_->savePng(path, w, h);
  } else if (suffix == QLatin1String("pdf")) {
    ok = plot_->savePdf(path, w, h);
  } else if (suffix == QLatin1String("svg")) {
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(QSize(w, h));
    svg.setViewBox(QRect(0, 0, w, h));
    svg.setTitle(kTitle);
    QCPPainter painter;
    if (painter.begin(&svg)) {
      plot_->toPainter(&painter, w, h);
      ok = painter.end() && QFileInfo(path).size() > 0;
    }
  } else {
    prompts_.Message(
        this, kTitle,
        QStringLiteral("A field map is exported as a .png, .svg or .pdf file, not as ") + path +
            QStringLiteral("."),
        MessageIcon::None);
    return false;
  }
  if (!ok) {
    prompts_.Message(
        this, kTitle,
        QStringLiteral("The field map could not be written to ") + path + QStringLiteral("."),
        MessageIcon::None);
  }
  return ok;
}

void FieldMapWindow::CmdExport() {
  const FileDialogRequest request{
      QStringLiteral("Export Field Map"), kExportFilter, QStringLiteral("png"), {}};
  const std::optional<QString> chosen = prompts_.SaveFileName(this, request);
  if (chosen) ExportTo(*chosen);
}

}  // namespace tolvane
