#include "pictures/graph_overlay.hpp"

#include <qcustomplot.h>

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <cmath>

#include "calc/compliance.hpp"
#include "calc/compliance_text.hpp"
#include "calc/far_field.hpp"
#include "pictures/graph.hpp"
#include "pictures/picture_fonts.hpp"

namespace tolvane {
namespace {

constexpr int kTierCount = 2;
constexpr LimitTier kTiers[kTierCount] = {LimitTier::GeneralPublic, LimitTier::Occupational};
const char* const kLineNames[kTierCount] = {"generalPublicLimitLine", "occupationalLimitLine"};
const char* const kLabelNames[kTierCount] = {"generalPublicLimitLabel", "occupationalLimitLabel"};
const char* const kLevelNames[kTierCount] = {"generalPublicLimitLevel", "occupationalLimitLevel"};

QString Utf8(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QFont LabelFont() { return PictureFont(8); }

}  // namespace

QString GraphYTitle(DensityUnit unit) {
  switch (unit) {
    case DensityUnit::MicrowattsPerCm2:
      break;
    case DensityUnit::VoltsPerMetre:
      return QStringLiteral("Electric Field (V/m)");
    case DensityUnit::PercentOfGeneralPublic:
      return QStringLiteral("Power Density (% of general public limit)");
    case DensityUnit::WattsPerM2:
    case DensityUnit::MilliwattsPerCm2:
      return QStringLiteral("Power Density (") + Utf8(UnitLabel(unit)) + QStringLiteral(")");
  }
  return QString::fromUtf8(kGraphYTitle);
}

QString GraphTitle(DensityUnit unit) {
  if (unit == DensityUnit::VoltsPerMetre) return QStringLiteral("Electric Field  vs  Distance");
  return QString::fromUtf8(kGraphTitle);
}

namespace {

// On the graph's white, beside the curve's dark blue: dark enough for their labels to read
// (4.5:1 and more), and apart in hue and lightness for every kind of colour blindness
// (a dark vermilion and a dark bluish green after the Okabe-Ito palette; the marker black).
const QColor kGeneralPublicColour(180, 70, 0);
const QColor kOccupationalColour(0, 120, 86);
const QColor kMaximumColour(0, 0, 0);

}  // namespace

QString GraphOverlay::DensityBeside(double microwatts) const {
  // A field strength limit with the power density limit its percents are taken of.
  if (unit_ != DensityUnit::VoltsPerMetre) return {};
  return QStringLiteral(" (") + QString::fromStdString(FormatSignificant(microwatts)) +
         QStringLiteral(" ") + Utf8(UnitLabel(DensityUnit::MicrowattsPerCm2)) + QStringLiteral(")");
}

GraphOverlay::GraphOverlay(Graph& graph) : QObject(&graph), graph_(graph), plot_(graph.plot()) {
  QCustomPlot* plot = plot_;
  for (int t = 0; t < kTierCount; ++t) {
    auto* line = new QCPItemStraightLine(plot);
    line->setObjectName(QString::fromLatin1(kLineNames[t]));
    QPen pen(t == 0 ? kGeneralPublicColour : kOccupationalColour);
    pen.setStyle(Qt::DashLine);
    pen.setWidthF(1.2);
    line->setPen(pen);
    line->setSelectable(false);
    line->point1->setCoords(0, 0);
    line->point2->setCoords(1, 0);
    line->setVisible(false);
    lines_[t] = line;

    auto* label = new QCPItemText(plot);
    label->setObjectName(QString::fromLatin1(kLabelNames[t]));
    label->setFont(LabelFont());
    label->setColor(pen.color());
    label->setSelectable(false);
    label->setPositionAlignment(Qt::AlignRight | Qt::AlignBottom);
    label->position->setTypeX(QCPItemPosition::ptAxisRectRatio);
    label->position->setTypeY(QCPItemPosition::ptPlotCoords);
    label->setVisible(false);
    labels_[t] = label;
  }

  marker_ = new QCPItemTracer(plot);
  marker_->setObjectName(QStringLiteral("maximumMarker"));
  marker_->setStyle(QCPItemTracer::tsCircle);
  marker_->setSize(9);
  marker_->setPen(QPen(kMaximumColour, 1.5));
  marker_->setSelectable(false);
  marker_->setVisible(false);

  // The readout changes with every move of the pointer: while it shows, it has a paint buffer
  // of its own, so that only that layer is painted again (see MouseMoved).
  plot->addLayer(QStringLiteral("readout"), plot->layer(QStringLiteral("main")),
                 QCustomPlot::limAbove);
  readout_ = new QCPItemText(plot);
  readout_->setObjectName(QStringLiteral("readout"));
  readout_->setLayer(QStringLiteral("readout"));
  readout_->setFont(LabelFont());
  readout_->setBrush(QBrush(QColor(255, 255, 225)));
  readout_->setPen(QPen(QColor(128, 128, 128)));
  readout_->setPadding(QMargins(4, 2, 4, 2));
  readout_->setSelectable(false);
  readout_->position->setType(QCPItemPosition::ptAxisRectRatio);
  readout_->setVisible(false);

  // Under the grid and the curves, and an empty layer costs nothing while there is no band.
  plot->addLayer(QStringLiteral("nearField"), plot->layer(QStringLiteral("grid")),
                 QCustomPlot::limBelow);
  nearField_ = new QCPItemRect(plot);
  nearField_->setObjectName(QStringLiteral("nearFieldBand"));
  nearField_->setLayer(QStringLiteral("nearField"));
  nearField_->setPen(Qt::NoPen);
  nearField_->setBrush(QColor(255, 236, 204));
  nearField_->setSelectable(false);
  nearField_->topLeft->setTypeX(QCPItemPosition::ptPlotCoords);
  nearField_->topLeft->setTypeY(QCPItemPosition::ptAxisRectRatio);
  nearField_->bottomRight->setTypeX(QCPItemPosition::ptPlotCoords);
  nearField_->bottomRight->setTypeY(QCPItemPosition::ptAxisRectRatio);
  nearField_->setVisible(false);

  plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
  plot->axisRect()->setRangeDrag(Qt::Horizontal);
  plot->axisRect()->setRangeZoom(Qt::Horizontal);
  plot->setMouseTracking(true);
  plot->installEventFilter(this);

  connect(&graph, &Graph::SeriesAboutToPush, this, &GraphOverlay::SeriesAboutToPush);
  connect(&graph, &Graph::SeriesPushed, this, &GraphOverlay::SeriesPushed);
  // The reading belongs to the pointer, not to a copy or a printout.
  connect(&graph, &Graph::PictureRequested, this, &GraphOverlay::HideReadout);
  connect(plot, &QCustomPlot::mouseMove, this, &GraphOverlay::MouseMoved);
  connect(plot, &QCustomPlot::mouseDoubleClick, this, [this] { ReturnToDrawnRange(); });
  // The lines' pixels are known once the plot is laid out, for the window and every picture.
  connect(plot, &QCustomPlot::afterLayout, this, &GraphOverlay::KeepLabelsApart);
}

void GraphOverlay::SetChoice(const LimitPair& limits, DensityUnit unit) {
  limits_ = limits;
  unit_ = unit;
  if (unit == DensityUnit::MicrowattsPerCm2) {
    graph_.SetValueTransform({});
  } else {
    const std::optional<double> general = limits.generalPublic;
    graph_.SetValueTransform(
        [unit, general](double v) { return ConvertDensity(v, unit, general).value_or(v); });
  }
  QCustomPlot* plot = plot_;
  plot->yAxis->setLabel(GraphYTitle(unit));
  if (auto* title = qobject_cast<QCPTextElement*>(plot->plotLayout()->element(0, 0))) {
    title->setText(GraphTitle(unit));
  }
}

QCPItemStraightLine* GraphOverlay::limitLine(LimitTier tier) const {
  return lines_[tier == LimitTier::GeneralPublic ? 0 : 1];
}
QCPItemText* GraphOverlay::limitLabel(LimitTier tier) const {
  return labels_[tier == LimitTier::GeneralPublic ? 0 : 1];
}
QCPGraph* GraphOverlay::limitLevel(LimitTier tier) const {
  return levelGraphs_[tier == LimitTier::GeneralPublic ? 0 : 1];
}

double GraphOverlay::Shown(double microwatts) const {
  return ConvertDensity(microwatts, unit_, limits_.generalPublic).value_or(microwatts);
}

double GraphOverlay::ShownAt(double distance, double microwatts) const {
  if (!sitePercent_) return Shown(microwatts);
  // Where the antennas' percents add up to 100 the sum is at its general public level.
  const std::optional<double> level = CurveValueAt(levels_->tiers[0], distance);
  return level && *level > 0 ? 100.0 * microwatts / *level : std::nan("");
}

void GraphOverlay::SeriesAboutToPush() {
  levels_ = levelSource_ ? levelSource_() : std::nullopt;
  sitePercent_ = unit_ == DensityUnit::PercentOfGeneralPublic && levels_ &&
                 !levels_->percent.empty() && !levels_->tiers[0].empty();
  if (sitePercent_) {
    graph_.SetShownValues(levels_->percent, levels_->partPercents);
  } else {
    graph_.SetShownValues({}, {});
  }
}

void GraphOverlay::SeriesPushed() {
  QCustomPlot* plot = plot_;
  // The series as drawn, for the readout and the marker.
  drawn_.clear();
  const int n = graph_.numberOfPoints();
  drawn_.reserve(static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) {
    const double x = graph_.xPosition(i);
    if (!std::isnan(x)) drawn_.push_back({x, graph_.value(i)});
  }
  const QCPRange x = plot->xAxis->range();
  drawnLower_ = x.lower;
  drawnUpper_ = x.upper;

  nearFieldReach_ = nearFieldSource_ && !drawn_.empty() ? nearFieldSource_() : std::nullopt;
  nearField_->setVisible(nearFieldReach_.has_value());
  if (nearFieldReach_) {
    nearField_->topLeft->setCoords(0, 0);
    nearField_->bottomRight->setCoords(*nearFieldReach_, 1);
  }

  // The lines only where the axis the curve set already reaches: they never stretch it.
  const QCPRange y = plot->yAxis->range();
  const bool log = plot->yAxis->scaleType() == QCPAxis::stLogarithmic;
  for (int t = 0; t < kTierCount; ++t) {
    if (levels_ || levelGraphs_[t]) ShowLevel(t);
    if (levels_) continue;
    const std::optional<double>& limit = limits_[kTiers[t]];
    const double v = limit ? Shown(*limit) : 0;
    const bool visible = limit && v >= y.lower && v <= y.upper && !(log && !(v > 0));
    lines_[t]->setVisible(visible);
    labels_[t]->setVisible(visible);
    if (!visible) continue;
    lineValues_[t] = v;
    lines_[t]->point1->setCoords(x.lower, v);
    lines_[t]->point2->setCoords(x.upper, v);
    labels_[t]->position->setCoords(0.99, v);
    labels_[t]->setText(QString::fromUtf8(TierName(kTiers[t]).data()) + QStringLiteral(" ") +
                        QString::fromStdString(FormatSignificant(v)) + QStringLiteral(" ") +
                        Utf8(UnitLabel(unit_)) + DensityBeside(*limit));
  }

  // The maximum with the sweep's rule: the first point above all others and above 0.
  const CurvePoint* best = nullptr;
  for (const CurvePoint& p : drawn_) {
    if (p.p > (best ? best->p : 0.0)) best = &p;
  }
  const bool comparing = levels_ ? !levels_->tiers[0].empty() || !levels_->tiers[1].empty()
                                 : limits_.generalPublic || limits_.occupational;
  const double bestShown = best ? ShownAt(best->x, best->p) : 0;
  const bool markerShown = comparing && best && !(log && !(bestShown > 0));
  marker_->setVisible(markerShown);
  if (best) {
    marker_->position->setCoords(best->x, bestShown);
    maximumOnLeft_ = best->x <= (x.lower + x.upper) / 2;
  }
  HideReadout();
  // Until the pointer shows a reading again the layer is empty: drawn with the layers around
  // it, it costs no buffer to clear at each draw and none to lay over the graph at each paint
  // (with it, the layers above it take a third).
  plot->layer(QStringLiteral("readout"))->setMode(QCPLayer::lmLogical);
}

void GraphOverlay::ShowLevel(int t) {
  const std::vector<CurvePoint>* level = levels_ ? &levels_->tiers[t] : nullptr;
  const bool visible = level && !level->empty();
  if (!levelGraphs_[t]) {
    if (!visible) return;
    auto* graph = new QCPGraph(plot_->xAxis, plot_->yAxis);
    graph->setObjectName(QString::fromLatin1(kLevelNames[t]));
    graph->removeFromLegend();
    graph->setPen(lines_[t]->pen());
    graph->setSelectable(QCP::stNone);
    levelGraphs_[t] = graph;
  }
  QCPGraph* graph = levelGraphs_[t];
  graph->setVisible(visible);
  lines_[t]->setVisible(false);
  labels_[t]->setVisible(false);
  if (!visible) {
    graph->data()->clear();
    return;
  }
  QVector<double> keys, values;
  keys.reserve(static_cast<qsizetype>(level->size()));
  values.reserve(static_cast<qsizetype>(level->size()));
  const CurvePoint* last = nullptr;
  for (const CurvePoint& p : *level) {
    keys.push_back(p.x);
    values.push_back(std::isnan(p.p) ? p.p : ShownAt(p.x, p.p));
    if (!std::isnan(p.p)) last = &p;
  }
  graph->setData(keys, values, true);
  if (!last) return;
  // Named at the right, where the line ends.
  const double v = ShownAt(last->x, last->p);
  lineValues_[t] = v;  // where KeepLabelsApart puts the label back
  labels_[t]->position->setCoords(0.99, v);
  labels_[t]->setText(QString::fromUtf8(TierName(kTiers[t]).data()) +
                      QStringLiteral(": each antenna's own limit"));
  const QCPRange y = plot_->yAxis->range();
  labels_[t]->setVisible(v >= y.lower && v <= y.upper);
}

std::string GraphOverlay::NearFieldNote() const {
  if (drawn_.empty()) return {};
  return NearFieldSentence(nearFieldReach_, drawn_.back().x);
}

QString GraphOverlay::ReadoutText(double distance) const {
  const std::optional<double> p = CurveValueAt(drawn_, distance);
  if (!p) return {};
  QString text = QString::fromStdString(FormatSignificant(distance)) + QStringLiteral(" m   ") +
                 QString::fromStdString(FormatSignificant(ShownAt(distance, *p))) +
                 QStringLiteral(" ") + Utf8(UnitLabel(unit_));
  if (sitePercent_) {
    // The curve is that percent already.
  } else if (levels_) {
    // The antennas' percents of their own limits, added up.
    const std::optional<double> level = CurveValueAt(levels_->tiers[0], distance);
    if (level && *level > 0) {
      text += QStringLiteral("   ") +
              QString::fromStdString(FormatSignificant(100.0 * *p / *level)) +
              QStringLiteral(" % ") +
              Utf8(PercentOfGeneralPublicWords(unit_))
                  .replace(QStringLiteral("limit"), QStringLiteral("limits"));
    }
  } else if (limits_.generalPublic && unit_ != DensityUnit::PercentOfGeneralPublic) {
    text += QStringLiteral("   ") +
            QString::fromStdString(FormatSignificant(ToPercentOf(*p, *limits_.generalPublic))) +
            QStringLiteral(" % ") + Utf8(PercentOfGeneralPublicWords(unit_));
  }
  return text;
}

void GraphOverlay::KeepLabelsApart() {
  // Each label stands on its line. Where the lines are closer than a label is high, the lower
  // line's label hangs below its line, or, with no room below, the upper one stands on it.
  for (int t = 0; t < kTierCount; ++t) {
    labels_[t]->setPositionAlignment(Qt::AlignRight | Qt::AlignBottom);
    labels_[t]->position->setCoords(0.99, lineValues_[t]);
  }
  if (!labels_[0]->visible() || !labels_[1]->visible()) return;
  QCPAxis* axis = plot_->yAxis;
  const double y0 = axis->coordToPixel(lineValues_[0]);
  const double y1 = axis->coordToPixel(lineValues_[1]);
  const int lower = y0 >= y1 ? 0 : 1;  // pixels grow downwards
  const double lowerY = std::max(y0, y1);
  // The label's box as the label lays it out.
  const QCPItemText& label = *labels_[lower];
  const QRect text =
      QFontMetrics(label.font())
          .boundingRect(0, 0, 0, 0, Qt::TextDontClip | label.textAlignment(), label.text());
  const double height = text.height() + label.padding().top() + label.padding().bottom();
  if (lowerY - std::min(y0, y1) >= height) return;
  if (lowerY + height <= plot_->axisRect()->bottom()) {
    labels_[lower]->setPositionAlignment(Qt::AlignRight | Qt::AlignTop);
  } else {
    labels_[1 - lower]->position->setCoords(0.99, axis->pixelToCoord(lowerY - height));
  }
}

void GraphOverlay::MouseMoved(QMouseEvent* e) {
  QCustomPlot* plot = plot_;
  if (e->buttons() != Qt::NoButton) {
    HideReadout();  // dragging pans
    return;
  }
  const QPointF at = e->position();
  const QString text = plot->axisRect()->rect().contains(at.toPoint())
                           ? ReadoutText(plot->xAxis->pixelToCoord(at.x()))
                           : QString();
  if (text.isEmpty()) {
    HideReadout();
    return;
  }
  // In the top corner away from the maximum, so that it never covers it.
  if (maximumOnLeft_) {
    readout_->setPositionAlignment(Qt::AlignRight | Qt::AlignTop);
    readout_->position->setCoords(0.99, 0.01);
  } else {
    readout_->setPositionAlignment(Qt::AlignLeft | Qt::AlignTop);
    readout_->position->setCoords(0.01, 0.01);
  }
  readout_->setText(text);
  readout_->setVisible(true);
  // The first showing after a draw sets up the layer's own buffer, in one whole replot.
  QCPLayer* layer = plot->layer(QStringLiteral("readout"));
  layer->setMode(QCPLayer::lmBuffered);
  layer->replot();
}

void GraphOverlay::HideReadout() {
  if (!readout_->visible()) return;
  readout_->setVisible(false);
  plot_->layer(QStringLiteral("readout"))->replot();
}

void GraphOverlay::ReturnToDrawnRange() {
  QCustomPlot* plot = plot_;
  plot->xAxis->setRange(drawnLower_, drawnUpper_);
  plot->replot();
}

bool GraphOverlay::eventFilter(QObject* watched, QEvent* e) {
  // Compared by the pointer kept: the graph may be half destroyed when its plot goes.
  if (watched == plot_ && e->type() == QEvent::Leave) HideReadout();
  return QObject::eventFilter(watched, e);
}

}  // namespace tolvane
