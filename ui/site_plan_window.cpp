/*
 * Draws a site's power density as a plan, in a window or for a report, and writes it out as a
 * picture or as zone files. Recompute asks source_ for the current site, has ComputePlanView work
 * it out, hands the result to the drawing and then adds zones and background. view_ is null while
 * there is nothing to show. The drawing refers to the view, so a view may go only once the drawing
 * is cleared or shows another. The background commands pass a path to backgroundSink_ and
 * recompute.
 */
#include "ui/site_plan_window.hpp"

#include <qcustomplot.h>

#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <system_error>

#include "common/failure.hpp"
#include "common/lenient_number.hpp"
#include "common/messages.hpp"
#include "files/safe_write.hpp"
#include "pictures/graph_file.hpp"
#include "pictures/site_plan_plot.hpp"
#include "platform/look.hpp"
#include "platform/prompts.hpp"
#include "platform/qt_text.hpp"
#include "ui/exports.hpp"
#include "ui/map_window_parts.hpp"

namespace tolvane {
namespace {

const QString kTitle = QStringLiteral("Site Plan");
const QString kExportTitle = QStringLiteral("Export Site Plan");
// Offered until a plan was exported.
const QString kExportName = QStringLiteral("plan.png");
// The graph's picture types, then the zones' formats.
const QString kExportFilter =
    QString::fromLatin1(kGraphFileFilter) +
    QStringLiteral(
        "|GeoJSON, (*.geojson)|*.geojson|KML, (*.kml)|*.kml|GeoPackage, (*.gpkg)|*.gpkg"
        "|DXF Drawing, (*.dxf)|*.dxf");

}  // namespace

// Takes the source by value so that its site and heights can be moved into the view. A null result
// comes with a text in problem, which success leaves untouched. Exceptions other than those caught
// here pass to the caller.
std::shared_ptr<const PlanView> ComputePlanView(SitePlanSource source, WorkerPool& pool,
                                                QString& problem) {
  if (!source.site) {
    problem = source.problem;
    return nullptr;
  }
  try {
    // An exception thrown from a handler is not caught by the other handlers of the same try,
    // hence the inner one. Turned into a Failure there, std::bad_alloc reaches the outer handler
    // and gets its text from GeneralErrorText.
    try {
      return std::make_shared<const PlanView>(std::move(*source.site), std::move(source.heights),
                                              source.limits, source.unit, pool);
    } catch (const std::bad_alloc&) {
      throw Failure(FailureKind::OutOfMemory);
    }
  } catch (const Failure& failure) {
    problem = QString::fromUtf8(GeneralErrorText(failure));
  } catch (const std::invalid_argument& bad) {
    problem = QString::fromUtf8(bad.what());
  }
  return nullptr;
}

// Works without a window, on a pool of its own. The reasons for failing are dropped: no plan gives
// nullopt, and zones that cannot be computed only leave the plan without outlines.
std::optional<ReportPlan> PlanForReport(SitePlanSource source) {
  WorkerPool pool(AvailableCores(), true);
  QString problem;
  std::shared_ptr<const PlanView> view = ComputePlanView(std::move(source), pool, problem);
  if (!view) return std::nullopt;
  // The zones as the window outlines them, where the zones module is there to draw them.
  std::string error;
  const ZonesModule* module = view->limits().Compares() ? ZonesModule::Installed(error) : nullptr;
  std::optional<std::vector<TierZone>> zones;
  if (module) {
    zones = ComputeZones(*module, view->plan(), view->site().antennas, view->site().placements,
                         view->limits(), error);
  }
  return DrawReportPlan(std::move(view),
                        zones ? std::span<const TierZone>(*zones) : std::span<const TierZone>());
}

SitePlanWindow::SitePlanWindow(Prompts& prompts, std::function<SitePlanSource()> source,
                               QWidget* parent)
    : QWidget(parent, Qt::Window),
      prompts_(prompts),
      source_(std::move(source)),
      pool_(std::make_unique<WorkerPool>(AvailableCores())) {
  setObjectName(QStringLiteral("SitePlan"));
  setWindowTitle(kTitle);

  plot_ = new QCustomPlot(this);
  plot_->setObjectName(QStringLiteral("SitePlanPlot"));
  plot_->setMinimumSize(480, 360);
  plot_->setAccessibleName(QStringLiteral("Site plan"));
  plot_->setAccessibleDescription(QStringLiteral(
      "Power density over the ground around the site's masts, with its receptors; the wheel "
      "zooms, dragging moves the view"));
  drawing_ = new SitePlanPlot(plot_);
  // Without tracking, Qt sends a widget move events only while a button is held, and the readout
  // would follow the pointer only during a drag. The filter installed next is what sees these
  // events.
  plot_->setMouseTracking(true);
  plot_->installEventFilter(this);

  const MapWindowLabels labels = AddMapWindowLabels(
      this, QStringLiteral("SitePlan"),
      QStringLiteral("The power density and the antenna that gives most of it under the pointer"),
      QStringLiteral("Site plan problem"), QStringLiteral("Why no plan can be drawn"));
  readout_ = labels.readout;
  status_ = labels.status;
  export_ = new QPushButton(QStringLiteral("&Export..."), this);
  export_->setObjectName(QStringLiteral("SitePlanExport"));
  export_->setAccessibleDescription(
      QStringLiteral("Writes the plan to a picture file, or its zones for a GIS or CAD drawing"));
  connect(export_, &QPushButton::clicked, this, &SitePlanWindow::CmdExport);
  backgroundButton_ = new QPushButton(QStringLiteral("&Background"), this);
  backgroundButton_->setObjectName(QStringLiteral("SitePlanBackground"));
  backgroundButton_->setAccessibleDescription(QStringLiteral("The picture under the plan"));
  auto* backgrounds = new QMenu(backgroundButton_);
  const auto item = [&](const char* text, const char* name, void (SitePlanWindow::*command)()) {
    QAction* a = backgrounds->addAction(QString::fromUtf8(text));
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, command);
  };
  item("&Georeferenced Picture...", "mBackgroundPicture", &SitePlanWindow::CmdBackgroundPicture);
  item("Aerial &Photo by Two Points...", "mBackgroundPhoto", &SitePlanWindow::CmdBackgroundPhoto);
  item("&None", "mBackgroundNone", &SitePlanWindow::CmdBackgroundNone);
  backgroundButton_->setMenu(backgrounds);

