#include "pictures/graph.hpp"

#include <qcustomplot.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "common/failure.hpp"
#include "common/messages.hpp"
#include "common/worker_pool.hpp"
#include "pictures/graph_file.hpp"
#include "pictures/part_legend.hpp"
#include "pictures/picture_fonts.hpp"

namespace tolvane {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

QFont TitleFont() { return PictureFont(11, true); }

QFont AxisFont(bool bold) { return PictureFont(9, bold); }

// Segments stroked per path. An antialiased wide pen's path is rasterised as a whole, at a
// cost that grows faster than its length; short runs are far cheaper and look the same but
// for a few pixels where two runs meet.
constexpr int kChunkSegments = 32;
// Below this many runs the line is not worth handing to other threads.
constexpr int kMinRunsToShare = 4;
// At most this many stripes: each costs a painter of its own and a thread's wake-up.
constexpr unsigned kMaxStripes = 8;

bool IsGap(const QPointF& p) { return std::isnan(p.x()) || std::isnan(p.y()) || std::isinf(p.y()); }

// One polyline stroked as a whole: its first point and its count of points.
struct LineRun {
  int first = 0;
  int count = 0;
  double left = 0;  // the extent of its points across
  double right = 0;
  double length = 0;    // across and up, in pixels
  bool ordered = true;  // its points from left to right
};

// What stroking a run costs, in pixels of length: each of its joins costs about as much as
// four pixels of line, whatever their size.
double RunWork(const LineRun& r) { return r.length + 4.0 * r.count; }

// The runs in the order they are stroked. Gaps (a point the logarithmic axis cannot show)
// break the line; each unbroken stretch is cut into runs that share their end points.
std::vector<LineRun> LineRuns(const QPointF* points, int count) {
  std::vector<LineRun> runs;
  auto add = [&](int first, int n) {
    LineRun r{first, n, points[first].x(), points[first].x(), 0};
    for (int i = first + 1; i < first + n; ++i) {
      r.left = std::min(r.left, points[i].x());
      r.right = std::max(r.right, points[i].x());
      r.length +=
          std::abs(points[i].x() - points[i - 1].x()) + std::abs(points[i].y() - points[i - 1].y());
      if (points[i].x() < points[i - 1].x()) r.ordered = false;
    }
    runs.push_back(r);
  };
  int start = 0;
  for (int i = 0; i <= count; ++i) {
    if (i < count && !IsGap(points[i])) continue;
    const int n = i - start;
    if (n == 1) add(start, 1);
    for (int first = 0; first < n - 1; first += kChunkSegments) {
      add(start + first, std::min(kChunkSegments, n - 1 - first) + 1);
    }
    start = i + 1;
  }
  return runs;
}

// The column where each stripe starts, for about equal shares of the runs' work; the last
// entry is the image's width. Stripes without a run of their own are left out.
std::vector<int> StripeEdges(const std::vector<LineRun>& runs, unsigned stripes, int width) {
  double total = 0;
  for (const LineRun& r : runs) total += RunWork(r);
  std::vector<int> edges{0};
  double sum = 0;
  unsigned next = 1;
  for (const LineRun& r : runs) {
    if (next >= stripes) break;
    if (sum >= total * next / stripes) {
      const int column = static_cast<int>(std::floor(r.left));
      if (column > edges.back() && column < width) edges.push_back(column);
      ++next;
    }
    sum += RunWork(r);
  }
  edges.push_back(width);
  return edges;
}

// The series' line stroked in short runs on screen and in pictures. Gaps (a point the
// logarithmic axis cannot show) still break it; print output keeps the one path per stretch.
// On screen, with workers to share it, the plot's image is cut into stripes of columns and
// each stripe strokes, clipped to itself, the part of every run that reaches into it, in the
// one order: each pixel gets the very blends the one loop gives it, so the picture is the
// same whatever the number of threads.
class ChunkedLineGraph : public QCPGraph {
 public:
  ChunkedLineGraph(QCPAxis* keyAxis, QCPAxis* valueAxis, LineWorkers* workers)
      : QCPGraph(keyAxis, valueAxis), workers_(workers) {}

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
    const std::vector<LineRun> runs = LineRuns(points, static_cast<int>(lines.size()));
    if (workers_) workers_->lastStripes = 1;
    if (DrawInStripes(painter, points, runs)) return;
    for (const LineRun& r : runs) painter->drawPolyline(points + r.first, r.count);
  }

