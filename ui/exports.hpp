#pragma once
// Results that leave the window as files: File > Export with the graph as a picture (PNG, SVG
// or PDF), the curve as CSV and the report; and the curve as text beside the clipboard's
// picture.

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/failure.hpp"
#include "pictures/graph_file.hpp"
#include "pictures/report.hpp"
#include "platform/prompts.hpp"
#include "study/conditions.hpp"

class QAction;
class QCustomPlot;
class QMenu;
class QWidget;

namespace tolvane {

class Graph;

// Whether the data CSV begins with its conditions as "#" lines, kept in the user's settings.
bool CsvCommentsChosen();
bool StoreCsvCommentsChosen(bool chosen);

// Why a file operation failed, in the system's words where a system call failed (translated
// with the user's language), else in the failure's own description.
QString ShownReason(const Failure& failure);

// Where the file dialogs start (the exports', the site's, the imports'): in the last folder a
// file was written to or read from while it is still there, else in the working folder, with
// the name each command took last. A failed command is no reason to start there again.
class ExportFolder : public QObject {
  Q_OBJECT
 public:
  // The one of the main window widget belongs to (made there on first use).
  static ExportFolder& Of(const QWidget* widget);

  void SetWorkingFolder(const QString& folder) { working_ = folder; }
  // The folder a dialog starts in.
  QString Folder() const;
  // The path a command's dialog offers: its last name taken, else proposedName.
  QString Offer(const QString& command, const QString& proposedName) const;
  // The command wrote or read the file at path.
  void Worked(const QString& command, const QString& path);

 private:
  using QObject::QObject;
  QString working_;
  QString last_;
  QHash<QString, QString> names_;
};

// The File > Export submenu and its three commands. Each is enabled while the graph shows the
// fields' model (with "&Display Maximum..."), asks for the file with a save dialog that asks
// before replacing one, and replaces the file atomically; a failure names the file and the
// reason and leaves what was there. The program's own data files are refused as targets.
class ExportMenu : public QObject {
  Q_OBJECT
 public:
  struct Parts {
    QWidget* window;
    Prompts& prompts;
    Graph& graph;
    QMenu* file;
    QAction* before;   // the submenu goes in front of this item
    QAction* current;  // enabled exactly while the graph is current
    const std::vector<CurvePoint>& curve;
    std::function<CurveUnit()> unit;
    std::function<ReportContents()> report;
    // The name the dialogs offer, without extension.
    std::function<QString()> proposedName;
    // The program's own data files, which an export never replaces.
    std::vector<std::string> programFiles;
    // Where the dialogs start before any export was written.
    QString workingFolder;
  };
  explicit ExportMenu(const Parts& parts);
  ~ExportMenu() override;

  void CmdExportGraph();
  void CmdExportData();
  void CmdExportReport();

  QMenu* menu() const { return mExport; }
  // What the curve was computed for: the pictures' caption and the CSV's "#" lines.
  void SetConditions(std::function<EvaluationConditions()> conditions) {
    conditions_ = std::move(conditions);
  }

 private:
  // The dialog's title names the command for ExportFolder.
  std::optional<FileChoice> AskFile(const char* title, const char* filter,
                                    const QStringList& suffixes);
  // Makes the bytes and replaces the file with them, and remembers where; a failure is shown,
  // naming the file and the reason.
  void Write(const char* title, const QString& path, const QString& what,
             const std::function<QByteArray()>& make);

  QWidget* window_;
  Prompts& prompts_;
  Graph& graph_;
  const std::vector<CurvePoint>& curve_;
  std::function<CurveUnit()> unit_;
  std::function<ReportContents()> report_;
  std::function<QString()> proposedName_;
  std::vector<std::string> programFiles_;
  std::function<EvaluationConditions()> conditions_;

  QMenu* mExport = nullptr;
  QAction* mExportGraph = nullptr;
  QAction* mExportData = nullptr;
  QAction* mExportReport = nullptr;
  QAction* mExportDataComments = nullptr;  // ticked: the CSV begins with its conditions
};

}  // namespace tolvane