  LayOutMapWindow(this, labels, plot_, {backgroundButton_, export_});
  // Within an 800 x 600 screen, as the program's other windows.
  resize(700, 520);
}

// Members are destroyed before the QWidget base deletes the child widgets, so plot_ outlives
// view_. Clearing has to happen here, while both still exist.
SitePlanWindow::~SitePlanWindow() {
  // The drawing refers to the view until it is cleared.
  drawing_->Clear();
}

// Needs view_ to be set. zones_ is emptied first, so that a failure or a site without limits keeps
// no zones of an earlier view. The returned text goes to the status line; having no limits is no
// failure and gives none.
QString SitePlanWindow::ComputeZonesOfView() {
  zones_.clear();
  const PlanSite& site = view_->planSite();
  if (!site.Defined(LimitTier::GeneralPublic) && !site.Defined(LimitTier::Occupational)) {
    return {};
  }
  std::string error;
  const ZonesModule* module = ZonesModule::Installed(error);
  std::optional<std::vector<TierZone>> zones;
  if (module) {
    zones = ComputeZones(*module, view_->plan(), view_->site().antennas, view_->site().placements,
                         view_->limits(), error);
  }
  if (!zones) return QStringLiteral("The zones are not drawn: ") + QString::fromStdString(error);
  zones_ = std::move(*zones);
  return {};
}

// Needs view_ to be set. The file is read when the key differs from the last one; otherwise the
// stored problem text is the answer. A site without a background has an empty key, equal to
// backgroundKey_ at the start, and so returns at once.
QString SitePlanWindow::ReadBackground() {
  const SiteDescription& d = view_->site().description;
  const std::optional<SiteOrigin>& origin = d.origin;
  // The origin is part of the key because ReadPlanBackground takes it along with the path, so the
  // same file can give another result for another origin.
  const std::string key =
      d.background ? *d.background + (origin ? "@" + std::to_string(origin->latitude) + "," +
                                                   std::to_string(origin->longitude)
                                             : std::string())
                   : std::string();
  if (key == backgroundKey_) return backgroundProblem_;
  backgroundKey_ = key;
  background_.reset();
  backgroundProblem_.clear();
  if (!d.background) return {};
  std::string error;
  // A named pipe or a device in its place would hold the window on its open: only a file is
  // handed on.
  std::error_code failed;
  const bool file = std::filesystem::is_regular_file(*d.background, failed);
  const ZonesModule* module = nullptr;
  if (!file) {
    error = failed ? failed.message() : "it is not a regular file";
  } else {
    module = ZonesModule::Installed(error);
  }
  if (module) background_ = ReadPlanBackground(*module, *d.background, origin, error);
  if (!background_) {
    backgroundProblem_ = QStringLiteral("The background ") + FromPathBytes(*d.background) +
                         QStringLiteral(" is not shown: ") + QString::fromStdString(error);
  }
  return backgroundProblem_;
}