 private:
  bool DrawInStripes(QCPPainter* painter, const QPointF* points,
                     const std::vector<LineRun>& runs) const {
    WorkerPool* pool = workers_ ? workers_->pool : nullptr;
    if (!pool || pool->threads() < 2 || static_cast<int>(runs.size()) < kMinRunsToShare) {
      return false;
    }
    // Other threads paint into the image's own pixels, with the painter's own transformation
    // (QCustomPlot shifts antialiased drawing by half a pixel) and its clip, which must be
    // one rectangle to be split exactly.
    QPaintDevice* device = painter->device();
    const QTransform transform = painter->transform();
    if (!device || device->devType() != QInternal::Image ||
        transform.type() > QTransform::TxTranslate) {
      return false;
    }
    auto* image = static_cast<QImage*>(device);
    // A cosmetic pen is drawn by another stroker, fast enough alone.
    if (image->devicePixelRatio() != 1.0 || painter->pen().isCosmetic()) return false;
    const std::vector<int> edges =
        StripeEdges(runs, std::min(pool->threads(), kMaxStripes), image->width());
    const auto stripes = static_cast<unsigned>(edges.size() - 1);
    if (stripes < 2) return false;

    // The painter's pixels: read without detaching, as its engine writes into them.
    uchar* bits = const_cast<uchar*>(image->constBits());
    // The clip in pixels, rounded as the raster engine rounds a rectangle it is given.
    QRect clip = image->rect();
    if (painter->hasClipping()) {
      if (painter->clipRegion().rectCount() > 1) return false;
      clip &= transform.mapRect(painter->clipBoundingRect()).toRect();
    }
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the stripes read a copy
    const QPen pen = painter->pen();
    const QPainter::RenderHints hints = painter->renderHints();
    const QPainter::CompositionMode mode = painter->compositionMode();
    const double opacity = painter->opacity();
    // A pen's width beyond the points, its cap and a pixel of antialiasing.
    const double margin = std::max(1.0, pen.widthF()) * 2 + 2;
    pool->Run(stripes, [&](unsigned k) {
      try {
        QImage pixels(bits, image->width(), image->height(), image->bytesPerLine(),
                      image->format());
        QPainter p(&pixels);
        p.setRenderHints(hints);
        p.setCompositionMode(mode);
        p.setOpacity(opacity);
        p.setPen(pen);
        const int left = edges[k];
        const int right = edges[k + 1];
        // Set in pixels before the transformation, as the rectangle is already in pixels.
        p.setClipRect(clip & QRect(left, 0, right - left, image->height()));
        p.setTransform(transform);
        // The stripe and its margin where the points are, before the shift.
        const double from = left - margin - transform.dx();
        const double to = right + margin - transform.dx();
        for (const LineRun& r : runs) {
          if (r.right < from || r.left > to) continue;
          int first = r.first;
          int last = r.first + r.count - 1;
          if (r.ordered) {
            // Only the part that reaches into the stripe: cut at a point at least a margin
            // outside it, so that the cut's cap lies outside too and every pixel inside
            // is covered as by the whole run.
            while (first + 1 < last && points[first + 1].x() < from) ++first;
            while (last - 1 > first && points[last - 1].x() > to) --last;
          }
          p.drawPolyline(points + first, last - first + 1);
        }
      } catch (...) {
        // Out of memory while painting: the stripe stays as far as it came.
      }
    });
    workers_->lastStripes = static_cast<int>(stripes);
    return true;
  }

  LineWorkers* workers_;
};

// The plot's paint buffer as an image rather than a pixmap, so that worker threads may paint
// into it; on a raster screen a pixmap is an image inside, so the picture is the same.
class ImagePaintBuffer : public QCPAbstractPaintBuffer {
 public:
  ImagePaintBuffer(const QSize& size, double devicePixelRatio)
      : QCPAbstractPaintBuffer(size, devicePixelRatio) {
    ImagePaintBuffer::reallocateBuffer();
  }
  QCPPainter* startPainting() override { return new QCPPainter(&buffer_); }
  void draw(QCPPainter* painter) const override {
    if (painter && painter->isActive()) painter->drawImage(0, 0, buffer_);
  }
  void clear(const QColor& color) override { buffer_.fill(color); }

 protected:
  void reallocateBuffer() override {
    setInvalidated();
    const double ratio = qFuzzyCompare(1.0, mDevicePixelRatio) ? 1.0 : mDevicePixelRatio;
    buffer_ = QImage(mSize * ratio, QImage::Format_ARGB32_Premultiplied);
    buffer_.setDevicePixelRatio(ratio);
  }

 private:
  QImage buffer_;
};

