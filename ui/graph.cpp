#include "ui/graph.hpp"

#include <qcustomplot.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLocale>
#include <QMimeData>
#include <QPrinter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

#include "common/failure.hpp"
#include "common/messages.hpp"

namespace tolvane {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The picture's size when the graph is not on screen (or too small to read).
constexpr int kPictureWidth = 800;
constexpr int kPictureHeight = 500;

QFont TitleFont() {
  QFont f(QStringLiteral("Arial"));
  f.setPointSizeF(11);
  f.setBold(true);
  return f;
}

QFont AxisFont(bool bold) {
  QFont f(QStringLiteral("Arial"));
  f.setPointSizeF(9);
  f.setBold(bold);
  return f;
}

// Segments stroked per path. An antialiased wide pen's path is rasterised as a whole, at a
// cost that grows faster than its length; short runs are far cheaper and look the same but
// for a few pixels where two runs meet.
constexpr int kChunkSegments = 32;

bool IsGap(const QPointF& p) { return std::isnan(p.x()) || std::isnan(p.y()) || std::isinf(p.y()); }

// The series' line stroked in short runs on screen and in pictures. Gaps (a point the
// logarithmic axis cannot show) still break it; print output keeps the one path per stretch.
class ChunkedLineGraph : public QCPGraph {
 public:
  ChunkedLineGraph(QCPAxis* keyAxis, QCPAxis* valueAxis) : QCPGraph(keyAxis, valueAxis) {}

 protected:
  void drawLinePlot(QCPPainter* painter, const QVector<QPointF>& lines) const override {
    if (painter->modes().testFlag(QCPPainter::pmVectorized)) {
      QCPGraph::drawLinePlot(painter, lines);
      return;
    }
    if (painter->pen().style() == Qt::NoPen || painter->pen().color().alpha() == 0) return;
    applyDefaultAntialiasingHint(painter);
    if (qFuzzyCompare(painter->pen().widthF(), 1.0)) {
      // As QCustomPlot does: a 1 px pen on screen is drawn cosmetic, which looks the same.
      QPen cosmetic = painter->pen();
      cosmetic.setWidth(0);
      painter->setPen(cosmetic);
    }
    const QPointF* points = lines.constData();
    const int count = static_cast<int>(lines.size());
    int start = 0;
    for (int i = 0; i <= count; ++i) {
      if (i < count && !IsGap(points[i])) continue;
      StrokeStretch(painter, points + start, i - start);
      start = i + 1;
    }
  }

 private:
  // One unbroken stretch; consecutive runs share their end point.
  static void StrokeStretch(QCPPainter* painter, const QPointF* points, int count) {
    if (count < 2) {
      if (count == 1) painter->drawPolyline(points, 1);
      return;
    }
    for (int first = 0; first < count - 1; first += kChunkSegments) {
      painter->drawPolyline(points + first, std::min(kChunkSegments, count - 1 - first) + 1);
    }
  }
};

struct Range {
  double lower = 0;
  double upper = 0;
  bool any = false;
  void Add(double v) {
    if (!any) {
      lower = upper = v;
      any = true;
    } else {
      lower = std::min(lower, v);
      upper = std::max(upper, v);
    }
  }
};

}  // namespace

Graph::Graph(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Graph"));
  setFocusPolicy(Qt::NoFocus);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  plot_ = new QCustomPlot(this);
  plot_->setFocusPolicy(Qt::NoFocus);
  // The axis numbers take the decimal point of the program's other numbers, whatever the
  // user's language.
  plot_->setLocale(QLocale::c());
  layout->addWidget(plot_);

  // The program's title as the graph's own caption; nothing on screen shows it.
  setWindowTitle(QString::fromUtf8(kProgramTitle));
  plot_->setBackground(Qt::white);
  plot_->plotLayout()->insertRow(0);
  auto* title = new QCPTextElement(plot_, QString::fromUtf8(kGraphTitle), TitleFont());
  plot_->plotLayout()->addElement(0, 0, title);
  plot_->xAxis->setLabel(QString::fromUtf8(kGraphXTitle));
  plot_->yAxis->setLabel(QString::fromUtf8(kGraphYTitle));
  for (QCPAxis* axis : {plot_->xAxis, plot_->yAxis}) {
    axis->setLabelFont(AxisFont(true));
    axis->setTickLabelFont(AxisFont(false));
    axis->grid()->setSubGridVisible(false);
  }
  // A frame round the plot area, as on paper.
  plot_->xAxis2->setVisible(true);
  plot_->yAxis2->setVisible(true);
  plot_->xAxis2->setTickLabels(false);
  plot_->yAxis2->setTickLabels(false);
  connect(plot_->xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), plot_->xAxis2,
          qOverload<const QCPRange&>(&QCPAxis::setRange));
  connect(plot_->yAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), plot_->yAxis2,
          qOverload<const QCPRange&>(&QCPAxis::setRange));

  // Nothing is drawn on the overlay layer: one paint buffer for all layers is enough.
  plot_->layer(QStringLiteral("overlay"))->setMode(QCPLayer::lmLogical);

  series_ = new ChunkedLineGraph(plot_->xAxis, plot_->yAxis);
  QPen pen(QColor(0, 0, 160));
  pen.setWidthF(1.5);
  series_->setPen(pen);
  series_->setAdaptiveSampling(true);

  plot_->xAxis->setRange(0, 1);
  plot_->yAxis->setRange(0, 1);
}

