/*
 * Writes the graph, the curve's CSV and the report to files the user picks. Each command asks
 * through AskFile, then hands Write a function that makes the bytes; Write calls it, replaces the
 * target and reports a failure. Both get the same title, because ExportFolder keeps each command's
 * last file name under it. ExportFolder hangs on the topmost widget, so the windows below that
 * widget share one starting folder.
 */
#include "ui/exports.hpp"

#include <qcustomplot.h>

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPdfWriter>
#include <QSettings>
#include <QSvgGenerator>
#include <algorithm>
#include <cstring>
#include <new>

#include "common/failure.hpp"
#include "common/messages.hpp"
#include "common/number_format.hpp"
#include "files/safe_write.hpp"
#include "pictures/graph.hpp"
#include "pictures/graph_overlay.hpp"
#include "platform/look.hpp"
#include "platform/prompts.hpp"
#include "platform/qt_text.hpp"
#include "ui/user_settings.hpp"

namespace tolvane {
namespace {

QString WithSuffix(const QString& name, const QString& suffix) {
  return name + QLatin1Char('.') + suffix;
}

}  // namespace

namespace {
const QString kCsvCommentsKey = QStringLiteral("export/csvConditions");
}  // namespace

bool CsvCommentsChosen() { return UserSettings().value(kCsvCommentsKey, false).toBool(); }

bool StoreCsvCommentsChosen(bool chosen) {
  QSettings s = UserSettings();
  s.setValue(kCsvCommentsKey, chosen);
  // Forces the write now, so that status() can tell whether the settings file took it.
  s.sync();
  return s.status() == QSettings::NoError;
}

QString ShownReason(const Failure& failure) {
  return QString::fromLocal8Bit(FailureReason(failure).c_str());
}

ExportFolder& ExportFolder::Of(const QWidget* widget) {
  // Made on first use, as a child of the window, whoever asks.
  auto* top = const_cast<QWidget*>(widget);
  while (top->parentWidget() != nullptr) top = top->parentWidget();
  // An empty name matches a child of any name, so the type alone picks it; direct children suffice
  // because the folder is made directly under the top widget, which also owns it.
  if (auto* folder = top->findChild<ExportFolder*>(QString(), Qt::FindDirectChildrenOnly)) {
    return *folder;
  }
  return *new ExportFolder(top);
}

QString ExportFolder::Folder() const {
  // The folder is tested at each call, so one deleted since the last export gives way to working_,
  // and one that comes back is used again.
  return QDir::cleanPath(!last_.isEmpty() && QFileInfo(last_).isDir() ? last_ : working_);
}

QString ExportFolder::Offer(const QString& command, const QString& proposedName) const {
  const QString name = names_.value(command, proposedName);
  const QString folder = Folder();
  // With neither folder known, the bare name is offered, without a path.
  return folder.isEmpty() ? name : QDir(folder).filePath(name);
}

// The commands share the folder but each keeps its own name: after Export Data writes
// /tmp/a/run.csv, Export Graph starts in /tmp/a with its own last or proposed name.
void ExportFolder::Worked(const QString& command, const QString& path) {
  const QFileInfo info(path);
  last_ = info.absolutePath();
  names_.insert(command, info.fileName());
}

ExportMenu::ExportMenu(const Parts& parts)
    : QObject(parts.window),
      window_(parts.window),
      prompts_(parts.prompts),
      graph_(parts.graph),
      curve_(parts.curve),
      unit_(parts.unit),
      report_(parts.report),
      proposedName_(parts.proposedName),
      programFiles_(parts.programFiles) {
  ExportFolder::Of(window_).SetWorkingFolder(parts.workingFolder);
  mExport = new QMenu(tr("&Export"), parts.file);
  mExport->setObjectName(QStringLiteral("mExport"));
  mExport->menuAction()->setObjectName(QStringLiteral("mExport"));
  mExport->setAccessibleName(QStringLiteral("Export"));
  mExport->setAccessibleDescription(QStringLiteral("Writes the graph, its data or the report"));
  parts.file->insertMenu(parts.before, mExport);
  auto item = [this](const char* caption, const char* name) {
    QAction* a = mExport->addAction(QString::fromUtf8(caption));
    a->setObjectName(QString::fromLatin1(name));
    return a;
  };
  mExportGraph = item("&Graph...", "mExportGraph");
  mExportData = item("&Data as CSV...", "mExportData");
  mExportReport = item("&Report (PDF)...", "mExportReport");
  mExport->addSeparator();
  mExportDataComments = item("&Conditions in the Data CSV", "mExportDataComments");
  mExportDataComments->setCheckable(true);
  mExportDataComments->setChecked(CsvCommentsChosen());
  // Connected after setChecked above, so loading the stored tick does not write it back.
  connect(mExportDataComments, &QAction::toggled, this,
          [](bool chosen) { StoreCsvCommentsChosen(chosen); });
  connect(mExportGraph, &QAction::triggered, this, &ExportMenu::CmdExportGraph);
  connect(mExportData, &QAction::triggered, this, &ExportMenu::CmdExportData);
  connect(mExportReport, &QAction::triggered, this, &ExportMenu::CmdExportReport);

  // A file of a graph that no longer shows the fields' model would pass for one that does.
  QAction* current = parts.current;
  auto follow = [this, current] {
    for (QAction* a : {mExportGraph, mExportData, mExportReport})
      a->setEnabled(current->isEnabled());
  };
  // QAction emits changed for other properties too, such as its text; follow then merely copies
  // the enabled state again. The direct call below sets the state before any change has come.
  connect(current, &QAction::changed, this, follow);
  follow();
}

ExportMenu::~ExportMenu() = default;

// The first suffix is both the default and the ending of the proposed name: "png" with a proposed
// name of "site" offers "site.png" until the command has written a file.
std::optional<FileChoice> ExportMenu::AskFile(const char* title, const char* filter,
                                              const QStringList& suffixes) {
  const QString command = QString::fromUtf8(title);
  FileDialogRequest request{
      command, QString::fromLatin1(filter), suffixes.front(),
      ExportFolder::Of(window_).Offer(command, WithSuffix(proposedName_(), suffixes.front()))};
  SaveDialogOptions options;
  options.filterSuffixes = suffixes;
  return prompts_.SaveFileChoice(window_, request, options);
}

void ExportMenu::Write(const char* title, const QString& path, const QString& what,
                       const std::function<QByteArray()>& make) {
  // The failure is carried out of the try block so that the wait cursor is gone before the message
  // opens.
  std::optional<Failure> failed;
  try {
    const WaitCursor hourglass;
    // A slip in the dialog must not cost the pattern file, the settings or the curve file.
    ReplaceOptions options;
    for (const std::string& file : programFiles_) {
      // A program file for which no identity can be had is skipped, and the export goes on with
      // the others listed.
      if (auto identity = IdentityOf(file)) options.inputs.push_back(*identity);
    }
    // The bytes are complete before the target is touched, so a failure while making them leaves
    // an existing file alone.
    const QByteArray bytes = make();
    ReplaceFileAtomically(
        PathBytes(path),
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), options);
    // Reached only once the file is replaced, so a failed export changes neither the folder nor
    // the name offered next.
    ExportFolder::Of(window_).Worked(QString::fromUtf8(title), path);
    return;
  } catch (const Failure& failure) {
    failed = failure;
  } catch (const std::bad_alloc&) {
    failed = Failure(FailureKind::OutOfMemory);
  }
  // The system's words say what the catalogue's number cannot (a read-only file system, say).
  const QString reason =
      failed->systemError() != 0 ? QStringLiteral(": ") + ShownReason(*failed) : QString();
  const QString lead = what + QStringLiteral(" could not be written to ") + path + reason +
                       QStringLiteral(".  A file of that name is left as it was.");
  prompts_.Message(window_, QString::fromUtf8(kProgramTitle),
                   QString::fromStdString(ErrorCodeText(lead.toStdString(), failed->kind())),
                   MessageIcon::None);
}