// The sink comes first, because Recompute asks source_ afresh and would otherwise draw with the
// earlier background. Calling an empty std::function throws, hence the test.
void SitePlanWindow::SetBackground(const std::string& wholePath) {
  if (backgroundSink_) backgroundSink_(wholePath);
  Recompute();
}

void SitePlanWindow::CmdBackgroundPicture() {
  const FileDialogRequest request{
      QStringLiteral("Background Picture"),
      QStringLiteral("Georeferenced Pictures, (*.tif;*.tiff;*.png;*.jpg;*.jpeg)|"
                     "*.tif;*.tiff;*.png;*.jpg;*.jpeg|All Files, (*.*)|*.*"),
      QStringLiteral("tif"), ExportFolder::Of(this).Folder()};
  const std::optional<QString> chosen = prompts_.OpenFileName(this, request);
  if (!chosen) return;
  ExportFolder::Of(this).Worked(request.title, *chosen);
  SetBackground(PathBytes(*chosen));
}

// Places a photo by writing a world file beside it and then hands it on like a georeferenced
// picture. Each step can end the command, and the site's background is changed only after the
// world file is written.
void SitePlanWindow::CmdBackgroundPhoto() {
  const FileDialogRequest request{QStringLiteral("Aerial Photo"),
                                  QStringLiteral("Photos, (*.png;*.jpg;*.jpeg)|*.png;*.jpg;*.jpeg|"
                                                 "All Files, (*.*)|*.*"),
                                  QStringLiteral("jpg"), ExportFolder::Of(this).Folder()};
  const std::optional<QString> chosen = prompts_.OpenFileName(this, request);
  if (!chosen) return;
  const QString answer = prompts_.InputBox(
      this, QStringLiteral("Aerial Photo"),
      QStringLiteral("Two points of the photo and their places on the plan, eight numbers: the "
                     "first point's column and row in pixels (from the top left) and its x and y "
                     "in metres east and north of the origin, then the same of the second."),
      QString());
  if (answer.trimmed().isEmpty()) return;
  // Blanks, commas and semicolons all separate, in any run: "0, 0; 10 20" gives four words. A
  // comma is therefore never a decimal sign, and "1,5" counts as the two numbers 1 and 5.
  std::vector<double> numbers;
  for (const QString& word :
       answer.split(QRegularExpression(QStringLiteral("[\\s,;]+")), Qt::SkipEmptyParts)) {
    const std::optional<double> v = ParseExactNumber(word.toStdString());
    if (!v) {
      Fail(QStringLiteral("The photo is not placed: \"") + word +
           QStringLiteral("\" is not a number."));
      return;
    }
    numbers.push_back(*v);
  }
  if (numbers.size() != 8) {
    Fail(QStringLiteral("The photo is not placed: it takes eight numbers, not ") +
         QString::number(numbers.size()) + QStringLiteral("."));
    return;
  }
  std::string error;
  // Each group of four is one point's column, row, x and y. The answer "0 0 -50 40 1000 800 50
  // -40" puts the top left pixel 50 m west and 40 m north of the origin, and column 1000 lies 100
  // m further east.
  const std::optional<std::string> world =
      WorldFileOfTwoPoints({numbers[0], numbers[1], numbers[2], numbers[3]},
                           {numbers[4], numbers[5], numbers[6], numbers[7]}, error);
  if (!world) {
    Fail(QStringLiteral("The photo is not placed: ") + QString::fromStdString(error) +
         QStringLiteral("."));
    return;
  }
  // The world file GIS programs read beside a photo: .pgw for a PNG, .jgw for a JPEG.
  const QFileInfo photo(*chosen);
  const QString suffix = photo.suffix().toLower() == QLatin1String("png") ? QStringLiteral("pgw")
                                                                          : QStringLiteral("jgw");
  // completeBaseName drops only the last suffix: north.2.jpg gives north.2.jgw, where baseName
  // would give north.jgw and miss the photo's name.
  const QString worldFile =
      photo.path() + QLatin1Char('/') + photo.completeBaseName() + QLatin1Char('.') + suffix;
  // One already there places the photo as someone meant; it is not replaced.
  if (QFileInfo::exists(worldFile)) {
    Fail(QStringLiteral("The photo is not placed: ") + worldFile +
         QStringLiteral(" places it already. Choose it as a georeferenced picture, or move "
                        "that file away first."));
    return;
  }
  try {
    ReplaceFileAtomically(PathBytes(worldFile), *world, {});
  } catch (const Failure& failure) {
    Fail(QStringLiteral("The photo is not placed: ") + worldFile +
         QStringLiteral(" could not be written: ") + ShownReason(failure) + QStringLiteral("."));
    return;
  }
  ExportFolder::Of(this).Worked(request.title, *chosen);
  SetBackground(PathBytes(*chosen));
}