Graph::~Graph() = default;

void Graph::Discard() {
  values_.clear();
  keys_.clear();
  selected_ = 0;
}

void Graph::SetNumberOfPoints(int count) {
  if (count < 1) throw Failure(FailureKind::ValueRefused);
  values_.assign(count, kNaN);
  keys_.assign(count, kNaN);
  selected_ = 0;
}

void Graph::SelectPoint(int pointNumber) {
  if (pointNumber < 1 || pointNumber > numberOfPoints()) throw Failure(FailureKind::ValueRefused);
  selected_ = static_cast<std::size_t>(pointNumber - 1);
}

void Graph::SetGraphType(GraphType type) {
  type_ = type;
  QCPAxis* y = plot_->yAxis;
  QCPAxis* y2 = plot_->yAxis2;
  if (type == GraphType::LogLin) {
    QSharedPointer<QCPAxisTickerLog> ticker(new QCPAxisTickerLog);
    ticker->setLogBase(10);
    ticker->setSubTickCount(8);
    // Every decade labelled, up to ten of them.
    ticker->setTickCount(10);
    for (QCPAxis* axis : {y, y2}) {
      axis->setScaleType(QCPAxis::stLogarithmic);
      axis->setTicker(ticker);
      axis->setNumberFormat(QStringLiteral("eb"));
      axis->setNumberPrecision(0);
    }
  } else {
    QSharedPointer<QCPAxisTicker> ticker(new QCPAxisTicker);
    for (QCPAxis* axis : {y, y2}) {
      axis->setScaleType(QCPAxis::stLinear);
      axis->setTicker(ticker);
      axis->setNumberFormat(QStringLiteral("gb"));
      axis->setNumberPrecision(6);
    }
  }
}

void Graph::PushSeries() {
  const bool log = type_ == GraphType::LogLin;
  const std::size_t n = keys_.size();
  // Built in the container's own form and handed over shared: the only copy of the series.
  // Sized once and filled in place: no growth checks per point on the click's path.
  QVector<QCPGraphData> data(static_cast<qsizetype>(n));
  QCPGraphData* out = data.data();
  qsizetype count = 0;
  const bool transform = static_cast<bool>(transform_);
  Range xr;
  Range yr;
  bool sorted = true;
  for (std::size_t i = 0; i < n; ++i) {
    const double k = keys_[i];
    if (std::isnan(k)) continue;  // a point the sweep never reached
    double v = transform ? transform_(values_[i]) : values_[i];
    // A logarithmic axis has no place for zero or below: those points are gaps.
    if (log && !(v > 0)) v = kNaN;
    if (count > 0 && k < out[count - 1].key) sorted = false;
    out[count].key = k;
    out[count].value = v;
    ++count;
    xr.Add(k);
    if (!std::isnan(v)) yr.Add(v);
  }
  data.resize(count);
  series_->data()->set(data, sorted);
  PushParts(log);
  for (QCPGraph* g : partGraphs_) {
    for (auto it = g->data()->constBegin(); it != g->data()->constEnd(); ++it) {
      if (!std::isnan(it->value)) yr.Add(it->value);
    }
  }

  if (!xr.any) {
    xr = {0, 1, true};
  } else if (xr.lower == xr.upper) {
    xr = {xr.lower - 1, xr.upper + 1, true};
  }
  plot_->xAxis->setRange(xr.lower, xr.upper);

  if (log) {
    if (!yr.any) {
      yr = {1e-3, 1, true};
    } else {
      // Whole decades, so that the axis always carries labelled ticks.
      yr.lower = std::pow(10.0, std::floor(std::log10(yr.lower)));
      double upper = std::pow(10.0, std::ceil(std::log10(yr.upper)));
      if (!(upper > yr.lower)) upper = yr.lower * 10;
      yr.upper = upper;
    }
  } else {
    if (secondYAxis_ == 1 && yr.any) {
      yr.lower = std::min(yr.lower, 0.0);
      yr.upper = std::max(yr.upper, 0.0);
      // A little room above the peak, so that it is not drawn into the frame.
      if (yr.upper > yr.lower) yr.upper += (yr.upper - yr.lower) * 0.05;
    }
    if (!yr.any) {
      yr = {0, 1, true};
    } else if (yr.lower == yr.upper) {
      const double pad = yr.lower == 0 ? 1 : std::fabs(yr.lower) * 0.1;
      yr = {yr.lower - (secondYAxis_ == 1 && yr.lower == 0 ? 0 : pad), yr.upper + pad, true};
    }
  }
  plot_->yAxis->setRange(yr.lower, yr.upper);
}

