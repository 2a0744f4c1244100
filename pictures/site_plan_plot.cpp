/*
 * Builds the plot's items once in the constructor and refills them for each view. Show clears the
 * drawing, fills the colour map, marks and labels from a PlanView, keeps a pointer to that view
 * and sets the axis ranges. Clear also empties the zones, so ShowZones has to follow Show, whereas
 * the picture from ShowBackground stays until that method is called again. A new layout or a
 * change of either axis range runs KeepInPlan, which corrects both axes and fits the scale bar,
 * and which does nothing while no view is held.
 */
#include "pictures/site_plan_plot.hpp"

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "pictures/density_colors.hpp"
#include "pictures/field_map_plot.hpp"
#include "pictures/graph_overlay.hpp"

namespace tolvane {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// An orientation arrow is this part of the plan's longer side.
constexpr double kArrowShare = 0.08;
// The scale bar is at most this part of the width in sight.
constexpr double kScaleBarShare = 0.25;

QString Utf8(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The plot owns the item from its construction, so callers keep a plain pointer and take the item
// away with removeItem. The alignment tells which part of the text sits on the position:
// AlignBottom puts the text above the point.
QCPItemText* Label(QCustomPlot* plot, const QString& text, Qt::Alignment alignment) {
  auto* label = new QCPItemText(plot);
  label->setText(text);
  label->setPositionAlignment(alignment);
  label->setFont(QFont(plot->font().family(), 8));
  label->setColor(Qt::black);
  label->setBrush(QColor(255, 255, 255, 200));
  label->setPadding(QMargins(2, 1, 2, 1));
  return label;
}

QCPGraph* Marks(QCustomPlot* plot, const char* name, QCPScatterStyle::ScatterShape shape,
                const QColor& fill) {
  auto* g = plot->addGraph();
  g->setObjectName(QString::fromLatin1(name));
  g->setLineStyle(QCPGraph::lsNone);
  g->setScatterStyle(QCPScatterStyle(shape, QPen(Qt::black, 1.5), QBrush(fill), 9));
  // addGraph enters a new graph in the legend by default; without this the marks would be listed
  // beside the zones.
  g->removeFromLegend();
  return g;
}

}  // namespace

// Four significant digits, so 12.3456 becomes 12.35; from 10000 on the exponent form appears,
// 12346 as 1.235e+04.
QString PlanFigureText(double figure, DensityUnit unit) {
  return QString::number(figure, 'g', 4) + QLatin1Char(' ') + Utf8(UnitLabel(unit));
}

SitePlanPlot::SitePlanPlot(QCustomPlot* plot) : QObject(plot), plot_(plot) {
  plot_->xAxis->setLabel(QStringLiteral("East of the Origin (m)"));
  plot_->yAxis->setLabel(QStringLiteral("North of the Origin (m)"));
  const DensityColors colors =
      AddDensityColors(plot_, QStringLiteral("Site Plan: Power Density over the Ground"),
                       QStringLiteral("SitePlanColors"), QStringLiteral("SitePlanScale"));
  colorMap_ = colors.map;
  colorScale_ = colors.scale;

  masts_ = Marks(plot_, "SitePlanMasts", QCPScatterStyle::ssTriangle, Qt::white);
  receptors_ = Marks(plot_, "SitePlanReceptors", QCPScatterStyle::ssCircle, QColor(255, 140, 0));

  // The scale bar at the bottom left of what is in sight, the north arrow at the top right.
  scaleBar_ = new QCPItemLine(plot_);
  scaleBar_->setObjectName(QStringLiteral("SitePlanScaleBar"));
  scaleBar_->setPen(QPen(Qt::white, 3));
  scaleBar_->setHead(QCPLineEnding(QCPLineEnding::esBar, 8));
  scaleBar_->setTail(QCPLineEnding(QCPLineEnding::esBar, 8));
  scaleText_ = Label(plot_, {}, Qt::AlignHCenter | Qt::AlignBottom);
  scaleText_->setObjectName(QStringLiteral("SitePlanScaleText"));
  north_ = new QCPItemLine(plot_);
  north_->setObjectName(QStringLiteral("SitePlanNorth"));
  north_->setPen(QPen(Qt::white, 2));
  north_->setHead(QCPLineEnding(QCPLineEnding::esSpikeArrow, 12, 14));
  // Fractions of the axis rectangle counted from its top left corner, so the arrow stays put while
  // the plan is dragged or zoomed. The smaller second coordinate is the higher one: the line runs
  // up from 0.2 to its head at 0.09, with the N just above at 0.08.
  for (QCPItemPosition* p : {north_->start, north_->end}) {
    p->setType(QCPItemPosition::ptAxisRectRatio);
  }
  north_->start->setCoords(0.95, 0.2);
  north_->end->setCoords(0.95, 0.09);
  northText_ = Label(plot_, QStringLiteral("N"), Qt::AlignHCenter | Qt::AlignBottom);
  northText_->position->setType(QCPItemPosition::ptAxisRectRatio);
  northText_->position->setCoords(0.95, 0.08);
  northText_->setFont(QFont(plot_->font().family(), 9, QFont::Bold));

  // The order must match PlanSite::Index, by which zone() and ShowZones pick the curve of a tier.
  const char* zoneNames[] = {"GeneralPublicZone", "OccupationalZone"};
  const QPen zonePens[] = {QPen(Qt::white, 2), QPen(Qt::black, 2)};
  for (int t = 0; t < 2; ++t) {
    zones_[t] = new QCPCurve(plot_->xAxis, plot_->yAxis);
    zones_[t]->setObjectName(QString::fromLatin1(zoneNames[t]));
    zones_[t]->setPen(zonePens[t]);
    zones_[t]->setLayer(plot_->layer(QStringLiteral("main")));
  }
  // Grey behind the legend, so that a white outline and a black one both show on it.
  plot_->legend->setBrush(QColor(160, 160, 160, 230));
  // Inset 0 is the legend, which QCustomPlot puts at the top right by default, where the north
  // arrow stands.
  plot_->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignLeft);