void SitePlanWindow::CmdBackgroundNone() { SetBackground({}); }

void SitePlanWindow::Fail(const QString& text) {
  prompts_.Message(this, kTitle, text, MessageIcon::None);
}

// The drawing is cleared before view_ is released, because it refers to the view. Both buttons
// stay off until a Recompute succeeds. background_ and its key are kept, so a later plan with the
// same picture can use it again.
void SitePlanWindow::ShowProblem(const QString& text) {
  drawing_->Clear();
  view_.reset();
  zones_.clear();
  status_->setText(text);
  status_->show();
  readout_->clear();
  export_->setEnabled(false);
  backgroundButton_->setEnabled(false);
  plot_->replot();
}

// The new view stays in a local until the drawing has taken it, and the old one in view_ until
// then. A failure on the way ends in ShowProblem, which empties the window rather than leave the
// earlier plan standing.
void SitePlanWindow::Recompute() {
  const WaitCursor hourglass;
  SitePlanSource source = source_();
  conditions_ = source.conditions;
  QString problem;
  std::shared_ptr<const PlanView> view = ComputePlanView(std::move(source), *pool_, problem);
  if (!view) {
    ShowProblem(problem);
    return;
  }
  // When Show returns false, ShowProblem clears the drawing while the local view still exists;
  // that view goes only as this method returns.
  if (!drawing_->Show(*view)) {
    ShowProblem(QStringLiteral("The power density is 0 everywhere on the plan."));
    return;
  }
  // The old view goes only now that nothing draws it.
  view_ = std::move(view);
  conditions_.unit = view_->unit();
  const QString zonesProblem = ComputeZonesOfView();
  drawing_->ShowZones(zones_);
  const QString backgroundProblem = ReadBackground();
  drawing_->ShowBackground(background_ ? &*background_ : nullptr);
  const QString problems = zonesProblem.isEmpty() || backgroundProblem.isEmpty()
                               ? zonesProblem + backgroundProblem
                               : zonesProblem + QLatin1Char('\n') + backgroundProblem;
  status_->setText(problems);
  status_->setVisible(!problems.isEmpty());
  backgroundButton_->setEnabled(true);
  export_->setEnabled(true);
  plot_->replot();
}

// An empty text stands for no reading. The coordinates shown are those of the reading, which can
// differ from the x and y asked for.
QString SitePlanWindow::ReadoutAt(double x, double y) const {
  if (!view_) return {};
  const std::optional<PlanReading> at = view_->ReadingAt(x, y);
  if (!at) return {};
  QString text =
      QStringLiteral("x = %1 m   y = %2 m   ").arg(ShortFigure(at->x), ShortFigure(at->y));
  // In the unit chosen; with the percent unit the density itself, the percents follow.
  const DensityUnit unit = view_->unit();
  if (unit == DensityUnit::VoltsPerMetre) {
    text += QStringLiteral("E = ") + PlanFigureText(at->figure, unit);
  } else if (unit == DensityUnit::PercentOfGeneralPublic) {
    text += QStringLiteral("S = ") + PlanFigureText(at->density, DensityUnit::MicrowattsPerCm2);
  } else {
    text += QStringLiteral("S = ") + PlanFigureText(at->figure, unit);
  }
  // The order must match the index into percent: 0 is the general public, 1 occupational. A tier
  // without a percentage is left out of the text.
  const char* tiers[] = {"general public", "occupational"};
  for (int t = 0; t < 2; ++t) {
    if (at->percent[t]) {
      text += QStringLiteral("   %1 % of %2 limit")
                  .arg(ShortFigure(*at->percent[t]), QString::fromLatin1(tiers[t]));
    }
  }
  // Where the density is 0 no antenna gives most of it, so leading is not used as an index.
  if (at->density > 0) {
    text += QStringLiteral("   most from ") +
            QString::fromStdString(view_->site().antennas[at->leading].name);
  }
  return text;
}