void ExportMenu::CmdExportGraph() {
  const std::optional<FileChoice> choice =
      AskFile("Export Graph", kGraphFileFilter,
              {QStringLiteral("png"), QStringLiteral("svg"), QStringLiteral("pdf")});
  if (!choice) return;
  QCustomPlot& plot = *graph_.plot();
  // The reading under the pointer is no part of a picture that leaves the window.
  emit graph_.PictureRequested();
  const GraphFormat format = GraphFormatFor(choice->path, choice->filter);
  const QString caption =
      conditions_ ? QString::fromStdString(ConditionsText(conditions_())) : QString();
  // Capturing the locals by reference holds because Write calls the function before it returns and
  // does not keep it.
  Write("Export Graph", choice->path, QStringLiteral("The graph"),
        [&] { return GraphFileBytes(plot, format, GraphFileSize(plot), {}, caption); });
}

void ExportMenu::CmdExportData() {
  const std::optional<FileChoice> choice =
      AskFile("Export Data", kCsvFileFilter, {QStringLiteral("csv")});
  if (!choice) return;
  // Scripts read the CSV as it always was; the "#" lines come only when ticked.
  std::string comments;
  if (conditions_ && mExportDataComments->isChecked()) {
    comments = ConditionsComments(conditions_());
  }
  // The comments go in front of the curve's own text; when they are empty the file is exactly what
  // CurveCsv gives.
  Write("Export Data", choice->path, QStringLiteral("The data"),
        [&] { return QByteArray::fromStdString(comments + CurveCsv(curve_, unit_())); });
}

void ExportMenu::CmdExportReport() {
  const std::optional<FileChoice> choice =
      AskFile("Export Report", kReportFileFilter, {QStringLiteral("pdf")});
  if (!choice) return;
  emit graph_.PictureRequested();
  // report_() runs inside Write, so a Failure or a lack of memory while gathering the contents
  // ends in the same message as a failed write.
  Write("Export Report", choice->path, QStringLiteral("The report"),
        [this] { return ReportPdf(report_(), ReportPageSize(QLocale())); });
}

}  // namespace tolvane