void Graph::SetParts(std::string seriesName, std::vector<GraphPart> parts) {
  seriesName_ = std::move(seriesName);
  parts_ = std::move(parts);
}

void Graph::PushParts(bool log) {
  // Lighter tints of distinct hues, so the sum in dark blue stands out.
  static const QColor kTints[] = {QColor(230, 120, 120), QColor(110, 180, 110),
                                  QColor(120, 160, 230), QColor(220, 170, 90),
                                  QColor(180, 130, 210), QColor(100, 190, 190)};
  while (partGraphs_.size() > parts_.size()) {
    plot_->removeGraph(partGraphs_.back());
    partGraphs_.pop_back();
  }
  while (partGraphs_.size() < parts_.size()) {
    auto* g = new ChunkedLineGraph(plot_->xAxis, plot_->yAxis);
    QPen pen(kTints[partGraphs_.size() % std::size(kTints)]);
    pen.setWidthF(1.0);
    g->setPen(pen);
    g->setAdaptiveSampling(true);
    partGraphs_.push_back(g);
  }
  for (std::size_t p = 0; p < parts_.size(); ++p) {
    const GraphPart& part = parts_[p];
    QVector<QCPGraphData> data;
    data.reserve(static_cast<qsizetype>(part.keys.size()));
    for (std::size_t i = 0; i < part.keys.size() && i < part.values.size(); ++i) {
      double v = transform_ ? transform_(part.values[i]) : part.values[i];
      if (log && !(v > 0)) v = kNaN;
      data.push_back(QCPGraphData(part.keys[i], v));
    }
    partGraphs_[p]->data()->set(data, true);
    partGraphs_[p]->setName(QString::fromStdString(part.name));
  }
  series_->setName(QString::fromStdString(seriesName_));
  plot_->legend->setVisible(!parts_.empty());
  // The sum is drawn over its parts.
  series_->setLayer(QStringLiteral("main"));
  if (!parts_.empty()) {
    plot_->legend->clearItems();
    series_->addToLegend();
    for (QCPGraph* g : partGraphs_) g->addToLegend();
    for (QCPGraph* g : partGraphs_) g->setLayer(QStringLiteral("grid"));
  }
}

void Graph::Draw() {
  lastAction_ = GraphAction::Draw;
  PushSeries();
  emit SeriesPushed();
  plot_->replot();
}

QPixmap Graph::Picture() const {
  int w = plot_->width();
  int h = plot_->height();
  if (!plot_->isVisible() || w < 200 || h < 150) {
    w = kPictureWidth;
    h = kPictureHeight;
  }
  return plot_->toPixmap(w, h);
}

void Graph::Copy(const QString& text) {
  lastAction_ = GraphAction::Copy;
  emit PictureRequested();
  if (text.isEmpty()) {
    QGuiApplication::clipboard()->setPixmap(Picture());
    return;
  }
  auto* data = new QMimeData;
  data->setImageData(Picture().toImage());
  data->setText(text);
  QGuiApplication::clipboard()->setMimeData(data);
}

void Graph::Print(QPrinter& printer) {
  lastAction_ = GraphAction::Print;
  emit PictureRequested();
  // Painting at printer resolution with screen-sized fonts.
  printer.setResolution(96);
  QCPPainter painter;
  if (!painter.begin(&printer)) throw Failure(FailureKind::PrintFailed);
  const QRectF page = printer.pageRect(QPrinter::DevicePixel);
  const int w = std::max(1, static_cast<int>(page.width()));
  // The graph across the page, in the proportions of a screen graph.
  const int h = std::max(1, std::min(static_cast<int>(page.height()), w * 5 / 8));
  painter.setMode(QCPPainter::pmVectorized);
  painter.setMode(QCPPainter::pmNoCaching);
  plot_->toPainter(&painter, w, h);
  if (!painter.end()) throw Failure(FailureKind::PrintFailed);
}

}  // namespace tolvane
