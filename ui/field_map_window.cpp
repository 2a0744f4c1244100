/*
 * Shows power density over distance and height in a window of its own and exports the picture.
 * Recompute asks source_ for the antennas, builds the rows of heights, computes map_ and has
 * drawing_ show it; the problems it handles end in ShowProblem, which empties the map and disables
 * the export button. ReadoutAt and ExportTo work from the map_, unit_ and conditions_ already held
 * and do not ask the source again.
 */
#include "ui/field_map_window.hpp"

#include <qcustomplot.h>

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <new>

#include "common/failure.hpp"
#include "common/messages.hpp"
#include "common/number_format.hpp"
#include "pictures/graph_file.hpp"
#include "platform/look.hpp"
#include "platform/prompts.hpp"
#include "platform/qt_text.hpp"
#include "ui/exports.hpp"
#include "ui/map_window_parts.hpp"

namespace tolvane {
namespace {

const QString kTitle = QStringLiteral("Field Map");
const QString kExportTitle = QStringLiteral("Export Field Map");
// Offered until a map was exported.
const QString kExportName = QStringLiteral("map.png");
// The graph's picture types, named as the graph's export names them.
const QString kExportFilter = QString::fromLatin1(kGraphFileFilter);

}  // namespace

// Gives kFieldMapRows heights in ascending order, or none when the antenna is not above the
// ground; the negated test also turns away NaN. For an antenna at 10 m and n rows they lie at 0,
// 10/n, 20/n and so on, up to 10(n-1)/n.
std::vector<double> FieldMapHeights(double lowestAntenna) {
  std::vector<double> heights;
  if (!(lowestAntenna > 0) || !std::isfinite(lowestAntenna)) return heights;
  heights.reserve(kFieldMapRows);
  // Evenly from the ground, the last row one step below the antenna, where the field is
  // still finite.
  for (int k = 0; k < kFieldMapRows; ++k) heights.push_back(lowestAntenna * k / kFieldMapRows);
  return heights;
}

FieldMapWindow::FieldMapWindow(Prompts& prompts, std::function<FieldMapSource()> source,
                               QWidget* parent)
    : QWidget(parent, Qt::Window), prompts_(prompts), source_(std::move(source)) {
  setObjectName(QStringLiteral("FieldMap"));
  setWindowTitle(kTitle);
  // Closing only hides the window, so the same object can be shown again.
  setAttribute(Qt::WA_DeleteOnClose, false);

  plot_ = new QCustomPlot(this);
  plot_->setObjectName(QStringLiteral("FieldMapPlot"));
  plot_->setMinimumSize(480, 320);
  plot_->setAccessibleName(QStringLiteral("Field map"));
  plot_->setAccessibleDescription(
      QStringLiteral("Power density over the ground around the antennas, with the limit contours"));
  drawing_ = std::make_unique<FieldMapPlot>(plot_);
  colorMap_ = drawing_->colorMap();
  colorScale_ = drawing_->colorScale();
  contours_[0] = drawing_->contour(LimitTier::GeneralPublic);
  contours_[1] = drawing_->contour(LimitTier::Occupational);
  // Without tracking, Qt reports pointer moves only while a button is held, and the readout would
  // not follow the pointer.
  plot_->setMouseTracking(true);
  plot_->installEventFilter(this);

  const MapWindowLabels labels = AddMapWindowLabels(
      this, QStringLiteral("FieldMap"), QStringLiteral("The power density under the pointer"),
      QStringLiteral("Field map problem"), QStringLiteral("Why no map can be drawn"));
  readout_ = labels.readout;
  status_ = labels.status;
  export_ = new QPushButton(QStringLiteral("&Export..."), this);
  export_->setObjectName(QStringLiteral("FieldMapExport"));
  export_->setAccessibleDescription(QStringLiteral("Writes the map to a picture or a CSV file"));
  connect(export_, &QPushButton::clicked, this, &FieldMapWindow::CmdExport);

  LayOutMapWindow(this, labels, plot_, {export_});
  resize(760, 480);
}

void FieldMapWindow::ShowProblem(const QString& text) {
  // An empty map_ makes ReadoutAt return nothing, so the pointer cannot bring up figures of the
  // previous map.
  map_ = {};
  drawing_->Clear();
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
  // The lowest antenna bounds the rows for them all: with antennas at 12 m and 30 m the map stays
  // below 12 m. One at or below the ground leaves no rows and ends in the message below.
  for (const SiteAntenna& a : source.antennas) lowest = std::min(lowest, a.inputs.H);
  const std::vector<double> heights = FieldMapHeights(lowest);
  if (heights.empty()) {
    ShowProblem(QStringLiteral("A field map needs every antenna above the ground."));
    return;
  }
  const SweepInputs& axis = source.antennas.front().inputs;
  // Written as a negated comparison so that a NaN distance is refused as well.
  if (!(axis.D > 0) || axis.N < 1) {
    ShowProblem(QStringLiteral("A field map needs a distance above 0 m and sample points."));
    return;
  }
  // The first antenna's distance and sample count serve for all of them; a count above
  // kFieldMapMostColumns is cut to it, a smaller one is kept.
  ShareDistanceAxis(source.antennas, axis.D,
                    static_cast<std::int16_t>(std::min<int>(axis.N, kFieldMapMostColumns)));
  try {
    try {
      map_ = ComputeFieldMap(source.antennas, heights, 0, source.antennaLimits);
    } catch (const std::bad_alloc&) {
      // Turned into a Failure so that the outer handler words both cases.
      throw Failure(FailureKind::OutOfMemory);
    }
  } catch (const Failure& failure) {
    ShowProblem(QString::fromUtf8(GeneralErrorText(failure)));
    return;
  }

  unit_ = source.unit;
  conditions_ = source.conditions;
  // By now map_ is already the new one; if Show declines it, ShowProblem empties it again so that
  // no readout is left behind a blank plot.
  if (!drawing_->Show(map_, source.limits, 0, lowest, unit_)) {
    ShowProblem(QStringLiteral("The power density is 0 everywhere on the map."));
    return;
  }
  status_->hide();
  export_->setEnabled(true);
  plot_->replot();
}

// Finds the nearest sample, taking columns and rows as evenly spaced. With x from 0 to 100 m in
// 101 columns, dx is 1: 33.4 reads column 33 and -0.4 still reads column 0, while -0.6 rounds to
// -1 and gives an empty text.
QString FieldMapWindow::ReadoutAt(double x, double h) const {
  if (map_.x.size() < 2 || map_.heights.size() < 2) return {};
  const double x0 = map_.x.front(), x1 = map_.x.back();
  const double h0 = map_.heights.front(), h1 = map_.heights.back();
  const double dx = (x1 - x0) / static_cast<double>(map_.x.size() - 1);
  const double dh = (h1 - h0) / static_cast<double>(map_.heights.size() - 1);
  const double c = std::round((x - x0) / dx);
  const double r = std::round((h - h0) / dh);
  // Tested as doubles before the casts, since converting a negative or NaN value to size_t is
  // undefined.
  if (!(c >= 0 && c < static_cast<double>(map_.x.size()) && r >= 0 &&
        r < static_cast<double>(map_.heights.size()))) {
    return {};
  }
  const auto col = static_cast<std::size_t>(c);
  const auto row = static_cast<std::size_t>(r);
  const bool field = unit_.Shown() == DensityUnit::VoltsPerMetre;
  return QStringLiteral("x = %1 m   h = %2 m   %3 = %4")
      .arg(ShortFigure(map_.x[col]), ShortFigure(map_.heights[row]),
           field ? QStringLiteral("E") : QStringLiteral("S"), unit_.Text(map_.At(row, col)));
}

bool FieldMapWindow::eventFilter(QObject* watched, QEvent* e) {
  FollowPointer(plot_, readout_, watched, e,
                [this](double x, double h) { return ReadoutAt(x, h); });
  // The base class returns false, so the plot still receives the events watched here.
  return QWidget::eventFilter(watched, e);
}

bool FieldMapWindow::ExportTo(const QString& path) {
  // The format comes from the path, so a name such as map.txt is refused before anything is
  // written.
  const std::optional<GraphFormat> format = PictureFormatOf(path);
  if (!format) {
    prompts_.Message(
        this, kTitle,
        QStringLiteral("A field map is exported as a .png, .svg or .pdf file, not as ") + path +
            QStringLiteral("."),
        MessageIcon::None);
    return false;
  }
  // A line of conditions under the map.
  const std::optional<QString> reason = WritePlotPicture(*plot_, *format, path, kTitle, [&] {
    EvaluationConditions conditions = conditions_;
    // The caption takes the unit the map is drawn in, so that it agrees with the readout.
    conditions.unit = unit_.Shown();
    return map_.heights.empty()
               ? QString()
               : FieldMapCaption(conditions, map_.heights.front(), map_.heights.back());
  });
  if (reason) {
    prompts_.Message(this, kTitle,
                     QStringLiteral("The field map could not be written to ") + path + *reason +
                         QStringLiteral("."),
                     MessageIcon::None);
    return false;
  }
  // Recorded only after a successful write, under the title CmdExport gives its dialog. When this
  // window has a parent, the folder is the one shared with the main window's exports.
  ExportFolder::Of(this).Worked(kExportTitle, path);
  return true;
}

void FieldMapWindow::CmdExport() {
  const std::optional<QString> path =
      AskExportPath(prompts_, this, kExportTitle, kExportFilter, kExportName,
                    {QStringLiteral("png"), QStringLiteral("svg"), QStringLiteral("pdf")});
  if (path) ExportTo(*path);
}

}  // namespace tolvane