  // The picture lies under the colour map, above the grid.
  plot_->addLayer(QStringLiteral("picture"), plot_->layer(QStringLiteral("grid")),
                  QCustomPlot::limAbove);
  background_ = new QCPItemPixmap(plot_);
  background_->setObjectName(QStringLiteral("SitePlanBackground"));
  background_->setLayer(QStringLiteral("picture"));
  background_->setScaled(true, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  background_->setVisible(false);

  plot_->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
  // The size of the axis rectangle is settled by the layout, so a resized plot needs its ranges
  // fitted again before it is drawn.
  connect(plot_, &QCustomPlot::afterLayout, this, &SitePlanPlot::KeepInPlan);
  connect(plot_->xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this,
          &SitePlanPlot::KeepInPlan);
  connect(plot_->yAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this,
          &SitePlanPlot::KeepInPlan);
  Clear();
}

void SitePlanPlot::RemoveMarks() {
  // removeItem deletes the item, so both lists are emptied as well, or labels() and arrows() would
  // hand out dangling pointers.
  for (QCPItemText* label : labels_) plot_->removeItem(label);
  for (QCPItemLine* arrow : arrows_) plot_->removeItem(arrow);
  labels_.clear();
  arrows_.clear();
  masts_->data()->clear();
  receptors_->data()->clear();
  ShowZones({});
}

void SitePlanPlot::ShowBackground(const PlanBackground* picture) {
  // Each call starts from the full gradient, so that taking the picture away brings the opaque
  // colours back.
  QCPColorGradient gradient = ViridisGradient();
  if (!picture || picture->width == 0 || picture->height == 0) {
    background_->setVisible(false);
    colorMap_->setGradient(gradient);
    return;
  }
  // The image reads the picture's bytes in place, four to a pixel and with no gap between rows: a
  // width of 100 pixels means 400 bytes a row.
  const QImage image(picture->rgba.data(), static_cast<int>(picture->width),
                     static_cast<int>(picture->height), static_cast<int>(picture->width * 4),
                     QImage::Format_RGBA8888);
  background_->setPixmap(QPixmap::fromImage(image));
  background_->topLeft->setCoords(picture->west, picture->north);
  background_->bottomRight->setCoords(picture->east, picture->south);
  background_->setVisible(true);
  // The colours at half strength, so that the picture shows through them.
  QMap<double, QColor> stops = gradient.colorStops();
  for (QColor& c : stops) c.setAlpha(150);
  gradient.setColorStops(stops);
  colorMap_->setGradient(gradient);
}

void SitePlanPlot::ShowZones(std::span<const TierZone> zones) {
  const QString names[] = {QStringLiteral("Above the general public limit"),
                           QStringLiteral("Above the occupational limit")};
  // Both curves are emptied first, so that a tier absent from the zones, or present without
  // polygons, keeps neither outline nor legend entry.
  for (QCPCurve* c : zones_) {
    c->data()->clear();
    c->removeFromLegend();
    c->setVisible(false);
  }
  bool any = false;
  for (const TierZone& z : zones) {
    QCPCurve* curve = zones_[PlanSite::Index(z.tier)];
    QVector<double> xs, ys;
    // All the rings of a zone share one curve. The NaN point after each ring breaks the line,
    // which would otherwise run from the ring's last point to the first point of the next.
    const auto ring = [&](const PlanRing& r) {
      for (const PlanPoint& p : r) {
        xs << p.x;
        ys << p.y;
      }
      xs << kNaN;
      ys << kNaN;
    };
    for (const ZonePolygon& polygon : z.polygons) {
      ring(polygon.outer);
      for (const PlanRing& hole : polygon.holes) ring(hole);
    }
    if (xs.isEmpty()) continue;
    curve->setData(xs, ys);
    curve->setName(names[PlanSite::Index(z.tier)]);
    curve->setVisible(true);
    curve->addToLegend();
    any = true;
  }
  plot_->legend->setVisible(any);
}

void SitePlanPlot::Clear() {
  // Let go before anything else, so that a later layout or range change cannot reach a view that
  // its owner has destroyed.
  view_ = nullptr;
  RemoveMarks();
  colorMap_->data()->clear();
  for (QCPAbstractItem* item :
       {static_cast<QCPAbstractItem*>(scaleBar_), static_cast<QCPAbstractItem*>(scaleText_),
        static_cast<QCPAbstractItem*>(north_), static_cast<QCPAbstractItem*>(northText_)}) {
    item->setVisible(false);
  }
}

bool SitePlanPlot::Show(const PlanView& view) {
  Clear();
  const SitePlan& plan = view.plan();
  const PlanGrid& g = plan.grid;
  const double largest = view.LargestFigure();
  // Written as a negation so that a NaN is turned away too; the plot is then left cleared.
  if (!(largest > 0)) return false;
  const int cols = static_cast<int>(g.columns);
  const int rows = static_cast<int>(g.rows);
  // QCustomPlot takes the range from the centre of the first cell to the centre of the last: three
  // columns at 0, 10 and 20 m give 0 to 20, not -5 to 25.
  auto* data = new QCPColorMapData(cols, rows, QCPRange(g.x0, g.X(g.columns - 1)),
                                   QCPRange(g.y0, g.Y(g.rows - 1)));
  double lowest = largest;
  for (int r = 0; r < rows; ++r) {
    // The figures lie row by row, starting at y0: with 100 columns, row 2 and column 5 is figure
    // 205.
    const std::size_t first = static_cast<std::size_t>(r) * g.columns;
    for (int c = 0; c < cols; ++c) {
      const double v = view.Figure(first + static_cast<std::size_t>(c));
      // The logarithmic scale has no place for nothing.
      data->setCell(c, r, v > 0 ? v : kNaN);
      if (v > 0) lowest = std::min(lowest, v);
    }
  }
  // The map takes ownership of the data and deletes what it held before.
  colorMap_->setData(data);
  colorMap_->setDataRange(ShownDensityRange(lowest, largest));
  colorScale_->setLabel(GraphYTitle(view.unit()));

  const LoadedSite& site = view.site();
  const double arrowLength = kArrowShare * std::max(g.x1 - g.x0, g.y1 - g.y0);
  for (std::size_t a = 0; a < site.antennas.size(); ++a) {
    const AntennaPlacement& p = site.placements[a];
    masts_->addData(p.x, p.y);
    // Below and left of the mark, where the receptors' names (above and right) are not.
    QCPItemText* name =
        Label(plot_, QString::fromStdString(site.antennas[a].name), Qt::AlignRight | Qt::AlignTop);
    name->position->setCoords(p.x, p.y);
    name->setPadding(QMargins(2, 6, 8, 1));
    labels_.push_back(name);
    // Antennas without a direction get no arrow, so an index into arrows_ is not an index into
    // labels_ or the site's antennas.
    if (!view.Directional(a)) continue;
    auto* arrow = new QCPItemLine(plot_);
    arrow->setPen(QPen(Qt::white, 2));
    arrow->setHead(QCPLineEnding(QCPLineEnding::esSpikeArrow, 10, 12));
    const auto [ex, ey] = PointTowards(p.x, p.y, p.orientation, arrowLength);
    arrow->start->setCoords(p.x, p.y);
    arrow->end->setCoords(ex, ey);
    arrows_.push_back(arrow);
  }
  for (const ReceptorExposure& r : view.receptors()) {
    receptors_->addData(r.receptor->x, r.receptor->y);
    QString text = QString::fromStdString(r.receptor->name) + QStringLiteral(": ");
    // Where a general public limit is defined, the label gives the percentage of it, whatever unit
    // the view uses.
    if (view.planSite().Defined(LimitTier::GeneralPublic)) {
      text += QString::number(r.exposure.percent[0], 'g', 3) + QStringLiteral(" %");
    } else {
      text += PlanFigureText(view.Figure(r.exposure), view.unit());
    }
    QCPItemText* label = Label(plot_, text, Qt::AlignLeft | Qt::AlignBottom);
    label->position->setCoords(r.receptor->x, r.receptor->y);
    label->setPadding(QMargins(8, 1, 2, 6));
    labels_.push_back(label);
  }
  for (QCPAbstractItem* item :
       {static_cast<QCPAbstractItem*>(scaleBar_), static_cast<QCPAbstractItem*>(scaleText_),
        static_cast<QCPAbstractItem*>(north_), static_cast<QCPAbstractItem*>(northText_)}) {
    item->setVisible(true);
  }
  // Set ahead of the ranges, because their signals run KeepInPlan, which returns at once without a
  // view.
  view_ = &view;
  plot_->xAxis->setRange(g.x0, g.x1);
  plot_->yAxis->setRange(g.y0, g.y1);
  // setRange sends no signal when the range is unchanged, so the fit is also asked for directly.
  KeepInPlan();
  return true;
}

void SitePlanPlot::KeepInPlan() {
  // The setRange calls below signal back into this method; keeping_ ends that recursion.
  if (!view_ || keeping_) return;
  const QRect area = plot_->axisRect()->rect();
  // Without a laid-out area the divisions below have no meaning; afterLayout calls again once
  // there is one.
  if (area.width() < 2 || area.height() < 2) return;
  keeping_ = true;
  const PlanGrid& g = view_->plan().grid;
  const double planWidth = g.x1 - g.x0;
  const double planHeight = g.y1 - g.y0;
  // Metres per pixel: no coarser than the whole plan in sight, no finer than 20 pixels a cell.
  const double whole = std::max(planWidth / area.width(), planHeight / area.height());
  const double finest = g.step / 20;
  // Only the x range sets the scale. A plan of 400 by 200 m on 800 by 500 pixels gives whole =
  // max(0.5, 0.4) = 0.5 m a pixel, and a step of 5 m gives finest = 0.25; an x range of 600 m asks
  // for 0.75 and gets 0.5. The inner max keeps the upper bound from falling below the lower one,
  // which std::clamp does not allow.
  const double scale =
      std::clamp(plot_->xAxis->range().size() / area.width(), finest, std::max(whole, finest));
  // A side longer than the plan is centred on it: 250 m over a plan from 0 to 200 gives centre 100
  // and a range of -25 to 225. A shorter one is pushed inwards: 200 m wide around 50 on a plan
  // from 0 to 400 moves to centre 100.
  const auto place = [](double centre, double size, double low, double high) {
    if (size >= high - low) return (low + high) / 2;
    return std::clamp(centre, low + size / 2, high - size / 2);
  };
  const double width = scale * area.width();
  const double height = scale * area.height();
  const double cx = place(plot_->xAxis->range().center(), width, g.x0, g.x1);
  const double cy = place(plot_->yAxis->range().center(), height, g.y0, g.y1);
  plot_->xAxis->setRange(cx - width / 2, cx + width / 2);
  plot_->yAxis->setRange(cy - height / 2, cy + height / 2);

  // Computed after the ranges are set, since the bar is placed from their lower ends: a width of
  // 400 m starting at 0 passes 100 m to ScaleBarLength and starts the bar at 20 m.
  const double bar = ScaleBarLength(kScaleBarShare * width);
  const double left = plot_->xAxis->range().lower + 0.05 * width;
  const double bottom = plot_->yAxis->range().lower + 0.06 * height;
  scaleBar_->start->setCoords(left, bottom);
  scaleBar_->end->setCoords(left + bar, bottom);
  scaleText_->position->setCoords(left + bar / 2, bottom + 0.015 * height);
  scaleText_->setText(QString::number(bar, 'g', 6) + QStringLiteral(" m"));
  keeping_ = false;
}

}  // namespace tolvane
