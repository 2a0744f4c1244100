#include "ui/site_plan_window.hpp"

#include <qcustomplot.h>

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <new>
#include <stdexcept>

#include "common/failure.hpp"
#include "common/messages.hpp"
#include "files/safe_write.hpp"
#include "pictures/graph_file.hpp"
#include "pictures/site_plan_plot.hpp"
#include "platform/look.hpp"
#include "platform/prompts.hpp"
#include "platform/qt_text.hpp"
#include "ui/exports.hpp"

namespace tolvane {
namespace {

const QString kTitle = QStringLiteral("Site Plan");
const QString kExportTitle = QStringLiteral("Export Site Plan");
// Offered until a plan was exported.
const QString kExportName = QStringLiteral("plan.png");

QString Short(double v) { return QString::number(v, 'g', 4); }

}  // namespace

std::shared_ptr<const PlanView> ComputePlanView(SitePlanSource source, WorkerPool& pool,
                                                QString& problem) {
  if (!source.site) {
    problem = source.problem;
    return nullptr;
  }
  try {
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

std::optional<ReportPlan> PlanForReport(SitePlanSource source) {
  WorkerPool pool(AvailableCores(), true);
  QString problem;
  ReportPlan plan;
  plan.view = ComputePlanView(std::move(source), pool, problem);
  if (!plan.view) return std::nullopt;
  plan.plot = std::make_shared<QCustomPlot>();
  plan.plot->setInteractions({});
  auto* drawing = new SitePlanPlot(plan.plot.get());
  if (!drawing->Show(*plan.view)) return std::nullopt;
  return plan;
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
  plot_->setMinimumSize(480, 400);
  plot_->setAccessibleName(QStringLiteral("Site plan"));
  plot_->setAccessibleDescription(QStringLiteral(
      "Power density over the ground around the site's masts, with its receptors; the wheel "
      "zooms, dragging moves the view"));
  drawing_ = new SitePlanPlot(plot_);
  plot_->setMouseTracking(true);
  plot_->installEventFilter(this);

  readout_ = new QLabel(this);
  readout_->setObjectName(QStringLiteral("SitePlanReadout"));
  readout_->setAccessibleName(QStringLiteral("Reading"));
  readout_->setAccessibleDescription(
      QStringLiteral("The power density and the antenna that gives most of it under the pointer"));
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("SitePlanStatus"));
  status_->setAccessibleName(QStringLiteral("Site plan problem"));
  status_->setAccessibleDescription(QStringLiteral("Why no plan can be drawn"));
  status_->setWordWrap(true);
  status_->hide();
  export_ = new QPushButton(QStringLiteral("&Export..."), this);
  export_->setObjectName(QStringLiteral("SitePlanExport"));
  export_->setAccessibleDescription(QStringLiteral("Writes the plan to a picture file"));
  connect(export_, &QPushButton::clicked, this, &SitePlanWindow::CmdExport);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(readout_, 1);
  bottom->addWidget(export_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(status_);
  layout->addWidget(plot_, 1);
  layout->addLayout(bottom);
  resize(720, 620);
}

SitePlanWindow::~SitePlanWindow() {
  // The drawing refers to the view until it is cleared.
  drawing_->Clear();
}

void SitePlanWindow::ShowProblem(const QString& text) {
  drawing_->Clear();
  view_.reset();
  status_->setText(text);
  status_->show();
  readout_->clear();
  export_->setEnabled(false);
  plot_->replot();
}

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
  if (!drawing_->Show(*view)) {
    ShowProblem(QStringLiteral("The power density is 0 everywhere on the plan."));
    return;
  }
  // The old view goes only now that nothing draws it.
  view_ = std::move(view);
  conditions_.unit = view_->unit();
  status_->hide();
  export_->setEnabled(true);
  plot_->replot();
}

QString SitePlanWindow::ReadoutAt(double x, double y) const {
  if (!view_) return {};
  const std::optional<PlanReading> at = view_->ReadingAt(x, y);
  if (!at) return {};
  QString text = QStringLiteral("x = %1 m   y = %2 m   ").arg(Short(at->x), Short(at->y));
  if (view_->unit() == DensityUnit::VoltsPerMetre) {
    text += QStringLiteral("E = ") + PlanFigureText(at->figure, view_->unit());
  } else {
    text += QStringLiteral("S = ") + PlanFigureText(at->density, DensityUnit::MicrowattsPerCm2);
  }
  const char* tiers[] = {"general public", "occupational"};
  for (int t = 0; t < 2; ++t) {
    if (at->percent[t]) {
      text += QStringLiteral("   %1 % of %2 limit")
                  .arg(Short(*at->percent[t]), QString::fromLatin1(tiers[t]));
    }
  }
  if (at->density > 0) {
    text += QStringLiteral("   most from ") +
            QString::fromStdString(view_->site().antennas[at->leading].name);
  }
  return text;
}

bool SitePlanWindow::eventFilter(QObject* watched, QEvent* e) {
  if (watched == plot_ && e->type() == QEvent::MouseMove) {
    const QPointF at = static_cast<QMouseEvent*>(e)->position();
    readout_->setText(
        ReadoutAt(plot_->xAxis->pixelToCoord(at.x()), plot_->yAxis->pixelToCoord(at.y())));
  } else if (watched == plot_ && e->type() == QEvent::Leave) {
    readout_->clear();
  }
  return QWidget::eventFilter(watched, e);
}

bool SitePlanWindow::ExportTo(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix != QLatin1String("png") && suffix != QLatin1String("pdf") &&
      suffix != QLatin1String("svg")) {
    prompts_.Message(
        this, kTitle,
        QStringLiteral("A site plan is exported as a .png, .svg or .pdf file, not as ") + path +
            QStringLiteral("."),
        MessageIcon::None);
    return false;
  }
  // Drawn into memory as the graph's pictures are (the PNG at twice the window's pixels, the
  // conditions under the plan), then put in place whole: a failure leaves an older file as
  // it was.
  QByteArray bytes;
  QString reason;
  try {
    const GraphFormat format = suffix == QLatin1String("svg")   ? GraphFormat::Svg
                               : suffix == QLatin1String("pdf") ? GraphFormat::Pdf
                                                                : GraphFormat::Png;
    bytes = GraphFileBytes(*plot_, format, plot_->size(), kTitle,
                           QString::fromStdString(ConditionsText(conditions_)));
  } catch (const Failure& failure) {
    reason = QStringLiteral(": ") + ShownReason(failure);
  }
  // The picture was laid out at its own size; the window's view comes back.
  plot_->replot();
  bool ok = !bytes.isEmpty();
  if (ok) {
    try {
      ReplaceFileAtomically(
          PathBytes(path),
          std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), {});
    } catch (const Failure& failure) {
      ok = false;
      reason = QStringLiteral(": ") + ShownReason(failure);
    }
  }
  if (!ok) {
    prompts_.Message(this, kTitle,
                     QStringLiteral("The site plan could not be written to ") + path + reason +
                         QStringLiteral("."),
                     MessageIcon::None);
    return false;
  }
  ExportFolder::Of(this).Worked(kExportTitle, path);
  return true;
}

void SitePlanWindow::CmdExport() {
  const FileDialogRequest request{kExportTitle, QString::fromLatin1(kGraphFileFilter),
                                  QStringLiteral("png"),
                                  ExportFolder::Of(this).Offer(kExportTitle, kExportName)};
  SaveDialogOptions options;
  options.filterSuffixes = {QStringLiteral("png"), QStringLiteral("svg"), QStringLiteral("pdf")};
  const std::optional<FileChoice> chosen = prompts_.SaveFileChoice(this, request, options);
  if (chosen) ExportTo(chosen->path);
}

}  // namespace tolvane
