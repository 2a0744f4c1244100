#pragma once
// The report: one PDF that repeats a model's inputs with its graph and results, the document
// an engineer files with a compliance record. It is built from plain values, so the window
// and a tool without a window make the same document.

#include <QByteArray>
#include <QDateTime>
#include <QPageSize>
#include <QString>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "calc/compliance.hpp"
#include "calc/compliance_text.hpp"
#include "calc/density_units.hpp"
#include "calc/pattern_table.hpp"
#include "calc/sweep.hpp"
#include "files/model_file.hpp"
#include "study/conditions.hpp"
#include "study/plan_view.hpp"
#include "study/site_study.hpp"
#include "study/zones.hpp"

class QCustomPlot;
class QLocale;

namespace tolvane {

inline constexpr const char* kReportTitle = "Power Density Report";
inline constexpr const char* kUnsavedModel = "unsaved model";

// The limits the curve was judged against, with a standard chosen.
struct ReportCompliance {
  ComplianceChoice choice;
  ComplianceSummary summary;
  // A site: each antenna is judged at its own frequency and a tier's percent is the sum of
  // theirs; the summary's limit is only one that every antenna has. Per tier (general public,
  // occupational) whether every antenna has a limit.
  bool site = false;
  bool siteDefined[2] = {};
};

// A site's antenna in the report, as the study layer gives it.
using ReportAntenna = SiteReportAntenna;

// A site in place of the fields' model: its distance axis and its antennas.
struct ReportSite {
  double distance = 0;
  int intervals = 0;
  std::vector<ReportAntenna> antennas;
};

// The report's site from a study and its verdict; `typeNames` (UTF-8) may be empty.
ReportSite SiteReport(const SiteStudy& study, const SiteVerdict& verdict,
                      const std::vector<std::string>& typeNames = {});

// A site's plan: the study layer's figures and their picture, drawn and never shown.
struct ReportPlan {
  std::shared_ptr<const PlanView> view;
  std::shared_ptr<QCustomPlot> plot;  // goes before the view it draws
};

// The plan's picture for its section, with each tier's zone outlined (none given: no
// outlines); nothing when the power density is 0 everywhere on it.
std::optional<ReportPlan> DrawReportPlan(std::shared_ptr<const PlanView> view,
                                         std::span<const TierZone> zones = {});

// The rows of the receptors' table: name, x, y, height, the figure in the plan's unit, the
// percent of each tier's limit, the antenna that gives most, the verdict.
std::vector<QStringList> ReportReceptorRows(const PlanView& view);

struct ReportContents {
  QDateTime made;
  QString modelName;  // the model file's name; empty for a model never opened or saved
  ModelValues model;  // the nine stored values and the type's name (Windows-1252)
  PatternTable pattern;
  SweepMaximum maximum;
  std::optional<ReportCompliance> compliance;
  // The unit the densities are shown in without limits; with them, the choice's unit counts.
  DensityUnit unit = DensityUnit::MicrowattsPerCm2;
  // The heights the curve was taken at (several: their mean); none is the one height of 2 m.
  std::vector<double> evaluationHeights;
  // Where the curve is closer to the antenna than the far field begins; empty when nowhere.
  std::string nearFieldNote;
  // Drawn as it stands, limit lines and marker included; none leaves the graph out.
  QCustomPlot* plot = nullptr;
  // With a site open its antennas take the place of the model's inputs and pattern.
  std::optional<ReportSite> site;
  // And its plan with the receptors, where it could be computed.
  std::optional<ReportPlan> plan;
};

// What the report's numbers were computed for.
EvaluationConditions ReportConditions(const ReportContents& contents);

// The report's first result line: the one answer with limits (ComplianceAnswerLine); empty
// without.
QString ReportAnswerLine(const ReportContents& contents);

// Letter where the locale measures in US units, A4 everywhere else.
QPageSize ReportPageSize(const QLocale& locale);

// The lines of the report's text sections, as they are printed (tests and the PDF share them).
QString ReportModelLine(const QString& modelName);
// Without limits the maximum is also given in `unit`, where that is not the curve's own.
QString ReportMaximumLine(const SweepMaximum& maximum, const ReportCompliance* compliance,
                          DensityUnit unit = DensityUnit::MicrowattsPerCm2);
QString ReportAssumptions(const std::vector<double>& evaluationHeights = {});

// The whole document. Throws Failure when it cannot be drawn.
QByteArray ReportPdf(const ReportContents& contents, const QPageSize& pageSize);

}  // namespace tolvane