// The base class's answer is returned, so that wheel and drag events still reach the plot after
// the readout was updated.
bool SitePlanWindow::eventFilter(QObject* watched, QEvent* e) {
  FollowPointer(plot_, readout_, watched, e,
                [this](double x, double y) { return ReadoutAt(x, y); });
  return QWidget::eventFilter(watched, e);
}

// Writes the zones already in zones_ and computes none. Whatever stands in the way leaves its
// reason in error and files unset, and one message below reports it.
bool SitePlanWindow::ExportZones(const QString& path, ZoneFormat format) {
  const QString what = QString::fromUtf8(ZoneFormatName(format).data());
  if (!view_) return false;
  if (!view_->limits().Compares()) {
    Fail(
        QStringLiteral("The zones are where a limit is exceeded: choose the exposure limits "
                       "under Options > Exposure Limits first."));
    return false;
  }
  const std::optional<SiteOrigin>& origin = view_->site().description.origin;
  std::string error = ZoneFormatProblem(format, origin.has_value());
  std::optional<std::vector<ZoneFileBytes>> files;
  if (error.empty()) {
    const ZonesModule* module = ZonesModule::Installed(error);
    // zones_ can be empty although limits and module are there, namely when ComputeZonesOfView
    // failed. Without a text set here the message would lack its reason.
    if (module && zones_.empty()) error = "the zones could not be computed";
    if (module && !zones_.empty()) {
      files = ZoneFiles(*module, zones_, format, origin,
                        QFileInfo(path).completeBaseName().toStdString(), error);
    }
  }
  if (!files) {
    Fail(QStringLiteral("The zones cannot be written as ") + what + QStringLiteral(": ") +
         QString::fromStdString(error) + QStringLiteral("."));
    return false;
  }
  for (const ZoneFileBytes& f : *files) {
    // A format can give more than one file. The one with an empty suffix goes to the chosen path
    // itself, the others to the names CompanionPath makes. The first failure ends the loop, and
    // files written before it stay.
    const std::string target =
        f.suffix.empty() ? PathBytes(path) : CompanionPath(PathBytes(path), f.suffix);
    try {
      ReplaceFileAtomically(target, f.bytes, {});
    } catch (const Failure& failure) {
      Fail(QStringLiteral("The zones could not be written to ") + FromPathBytes(target) +
           QStringLiteral(": ") + ShownReason(failure) + QStringLiteral("."));
      return false;
    }
  }
  ExportFolder::Of(this).Worked(kExportTitle, path);
  return true;
}

// The path's suffix decides, with the zone formats tried before the pictures. ExportFolder is told
// only of exports that were written.
bool SitePlanWindow::ExportTo(const QString& path) {
  if (const std::optional<ZoneFormat> zones = ZoneFormatFor(PathBytes(path))) {
    return ExportZones(path, *zones);
  }
  const std::optional<GraphFormat> format = PictureFormatOf(path);
  if (!format) {
    Fail(QStringLiteral("A site plan is exported as a picture (.png, .svg or .pdf) or as its "
                        "zones (.geojson, .kml, .gpkg or .dxf), not as ") +
         path + QStringLiteral("."));
    return false;
  }
  // The conditions under the plan.
  const std::optional<QString> reason = WritePlotPicture(*plot_, *format, path, kTitle, [&] {
    return QString::fromStdString(ConditionsText(conditions_));
  });
  // The picture was laid out at its own size; the window's view comes back.
  plot_->replot();
  // Tested after the replot, so that the window's view comes back on failure too. The reason is
  // put right behind the path and has to bring its own separator.
  if (reason) {
    Fail(QStringLiteral("The site plan could not be written to ") + path + *reason +
         QStringLiteral("."));
    return false;
  }
  ExportFolder::Of(this).Worked(kExportTitle, path);
  return true;
}

void SitePlanWindow::CmdExport() {
  const std::optional<QString> path =
      AskExportPath(prompts_, this, kExportTitle, kExportFilter, kExportName,
                    {QStringLiteral("png"), QStringLiteral("svg"), QStringLiteral("pdf"),
                     QStringLiteral("geojson"), QStringLiteral("kml"), QStringLiteral("gpkg"),
                     QStringLiteral("dxf")});
  if (path) ExportTo(*path);
}

}  // namespace tolvane
