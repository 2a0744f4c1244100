/*
 * Builds the power density report as PDF bytes from plain values, and also gives its single lines
 * and rows as text. ReportPdf drives it: it opens a painter on a PDF writer, then hands
 * paragraphs, headings, tables and pictures from top to bottom to one PageFlow, which keeps the
 * current line and turns the page. The table functions turn inputs, limits, antennas and receptors
 * into a plain Table of strings, so that units and wording are settled before anything is measured
 * or drawn. Limits are optional throughout: where they are given, their unit takes the place of
 * the report's own. SiteReport and DrawReportPlan prepare parts of the contents before ReportPdf
 * is called.
 */
#include "pictures/report.hpp"

#include <qcustomplot.h>

#include <QBuffer>
#include <QLocale>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>
#include <vector>

#include "calc/density_units.hpp"
#include "calc/exposure_limits.hpp"
#include "common/failure.hpp"
#include "common/messages.hpp"
#include "common/number_format.hpp"
#include "pictures/graph_overlay.hpp"
#include "pictures/help_messages.hpp"
#include "pictures/picture_fonts.hpp"
#include "pictures/site_plan_plot.hpp"
#include "platform/qt_text.hpp"

namespace tolvane {
namespace {

// Only this one is in millimetres; the gaps and the padding below are in the page's pixels, whose
// size follows from the writer's resolution.
constexpr double kMarginMm = 18;
constexpr double kLineGap = 3;
constexpr double kSectionGap = 14;
constexpr double kCellPadding = 3;
// The graph's height for its width, as on a screen.
constexpr double kGraphAspect = 0.55;
// The plan's: nearer a square, its metres being square.
constexpr double kPlanAspect = 0.8;

QFont ReportFont(double points, bool bold = false) { return PictureFont(points, bold); }

// The length is passed on because a string_view need not end in a null character.
QString Text(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
QString General(double v) { return QString::fromStdString(FormatGeneral(v)); }
QString Significant(double v) { return QString::fromStdString(FormatSignificant(v)); }

// A density with its unit, in the unit chosen; in uW/cm^2 when that unit needs a limit that
// there is not.
QString DensityText(double microwatts, const ComplianceChoice& choice,
                    const std::optional<double>& generalLimit) {
  // Unit and value change together in the fallback, so the label printed still belongs to the
  // number.
  DensityUnit unit = choice.unit;
  std::optional<double> v = ConvertDensity(microwatts, unit, generalLimit);
  if (!v) {
    unit = DensityUnit::MicrowattsPerCm2;
    v = microwatts;
  }
  return Significant(*v) + QLatin1Char(' ') + Text(UnitLabel(unit));
}

// Strings ready to print. `widths` needs an entry for each cell of the header and of the rows, as
// the cells look up their width by index, and its fractions add up to 1 so that the columns fill
// the table.
struct Table {
  QString caption;
  std::vector<double> widths;  // fractions of the table's width
  QStringList header;
  std::vector<QStringList> rows;
};

// Text blocks down the page, a new page when the next block does not fit.
class PageFlow {
 public:
  // The page's size is read once, here, so page size, margins and resolution must be set on the
  // writer before. The area starts at 0, 0 because the writer puts the painter's origin at the
  // corner inside the margins and reports its width and height without them.
  PageFlow(QPdfWriter& writer, QCPPainter& painter)
      : writer_(writer), painter_(painter), area_(0, 0, writer.width(), writer.height()) {
    y_ = area_.top();
  }

  double width() const { return area_.width(); }
  double left() const { return area_.left(); }
  double y() const { return y_; }

  // Call this before drawing a block, with its whole height. With the bottom at 1000 and the line
  // at 900, a block of 150 would end at 1050 and so starts a new page. At the top of a page there
  // is no break, since a block taller than a page would fit no better on the next one and would
  // only leave an empty page behind.
  void Need(double height) {
    if (y_ + height <= area_.bottom() || y_ == area_.top()) return;
    if (!writer_.newPage()) throw Failure(FailureKind::DeviceIoError);
    y_ = area_.top();
  }
  // Space between blocks turns no page itself. It is cut off at the bottom, and the next block's
  // Need then starts at the top of a new page without the rest of the gap.
  void Gap(double height) {
    y_ += height;
    if (y_ > area_.bottom()) y_ = area_.bottom();
  }
  void Advance(double height) { y_ += height; }

  // The height of 1e6 leaves the text unbounded downwards, so that just the width makes it wrap.
  // Measuring changes the painter's font even though the method is const, which is why the drawing
  // code sets its font again after measuring.
  double Measure(const QString& text, const QFont& font, double width) const {
    painter_.setFont(font);
    return painter_.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap | Qt::AlignLeft, text)
        .height();
  }

  // A wrapped paragraph across the page.
  void Paragraph(const QString& text, const QFont& font) {
    // Measured with the same font, width and flags as the drawing below; otherwise the text could
    // wrap into more lines than were reserved.
    const double h = Measure(text, font, width());
    Need(h);
    painter_.setFont(font);
    painter_.setPen(Qt::black);
    painter_.drawText(QRectF(left(), y_, width(), h), Qt::TextWordWrap | Qt::AlignLeft, text);
    y_ += h + kLineGap;
  }

  void Heading(const QString& text) {
    const QFont font = ReportFont(11, true);
    // A heading never ends a page on its own.
    Need(Measure(text, font, width()) + 3 * Measure(QStringLiteral("X"), ReportFont(9), width()));
    // Paragraph asks for room once more, but for less than was just reserved, so it can't move the
    // heading to another page.
    Paragraph(text, font);
  }

  // Must add up the same parts that DrawTable draws, since Tables reserves the page by this
  // figure. Both go through CaptionHeight and RowHeight; the two ruled lines take no height of
  // their own.
  double TableHeight(const Table& t, double width) const {
    double h = CaptionHeight(t, width) + RowHeight(t.header, t, width, true);
    for (const QStringList& row : t.rows) h += RowHeight(row, t, width, false);
    return h;
  }

  // A table at x, from the current line; the line stays where it was.
  double DrawTable(const Table& t, double x, double width) {
    // A local copy moves down the table, so that the next table beside it can start from the same
    // y_.
    double y = y_;
    if (!t.caption.isEmpty()) {
      const double h = CaptionHeight(t, width);
      painter_.setFont(ReportFont(9, true));
      painter_.setPen(Qt::black);
      painter_.drawText(QRectF(x, y, width, h), Qt::TextWordWrap | Qt::AlignLeft, t.caption);
      y += h;
    }
    y = DrawRow(t.header, t, x, y, width, true);
    // The pen is set after the row because DrawRow leaves its own behind. The black line parts the
    // header from the rows; the thinner grey one below closes the table.
    painter_.setPen(QPen(Qt::black, 0.8));
    painter_.drawLine(QPointF(x, y), QPointF(x + width, y));
    for (const QStringList& row : t.rows) y = DrawRow(row, t, x, y, width, false);
    painter_.setPen(QPen(QColor(160, 160, 160), 0.5));
    painter_.drawLine(QPointF(x, y), QPointF(x + width, y));
    return y - y_;
  }

  // Tables side by side, each in its share of the width.
  void Tables(const std::vector<std::pair<const Table*, double>>& tables) {
    const double gap = 24;
    // The gaps are taken off before the shares are applied. With a width of 1000 and shares of
    // 0.45 and 0.55, 976 is left: the tables are 439.2 and 536.8 wide, the second starts at 463.2
    // and ends at 1000. The list must hold at least one table, as size() - 1 is unsigned, and the
    // shares must add up to 1 to fill the page.
    const double space = width() - gap * static_cast<double>(tables.size() - 1);
    double tallest = 0;
    for (const auto& [t, share] : tables)
      tallest = std::max(tallest, TableHeight(*t, space * share));
    // The whole group is kept on one page, so the tallest table is found before the first is
    // drawn: a page break between two of them would tear the row apart. A table is not split over
    // pages.
    Need(tallest);
    double x = left();
    for (const auto& [t, share] : tables) {
      DrawTable(*t, x, space * share);
      x += space * share + gap;
    }
    y_ += tallest + kLineGap;
  }

  void Picture(QCustomPlot& plot, double aspect = kGraphAspect) {
    // The plot is drawn in whole pixels, so both sides are cut down: a width of 701 at an aspect
    // of 0.55 gives 385.55 and so 385.
    const int w = static_cast<int>(width());
    const int h = static_cast<int>(width() * aspect);
    Need(h);
    // Moving the origin and clipping let the plot draw itself from 0, 0 without running over its
    // neighbours. The matching restore brings back page coordinates, on which the other blocks
    // rely.
    painter_.save();
    painter_.translate(left(), y_);
    painter_.setClipRect(QRect(0, 0, w, h));
    // The modes add up. The first tells QCustomPlot that it draws into a vector format, the second
    // makes it bypass its caches, such as the one that keeps labels as pixmaps, so that text stays
    // text in the PDF.
    painter_.setMode(QCPPainter::pmVectorized);
    painter_.setMode(QCPPainter::pmNoCaching);
    plot.toPainter(&painter_, w, h);
    painter_.restore();
    y_ += h + kLineGap;
  }

 private:
  // Nothing for an empty caption, in step with DrawTable, which then draws none. The gap parts the
  // caption from the header row.
  double CaptionHeight(const Table& t, double width) const {
    if (t.caption.isEmpty()) return 0;
    return Measure(t.caption, ReportFont(9, true), width) + kLineGap;
  }

  // The tallest cell sets the height of the row. Text wraps within its column less the padding on
  // both sides: in a table 500 wide, a fraction of 0.17 gives a column of 85 and 79 for the text.
  // `header` selects the bold font, which wraps differently, so it must be the same here as in
  // DrawRow.
  double RowHeight(const QStringList& cells, const Table& t, double width, bool header) const {
    const QFont font = ReportFont(9, header);
    double h = 0;
    for (qsizetype i = 0; i < cells.size(); ++i) {
      const double w = width * t.widths[static_cast<std::size_t>(i)] - 2 * kCellPadding;
      h = std::max(h, Measure(cells[i], font, w));
    }
    return h + 2 * kCellPadding;
  }

  // Gives back the y where the next row starts, so that the rows can be chained.
  double DrawRow(const QStringList& cells, const Table& t, double x, double y, double width,
                 bool header) {
    const double h = RowHeight(cells, t, width, header);
    painter_.setFont(ReportFont(9, header));
    painter_.setPen(Qt::black);
    for (qsizetype i = 0; i < cells.size(); ++i) {
      const double w = width * t.widths[static_cast<std::size_t>(i)];
      painter_.drawText(QRectF(x + kCellPadding, y + kCellPadding, w - 2 * kCellPadding, h),
                        Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, cells[i]);
      x += w;
    }
    return y + h;
  }

  // Writer and painter are borrowed and must outlive the flow; in ReportPdf the three share one
  // block and are declared in that order.
  QPdfWriter& writer_;
  QCPPainter& painter_;
  QRectF area_;
  // The top of the next block, in page pixels. Paragraph, Tables and Picture move it past what
  // they drew plus a line gap.
  double y_ = 0;
};

// Numbers that the model holds as text are shown as they were entered, converted from Windows-1252
// but not parsed or rounded.
Table InputsTable(const ModelValues& m) {
  Table t{QStringLiteral("The model"),
          {0.58, 0.42},
          {QStringLiteral("Input"), QStringLiteral("Value")},
          {}};
  auto row = [&t](const char* label, const QString& value) {
    t.rows.push_back({QString::fromUtf8(label), value});
  };
  row("Distance (m)", FromCp1252(m.distance));
  row("Horizontal ERP (W)", FromCp1252(m.horizontalErp));
  row("Vertical ERP (W)", FromCp1252(m.verticalErp));
  row("Antenna height (m)", FromCp1252(m.antennaHeight));
  // The stored type counts from 0 and a negative one means no choice; the report counts from 1, so
  // type 0 is printed as "1: " and its name.
  row("Antenna type", m.antennaType < 0 ? QStringLiteral("none selected")
                                        : QString::number(m.antennaType + 1) +
                                              QStringLiteral(": ") + FromCp1252(m.antennaName));
  row("Number of elements", FromCp1252(m.numberOfElements));
  row("Element spacing (wavelengths)", FromCp1252(m.elementSpacing));
  row("Y axis", m.yAxisLinear ? QStringLiteral("Linear") : QStringLiteral("Logarithmic"));
  row("Sample points",
      m.onePerMeter ? QStringLiteral("One per metre") : QStringLiteral("Fixed number"));
  row("Number of sample points", QString::number(m.numberOfSamplePoints));
  return t;
}

Table PatternTableRows(const ModelValues& m, const PatternTable& pattern) {
  const QString name =
      m.antennaType < 0 ? QStringLiteral("no antenna type") : FromCp1252(m.antennaName);
  Table t{QStringLiteral("Relative field of ") + name,
          {0.4, 0.3, 0.3},
          {QStringLiteral("Angle below horizontal (\u00b0)"), QStringLiteral("Horizontal"),
           QStringLiteral("Vertical")},
          {}};
  // The angle is not stored but follows from the index, so entry i of both columns must belong to
  // i steps below the horizontal.
  for (int i = 0; i < kPatternPoints; ++i) {
    t.rows.push_back({General(kPatternStepDegrees * i), General(pattern.Horizontal[i]),
                      General(pattern.Vertical[i])});
  }
  return t;
}

// Beside field strengths the percent is said to be of the power density limit.
QString MaximumPercentHeader(DensityUnit unit) {
  if (unit != DensityUnit::VoltsPerMetre) return QStringLiteral("Maximum, % of limit");
  return QStringLiteral("Maximum, % ") + Text(PercentOfLimitWords(unit));
}

// One row per tier, in three cases tested in this order: a site's tier without a limit for some
// antenna, a single model's tier without a limit, and a tier that was judged. The first two leave
// the remaining cells empty, so that no verdict appears where there was nothing to compare with.
Table LimitsTable(const ReportCompliance& c) {
  Table t{QString(),
          {0.17, 0.17, 0.14, 0.16, 0.36},
          {QStringLiteral("Tier"), QStringLiteral("Limit"), MaximumPercentHeader(c.choice.unit),
           QStringLiteral("Verdict"), QStringLiteral("Above the limit")},
          {}};
  // Both rows convert by the general public limit, the occupational one too, so the densities in
  // the table stay on one scale.
  const std::optional<double>& general = c.summary.generalPublic.limit;
  for (LimitTier tier : {LimitTier::GeneralPublic, LimitTier::Occupational}) {
    const TierVerdict& v = c.summary[tier];
    const QString name = Text(TierName(tier));
    // siteDefined holds the general public at 0 and the occupational tier at 1.
    if (c.site && !c.siteDefined[tier == LimitTier::GeneralPublic ? 0 : 1]) {
      t.rows.push_back({name, QStringLiteral("not defined at the frequency of every antenna"),
                        QString(), QString(), QString()});
      continue;
    }
    // A site goes on without a common limit, because its percent is a sum over antennas that may
    // each have a different one; the limit cell then reads "each antenna's own". For a single
    // model a missing limit means there is nothing to judge. A custom standard is named without a
    // frequency.
    if (!v.limit && !c.site) {
      QString undefined = QStringLiteral("not defined");
      if (c.choice.standard != LimitStandard::Custom) {
        undefined +=
            QStringLiteral(" at ") + Significant(c.choice.frequencyMHz) + QStringLiteral(" MHz");
      }
      t.rows.push_back({name, undefined, QString(), QString(), QString()});
      continue;
    }
    const QString percent = v.percent ? Significant(*v.percent) + QStringLiteral(" %") : QString();
    const QString ranges =
        v.ranges.empty() ? QStringLiteral("nowhere")
                         : QString::fromStdString(ExceedanceText(v.ranges, c.summary.lastDistance));
    QString limit =
        v.limit ? DensityText(*v.limit, c.choice, general) : QStringLiteral("each antenna's own");
    // The percent beside it is one of power density, so the limit is repeated in that quantity
    // next to the field strength.
    if (v.limit && c.choice.unit == DensityUnit::VoltsPerMetre) {
      limit += QStringLiteral(" (") + Text(FormatSignificant(*v.limit)) +
               QStringLiteral(" \u00b5W/cm\u00b2)");
    }
    t.rows.push_back({name, limit, percent,
                      v.exceeded ? QStringLiteral("Exceeded") : QStringLiteral("Within the limit"),
                      ranges});
  }
  return t;
}

// Numbers the report got back from a conversion (ERP from EIRP) without their last bits.
QString Value(double v) { return QString::fromStdString(FormatSignificant(v, 10)); }

Table SiteInputsTable(const ReportSite& site) {
  Table t{QStringLiteral("The site's antennas, ground distance 0 m to ") + General(site.distance) +
              QStringLiteral(" m in ") + QString::number(site.intervals) +
              QStringLiteral(" intervals"),
          {0.16, 0.08, 0.12, 0.12, 0.1, 0.16, 0.1, 0.16},
          {QStringLiteral("Antenna"), QStringLiteral("MHz"), QStringLiteral("Horizontal ERP (W)"),
           QStringLiteral("Vertical ERP (W)"), QStringLiteral("Height (m)"),
           QStringLiteral("Antenna type"), QStringLiteral("Elements"),
           QStringLiteral("Spacing (wavelengths)")},
          {}};
  for (const ReportAntenna& a : site.antennas) {
    // The cells follow the header's order. The powers, height, elements and spacing keep up to ten
    // digits through Value, and a dash stands for a type without a name.
    t.rows.push_back({QString::fromStdString(a.name), Significant(a.frequencyMHz),
                      Value(a.horizontalErp), Value(a.verticalErp), Value(a.height),
                      a.typeName.empty() ? QStringLiteral("-") : QString::fromStdString(a.typeName),
                      Value(a.elements), Value(a.spacing)});
  }
  return t;
}

// Each antenna at the site's maximum, in the unit of the report.
Table SharesTable(const ReportSite& site, const ReportCompliance* c, DensityUnit unit) {
  // Without limits a default choice carries just the unit, so DensityText serves both cases.
  // `general` is then empty too, and a unit that depends on a limit falls back to uW/cm^2.
  ComplianceChoice choice = c ? c->choice : ComplianceChoice{};
  if (!c) choice.unit = unit;
  const std::optional<double> general = c ? c->summary.generalPublic.limit : std::nullopt;
  Table t{QStringLiteral("Each antenna at the site's maximum"), {}, {}, {}};
  t.header = {QStringLiteral("Antenna"), QStringLiteral("Power density"),
              QStringLiteral("Share of the total")};
  t.widths = {0.3, 0.4, 0.3};
  if (c) {
    // Beside field strengths a percent of "it" would read as one of the field strength limit.
    const QString ofIt = choice.unit == DensityUnit::VoltsPerMetre
                             ? QStringLiteral("% of its power density limit")
                             : QStringLiteral("% of it");
    // Two more columns per tier, the limit and the percent of it, take the table from three to
    // seven. Header, widths and the cells added in the loop below must change together.
    t.header << QStringLiteral("General public limit") << ofIt
             << QStringLiteral("Occupational limit") << ofIt;
    t.widths = {0.16, 0.16, 0.1, 0.17, 0.12, 0.17, 0.12};
  }
  const auto percent = [](const std::optional<double>& v) {
    return v ? Significant(*v) + QStringLiteral(" %") : QStringLiteral("-");
  };
  for (const ReportAntenna& a : site.antennas) {
    QStringList row = {QString::fromStdString(a.name), DensityText(a.density, choice, general),
                       percent(a.sharePercent)};
    if (c) {
      for (LimitTier tier : {LimitTier::GeneralPublic, LimitTier::Occupational}) {
        const std::optional<double>& limit = a.limits[tier];
        // An antenna may have no limit for a tier at its frequency; the row keeps its cell all the
        // same, so that the columns stay aligned.
        row << (limit ? DensityText(*limit, choice, general) : QStringLiteral("not defined"))
            << percent(tier == LimitTier::GeneralPublic ? a.percentOfGeneralPublic
                                                        : a.percentOfOccupational);
      }
    }
    t.rows.push_back(row);
  }
  return t;
}

// The site's plan and its receptors, in the unit of the plan.
void PlanSection(PageFlow& flow, const ReportPlan& plan, const QFont& body) {
  // The caller has checked that both the view and the plot are there.
  const PlanView& view = *plan.view;
  // The heading goes with the picture onto the page.
  flow.Need(flow.width() * kPlanAspect +
            2 * flow.Measure(QStringLiteral("X"), ReportFont(11, true), flow.width()));
  flow.Heading(QStringLiteral("Site plan"));
  flow.Picture(*plan.plot, kPlanAspect);
  const PlanGrid& g = view.plan().grid;
  QString extent = QStringLiteral("The plan spans ") + General(g.x0) + QStringLiteral(" m to ") +
                   General(g.x1) + QStringLiteral(" m east and ") + General(g.y0) +
                   QStringLiteral(" m to ") + General(g.y1) +
                   QStringLiteral(" m north of the site's origin, a point every ") +
                   General(g.step) + QStringLiteral(" m.");
  // No largest reading means no second sentence. `leading` is an index into the antennas of the
  // view's site, so the name must be looked up in that same view.
  if (const std::optional<PlanReading> largest = view.Largest()) {
    extent +=
        QStringLiteral(" Largest on the plan: ") + Significant(largest->figure) + QLatin1Char(' ') +
        Text(UnitLabel(view.unit())) + QStringLiteral(" at x = ") + General(largest->x) +
        QStringLiteral(" m, y = ") + General(largest->y) + QStringLiteral(" m, most of it from ") +
        QString::fromStdString(view.site().antennas[largest->leading].name) + QLatin1Char('.');
  }
  flow.Paragraph(extent, body);
  // Without receptors the section ends with the text, and no table with a bare header is drawn.
  if (view.receptors().empty()) return;
  flow.Gap(kLineGap);
  Table t{QStringLiteral("The receptors"),
          {0.14, 0.07, 0.07, 0.09, 0.13, 0.13, 0.13, 0.12, 0.12},
          {QStringLiteral("Receptor"), QStringLiteral("x (m)"), QStringLiteral("y (m)"),
           QStringLiteral("Height (m)"), GraphYTitle(view.unit()),
           QStringLiteral("% of general public limit"), QStringLiteral("% of occupational limit"),
           QStringLiteral("Most from"), QStringLiteral("Verdict")},
          ReportReceptorRows(view)};
  flow.Tables({{&t, 1.0}});
}

}  // namespace

std::optional<ReportPlan> DrawReportPlan(std::shared_ptr<const PlanView> view,
                                         std::span<const TierZone> zones) {
  if (!view) return std::nullopt;
  ReportPlan plan;
  // The parameter is empty after the move; from here on the view is reached through the plan,
  // which shares its ownership and so keeps it alive for the picture.
  plan.view = std::move(view);
  plan.plot = std::make_shared<QCustomPlot>();
  // The plot is drawn into the report and never shown, so dragging and zooming are switched off.
  plan.plot->setInteractions({});
  auto* drawing = new SitePlanPlot(plan.plot.get());
  // Show comes before the zones, which are outlined on a plan that has been drawn. When it gives
  // false, the plot is released on return, with the plan's hold on the view.
  if (!drawing->Show(*plan.view)) return std::nullopt;
  if (!zones.empty()) drawing->ShowZones(zones);
  return plan;
}

// The nine cells of a row must stay in the order of the header and widths in PlanSection.
std::vector<QStringList> ReportReceptorRows(const PlanView& view) {
  std::vector<QStringList> rows;
  const bool judged = view.limits().Compares();
  for (const ReceptorExposure& r : view.receptors()) {
    const PointExposure& e = r.exposure;
    QStringList row = {QString::fromStdString(r.receptor->name), General(r.receptor->x),
                       General(r.receptor->y)};
    // A receptor's own height comes first. Otherwise the heights it was computed at are shown: a
    // single one as its number, several as their count, so three heights read "mean of 3".
    if (r.receptor->height) {
      row << General(*r.receptor->height);
    } else if (r.heights.size() == 1) {
      row << General(r.heights.front());
    } else {
      row << QStringLiteral("mean of ") + QString::number(r.heights.size());
    }
    row << Significant(view.Figure(e));
    // A tier without a defined limit gets a dash, as a percent of 0 would read like a result.
    for (LimitTier tier : {LimitTier::GeneralPublic, LimitTier::Occupational}) {
      row << (view.planSite().Defined(tier)
                  ? Significant(e.percent[PlanSite::Index(tier)]) + QStringLiteral(" %")
                  : QStringLiteral("-"));
    }
    row << QString::fromStdString(view.site().antennas[e.leading].name);
    // Whether there is anything to compare with is a property of the whole view, so without limits
    // the verdict is a dash in each row.
    row << (!judged       ? QStringLiteral("-")
            : r.Exceeds() ? QStringLiteral("Exceeded")
                          : QStringLiteral("Within the limits"));
    rows.push_back(row);
  }
  return rows;
}

// The axis is taken from the first antenna and stands for the whole site, so the antennas must
// share one distance and one number of intervals. A study without antennas leaves both at 0.
ReportSite SiteReport(const SiteStudy& study, const SiteVerdict& verdict,
                      const std::vector<std::string>& typeNames) {
  ReportSite site;
  const std::vector<SiteAntenna>& antennas = study.antennas();
  if (!antennas.empty()) {
    site.distance = antennas.front().inputs.D;
    site.intervals = antennas.front().inputs.N;
  }
  site.antennas = SiteReportAntennas(antennas, verdict, typeNames);
  return site;
}

EvaluationConditions ReportConditions(const ReportContents& c) {
  EvaluationConditions conditions;
  conditions.heights = c.evaluationHeights;
  // Either sign of a site is enough: the antennas in the contents, or limits that were judged
  // antenna by antenna.
  conditions.eachOwnFrequency = c.site.has_value() || (c.compliance && c.compliance->site);
  // With limits, their unit wins over the report's own; without, standard and frequency keep their
  // defaults.
  if (c.compliance) {
    conditions.standard = c.compliance->choice.standard;
    conditions.frequencyMHz = c.compliance->choice.frequencyMHz;
    conditions.unit = c.compliance->choice.unit;
  } else {
    conditions.unit = c.unit;
  }
  return conditions;
}

QString ReportAnswerLine(const ReportContents& c) {
  if (!c.compliance) return {};
  return QString::fromStdString(
      ComplianceAnswerLine(c.compliance->summary, c.compliance->choice.standard));
}

QPageSize ReportPageSize(const QLocale& locale) {
  // The UK's imperial system is a separate value in QLocale and so gets A4.
  return QPageSize(locale.measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                           : QPageSize::A4);
}

QString ReportModelLine(const QString& modelName) {
  return QStringLiteral("Model: ") +
         (modelName.isEmpty() ? QString::fromLatin1(kUnsavedModel) : modelName);
}

QString ReportMaximumLine(const SweepMaximum& maximum, const ReportCompliance* compliance,
                          DensityUnit unit) {
  // The figure in uW/cm^2 comes first whatever the unit. The chosen unit follows in brackets if it
  // is another one and the conversion works; one that needs a missing limit is simply left out.
  QString line = QStringLiteral("Maximum power density: ") + General(maximum.maxPowerDensity) +
                 QStringLiteral(" \u00b5W/cm\u00b2");
  if (compliance) unit = compliance->choice.unit;
  if (unit != DensityUnit::MicrowattsPerCm2) {
    if (auto v =
            ConvertDensity(maximum.maxPowerDensity, unit,
                           compliance ? compliance->summary.generalPublic.limit : std::nullopt)) {
      line += QStringLiteral(" (") + Significant(*v) + QLatin1Char(' ') + Text(UnitLabel(unit)) +
              QLatin1Char(')');
    }
  }
  // There is no distance to name when the curve has no point above 0.
  if (maximum.maxDistance) {
    line += QStringLiteral(" at a ground distance of ") + General(*maximum.maxDistance) +
            QStringLiteral(" m");
  } else {
    line += QStringLiteral("; no point lies above 0");
  }
  return line;
}

QString ReportAssumptions(const std::vector<double>& heights) {
  // The opening of the sentence, for no heights given; the text appended below goes on after
  // "above", so the other two forms must end on that word as well. Heights of 1.5, 0.5 and 1 give
  // "the mean over 3 heights from 0.5 m to 1.5 m above": the extremes are searched for, so the
  // order doesn't matter.
  QString where = QStringLiteral("The power density is computed for a point 2 m above");
  if (heights.size() == 1) {
    where = QStringLiteral("The power density is computed for a point ") + General(heights[0]) +
            QStringLiteral(" m above");
  } else if (heights.size() > 1) {
    const auto [low, high] = std::minmax_element(heights.begin(), heights.end());
    where = QStringLiteral("The power density is the mean over ") +
            QString::number(heights.size()) + QStringLiteral(" heights from ") + General(*low) +
            QStringLiteral(" m to ") + General(*high) + QStringLiteral(" m above");
  }
  // The factors are printed from the constants rather than typed in, so the text follows a change
  // to them. The constant is a factor of power, and field strength goes with its square root: a
  // power factor of 4 would read as a field factor of 2.
  return where +
         QStringLiteral(
             " flat, level ground, at evenly spaced "
             "ground distances from the foot of the tower out to the distance entered. Each "
             "polarisation's ERP is taken as EIRP (\u00d7 ") +
         General(kErpToEirp) +
         QStringLiteral(
             ") spread over a sphere "
             "(4\u03c0R\u00b2) "
             "and weighted by the element's relative field and the array factor of the stacked "
             "elements at the depression angle of the point. The reflection from the ground is "
             "part "
             "of the formula: the field is raised by a factor of ") +
         General(std::sqrt(kGroundReflectionPower)) + QStringLiteral(" (") +
         General(kGroundReflectionPower) +
         QStringLiteral(
             " in power density) at "
             "every "
             "point, whatever the ground is made of. The method holds in the far field of the "
             "antenna only; it does not apply within a few wavelengths of the elements. Terrain, "
             "buildings and other transmitters are not taken into account.");
}

QByteArray ReportPdf(const ReportContents& c, const QPageSize& pageSize) {
  QByteArray bytes;
  // The buffer writes straight into `bytes`. The block below ends the painter and the writer
  // before the bytes are handed back.
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    // Layout and resolution are set before the painter begins, as the first page opens with them
    // and PageFlow measures the page only once.
    writer.setPageSize(pageSize);
    writer.setPageMargins(QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                          QPageLayout::Millimeter);
    // The page is laid out in the pixels the graph is drawn in.
    writer.setResolution(kPictureResolution);
    writer.setTitle(QString::fromLatin1(kReportTitle));
    writer.setCreator(QString::fromStdString(ProgramNameAndVersion()));
    QCPPainter painter;
    if (!painter.begin(&writer)) throw Failure(FailureKind::DeviceIoError);
    PageFlow flow(writer, painter);

    flow.Paragraph(QString::fromLatin1(kReportTitle), ReportFont(16, true));
    const QFont body = ReportFont(9);
    flow.Paragraph(QString::fromUtf8(kProgramTitle) + QStringLiteral(", version ") +
                       QString::fromLatin1(kProgramVersion),
                   body);
    flow.Paragraph(QStringLiteral("Made: ") + c.made.toString(QStringLiteral("yyyy-MM-dd HH:mm t")),
                   body);
    if (c.site) {
      flow.Paragraph(
          QStringLiteral("Site: ") + QString::number(c.site->antennas.size()) +
              QString::fromLatin1(c.site->antennas.size() == 1 ? " antenna" : " antennas"),
          body);
    } else {
      flow.Paragraph(ReportModelLine(c.modelName), body);
    }
    // The one answer and what it was computed for, before anything else.
    if (const QString answer = ReportAnswerLine(c); !answer.isEmpty()) {
      flow.Paragraph(answer, ReportFont(9, true));
    }
    flow.Paragraph(QString::fromStdString(ConditionsText(ReportConditions(c))), body);
    flow.Gap(kSectionGap);

    flow.Heading(QStringLiteral("Inputs"));
    if (c.site) {
      // Tables takes pointers, so the tables are named locals that live through the call.
      const Table antennas = SiteInputsTable(*c.site);
      flow.Tables({{&antennas, 1.0}});
    } else {
      const Table inputs = InputsTable(c.model);
      const Table pattern = PatternTableRows(c.model, c.pattern);
      flow.Tables({{&inputs, 0.45}, {&pattern, 0.55}});
    }
    flow.Gap(kSectionGap);

    // The plot is borrowed and may be null, in which case the heading goes too.
    if (c.plot) {
      flow.Heading(QStringLiteral("Graph"));
      flow.Picture(*c.plot);
      flow.Gap(kSectionGap);
    }

    flow.Heading(QStringLiteral("Results"));
    // Null stands for no limits in the functions called below; otherwise it points into the
    // contents, which outlive it.
    const ReportCompliance* compliance = c.compliance ? &*c.compliance : nullptr;
    flow.Paragraph(ReportMaximumLine(c.maximum, compliance, c.unit), body);
    flow.Paragraph(QStringLiteral("Number of sample points: ") +
                       QString::number(c.site ? c.site->intervals : c.model.numberOfSamplePoints),
                   body);
    if (!c.nearFieldNote.empty()) flow.Paragraph(QString::fromStdString(c.nearFieldNote), body);
    if (compliance) {
      QString standard =
          QStringLiteral("Exposure limits: ") + Text(StandardName(compliance->choice.standard));
      // A site has no single frequency to name, and a custom standard is printed without one.
      if (compliance->site) {
        standard += QStringLiteral(", each antenna at its own frequency");
      } else if (compliance->choice.standard != LimitStandard::Custom) {
        standard += QStringLiteral(" at ") + Significant(compliance->choice.frequencyMHz) +
                    QStringLiteral(" MHz");
      }
      flow.Paragraph(standard, body);
      const Table limits = LimitsTable(*compliance);
      flow.Tables({{&limits, 1.0}});
      if (compliance->summary.tooCoarse) {
        flow.Paragraph(QString::fromStdString(CoarseSamplingWarning(compliance->summary)), body);
      }
    }
    if (c.site) {
      flow.Gap(kLineGap);
      const Table shares = SharesTable(*c.site, compliance, c.unit);
      flow.Tables({{&shares, 1.0}});
    }
    flow.Gap(kSectionGap);

    // Both parts are needed, as PlanSection uses them without a check of its own.
    if (c.plan && c.plan->view && c.plan->plot) {
      PlanSection(flow, *c.plan, body);
      flow.Gap(kSectionGap);
    }

    flow.Heading(QStringLiteral("Method and assumptions"));
    flow.Paragraph(ReportAssumptions(c.evaluationHeights), body);
    // Ending the painter writes the close of the PDF. It is done by hand because a destructor
    // couldn't report that this failed, and the caller would get an incomplete document.
    if (!painter.end()) throw Failure(FailureKind::DeviceIoError);
  }
  return bytes;
}

}  // namespace tolvane
