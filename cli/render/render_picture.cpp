#include "cli/render/render_picture.hpp"

#include <qcustomplot.h>

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QLocale>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "calc/compliance.hpp"
#include "calc/far_field.hpp"
#include "common/failure.hpp"
#include "common/worker_pool.hpp"
#include "pictures/field_map_plot.hpp"
#include "pictures/graph.hpp"
#include "pictures/graph_file.hpp"
#include "pictures/graph_overlay.hpp"
#include "pictures/report.hpp"
#include "study/conditions.hpp"
#include "study/plan_view.hpp"

namespace tolvane {
namespace {

// The PNG case leaves the switch to share the last return, which also serves a value that matches
// no case.
GraphFormat FormatOf(RenderFormat format) {
  switch (format) {
    case RenderFormat::Svg:
      return GraphFormat::Svg;
    case RenderFormat::Pdf:
      return GraphFormat::Pdf;
    case RenderFormat::Png:
      break;
  }
  return GraphFormat::Png;
}

// Runs `draw`, which replots `plot`, with its layers hidden: the helper has no screen, so the
// plot is drawn only once, into the file, rather than into its widget's buffers first.
template <typename Draw>
void DrawOnlyIntoTheFile(QCustomPlot& plot, Draw draw) {
  std::vector<QCPLayer*> hidden;
  for (int i = 0; i < plot.layerCount(); ++i) {
    QCPLayer* layer = plot.layer(i);
    if (!layer->visible()) continue;
    layer->setVisible(false);
    hidden.push_back(layer);
  }
  draw();
  for (QCPLayer* layer : hidden) layer->setVisible(true);
}

// The graph as the window sets it up for a sweep: the Y-axis mode, the limit lines and the
// maximum marker, the unit, a site's antennas beside the sum, then the points one by one.
void DrawCurve(const RenderRequest& q, Graph& graph) {
  if (q.yAxisLinear) {
    graph.SetGraphType(GraphType::Line);
    graph.SetSecondYAxisSetting(1);
  } else {
    graph.SetGraphType(GraphType::LogLin);
    graph.SetSecondYAxisSetting(0);
  }
  auto* overlay = new GraphOverlay(graph);
  overlay->SetChoice(q.limits, q.unit);
  overlay->SetNearFieldReach([reach = q.nearFieldReach] { return reach; });
  if (!q.limitLevels[0].empty() || !q.limitLevels[1].empty()) {
    // A site's antennas each at its own limits, drawn as the window draws them.
    GraphOverlay::LimitLevels levels;
    for (int t = 0; t < 2; ++t) {
      for (std::size_t i = 0; i < q.limitLevels[t].size(); ++i) {
        levels.tiers[t].push_back({q.x[i], q.limitLevels[t][i]});
      }
    }
    levels.percent = q.percent;
    for (const RenderPart& p : q.parts) levels.partPercents.push_back(p.percent);
    overlay->SetLimitLevels([levels] { return std::optional(levels); });
  }
  if (!q.parts.empty()) {
    std::vector<GraphPart> parts;
    for (const RenderPart& p : q.parts) parts.push_back({p.name, q.positions, p.density});
    graph.SetParts(kSiteTotalName, std::move(parts));
  }
  graph.Discard();
  graph.SetNumberOfPoints(static_cast<int>(q.x.size()));
  for (std::size_t i = 0; i < q.x.size(); ++i) {
    graph.SelectPoint(static_cast<int>(i) + 1);
    graph.SetValue(q.density[i]);
    graph.SetXPosition(q.positions[i]);
  }
  DrawOnlyIntoTheFile(*graph.plot(), [&graph] { graph.Draw(); });
}

// The site's plan computed as the tool computed it, from the same inputs with the same core.
std::optional<ReportPlan> ReportPlanOf(const RenderPlan& p, DensityUnit unit) {
  LoadedSite site;
  site.antennas = p.antennas;
  site.placements = p.placements;
  site.description.receptors = p.receptors;
  site.description.distance = p.distance;
  std::optional<PlanGrid> grid;
  if (p.extent) {
    const std::array<double, 5>& e = *p.extent;
    try {
      grid = MakePlanGrid(e[0], e[1], e[2], e[3], e[4]);
    } catch (const Failure& refused) {
      throw std::runtime_error("the request's plan: " + refused.detail());
    }
  }
  std::shared_ptr<const PlanView> view;
  try {
    WorkerPool pool(AvailableCores(), true);
    view = std::make_shared<const PlanView>(std::move(site), p.heights, p.limits, unit, pool, grid);
  } catch (const std::invalid_argument& bad) {
    throw std::runtime_error(std::string("the request's plan: ") + bad.what());
  }
  return DrawReportPlan(std::move(view), p.zones);
}

QByteArray Report(const RenderRequest& q, Graph& graph) {
  ReportContents c;
  c.made = QDateTime::currentDateTime();
  c.modelName = QString::fromUtf8(q.modelName);
  c.model = q.model;
  c.pattern = q.pattern;
  c.maximum = q.maximum;
  c.plot = graph.plot();
  c.evaluationHeights = q.evaluationHeights;
  if (!q.x.empty()) c.nearFieldNote = NearFieldSentence(q.nearFieldReach, q.x.back());
  if (q.site) {
    // A site's verdict comes whole from the tool, each antenna judged at its own frequency.
    ReportSite site;
    site.distance = q.site->distance;
    site.intervals = q.site->intervals;
    site.antennas = q.site->antennas;
    c.site = std::move(site);
    if (q.plan) c.plan = ReportPlanOf(*q.plan, q.unit);
    if (q.standard != LimitStandard::None) {
      ReportCompliance compliance{{q.standard, q.frequencyMHz, q.unit}, q.site->summary};
      compliance.site = true;
      compliance.siteDefined[0] = q.site->defined[0];
      compliance.siteDefined[1] = q.site->defined[1];
      c.compliance = compliance;
    }
    return ReportPdf(c, ReportPageSize(QLocale()));
  }
  if (q.standard != LimitStandard::None) {
    std::vector<CurvePoint> curve;
    curve.reserve(q.x.size());
    for (std::size_t i = 0; i < q.x.size(); ++i) curve.push_back({q.x[i], q.density[i]});
    c.compliance = ReportCompliance{{q.standard, q.frequencyMHz, q.unit},
                                    SummariseCompliance(curve, q.limits, q.antennaHeight)};
  }
  return ReportPdf(c, ReportPageSize(QLocale()));
}

QByteArray Map(const RenderRequest& q) {
  const FieldMap& map = q.map;
  if (map.x.size() < 2 || map.heights.size() < 2) {
    throw std::runtime_error("a map picture needs two heights and two distances or more");
  }
  QCustomPlot plot;
  FieldMapPlot drawing(&plot);
  if (!drawing.Show(map, q.limits, map.heights.front(), map.heights.back())) {
    throw std::runtime_error("the power density is 0 everywhere on the map");
  }
  DrawOnlyIntoTheFile(plot, [&plot] { plot.replot(); });
  EvaluationConditions conditions;
  conditions.standard = q.standard;
  conditions.frequencyMHz = q.frequencyMHz;
  conditions.eachOwnFrequency = q.site.has_value();
  conditions.unit = q.unit;
  return GraphFileBytes(plot, FormatOf(q.format), GraphFileSize(plot), QStringLiteral("Field Map"),
                        FieldMapCaption(conditions, map.heights.front(), map.heights.back()));
}

}  // namespace

QByteArray RenderPicture(const RenderRequest& q) {
  if (q.kind == RenderKind::Map) return Map(q);
  if (q.x.empty()) throw std::runtime_error("the request has no curve to draw");
  Graph graph;
  DrawCurve(q, graph);
  if (q.kind == RenderKind::Report) return Report(q, graph);
  EvaluationConditions conditions;
  conditions.heights = q.evaluationHeights;
  conditions.standard = q.standard;
  conditions.frequencyMHz = q.frequencyMHz;
  conditions.eachOwnFrequency = !q.parts.empty();  // a site's antennas
  conditions.unit = q.unit;
  return GraphFileBytes(*graph.plot(), FormatOf(q.format), GraphFileSize(*graph.plot()), {},
                        QString::fromStdString(ConditionsText(conditions)));
}

void LoadPictureFonts() {
  // The graph, its caption and the report are set in Arial; the axes' numbers in the default.
  for (const bool bold : {false, true}) {
    QFont font(QStringLiteral("Arial"));
    font.setBold(bold);
    QFontMetrics(font).height();
  }
  QFontMetrics(QApplication::font()).height();
}

}  // namespace tolvane