// QCustomPlot with its first paint buffer (the one all layers but buffered ones share) an
// image.
class ImagePlot : public QCustomPlot {
 public:
  explicit ImagePlot(QWidget* parent) : QCustomPlot(parent) {
    mPaintBuffers.clear();
    mPaintBuffers.append(QSharedPointer<QCPAbstractPaintBuffer>(
        new ImagePaintBuffer(viewport().size(), bufferDevicePixelRatio())));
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
  plot_ = new ImagePlot(this);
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

  series_ = new ChunkedLineGraph(plot_->xAxis, plot_->yAxis, &lineWorkers_);
  QPen pen(QColor(0, 0, 160));
  pen.setWidthF(1.5);
  series_->setPen(pen);
  series_->setAdaptiveSampling(true);

  plot_->xAxis->setRange(0, 1);
  plot_->yAxis->setRange(0, 1);
  connect(plot_->xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this,
          &Graph::KeepDistancesDrawn);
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
  // The series' storage is kept from one Draw to the next: the plot lets go of it first, so
  // that it is filled in place, neither allocated again nor copied, and then handed over
  // shared as the plot's only copy of the series.
  series_->data()->set(QVector<QCPGraphData>(), true);
  seriesData_.resize(static_cast<qsizetype>(n));
  QCPGraphData* out = seriesData_.data();
  qsizetype count = 0;
  const bool transform = static_cast<bool>(transform_);
  const bool shown = shownSeries_.size() == n;
  constexpr double kInf = std::numeric_limits<double>::infinity();
  double xLower = kInf;
  double xUpper = -kInf;
  double yLower = kInf;
  double yUpper = -kInf;
  bool sorted = true;
  double previous = -kInf;
  for (std::size_t i = 0; i < n; ++i) {
    const double k = keys_[i];
    if (std::isnan(k)) continue;  // a point the sweep never reached
    double v = shown ? shownSeries_[i] : transform ? transform_(values_[i]) : values_[i];
    // A logarithmic axis has no place for zero or below: those points are gaps.
    if (log && !(v > 0)) v = kNaN;
    if (k < previous) sorted = false;
    previous = k;
    out[count].key = k;
    out[count].value = v;
    ++count;
    xLower = std::min(xLower, k);
    xUpper = std::max(xUpper, k);
    if (!std::isnan(v)) {
      yLower = std::min(yLower, v);
      yUpper = std::max(yUpper, v);
    }
  }
  seriesData_.resize(count);
  series_->data()->set(seriesData_, sorted);
  Range xr{xLower, xUpper, count > 0};
  Range yr{yLower, yUpper, yLower <= yUpper};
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
  drawnLower_ = xr.lower;
  drawnUpper_ = xr.upper;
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

void Graph::KeepDistancesDrawn(const QCPRange& range) {
  if (range.lower >= drawnLower_ && range.upper <= drawnUpper_) return;
  // Zoomed out past the curve: the whole curve. Panned past an end: that end, at the width
  // chosen, so that no empty space or negative distance comes into view.
  const double width = range.size();
  double lower = drawnLower_;
  double upper = drawnUpper_;
  if (width < drawnUpper_ - drawnLower_) {
    lower = std::clamp(range.lower, drawnLower_, drawnUpper_ - width);
    upper = std::min(lower + width, drawnUpper_);
  }
  plot_->xAxis->setRange(lower, upper);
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
  // The legend holds a few items at most; emptied first, the graphs leave it at once.
  plot_->legend->clearItems();
  while (partGraphs_.size() > parts_.size()) {
    plot_->removeGraph(partGraphs_.back());
    partGraphs_.pop_back();
  }
  const bool autoLegend = plot_->autoAddPlottableToLegend();
  plot_->setAutoAddPlottableToLegend(false);
  while (partGraphs_.size() < parts_.size()) {
    auto* g = new ChunkedLineGraph(plot_->xAxis, plot_->yAxis, &lineWorkers_);
    QPen pen(kTints[partGraphs_.size() % std::size(kTints)]);
    pen.setWidthF(1.0);
    g->setPen(pen);
    g->setAdaptiveSampling(true);
    partGraphs_.push_back(g);
  }
  plot_->setAutoAddPlottableToLegend(autoLegend);
  for (std::size_t p = 0; p < parts_.size(); ++p) {
    const GraphPart& part = parts_[p];
    QVector<QCPGraphData> data;
    data.reserve(static_cast<qsizetype>(part.keys.size()));
    for (std::size_t i = 0; i < part.keys.size() && i < part.values.size(); ++i) {
      const bool shown = p < shownParts_.size() && i < shownParts_[p].size();
      double v = shown        ? shownParts_[p][i]
                 : transform_ ? transform_(part.values[i])
                              : part.values[i];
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
    FillPartLegend(*plot_->legend, *series_, partGraphs_);
    for (QCPGraph* g : partGraphs_) g->setLayer(QStringLiteral("grid"));
  }
}

void Graph::PrepareLine() {
  if (lineWorkers_.pool)
    lineWorkers_.pool->Prepare(std::min(lineWorkers_.pool->threads(), kMaxStripes));
}

void Graph::Draw() {
  lastAction_ = GraphAction::Draw;
  // The line's workers get going while the series is handed over and the axes drawn.
  PrepareLine();
  emit SeriesAboutToPush();
  PushSeries();
  emit SeriesPushed();
  plot_->replot();
}

QPixmap Graph::Picture() const {
  // Sized as the graph's files are.
  const QSize size = GraphFileSize(*plot_);
  return plot_->toPixmap(size.width(), size.height());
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
