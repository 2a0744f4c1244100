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

#include "calc/curve_point.hpp"
#include "calc/density_units.hpp"
#include "common/failure.hpp"
#include "platform/prompts.hpp"
#include "study/conditions.hpp"
#include "ui/report.hpp"

class QAction;
class QCustomPlot;
class QMenu;
class QWidget;

namespace tolvane {

class Graph;

// The unit a curve leaves the window in, and the limit a percent needs.
struct CurveUnit {
  DensityUnit unit = DensityUnit::MicrowattsPerCm2;
  std::optional<double> generalPublicLimit;
};

// The batch tool's CSV: its header line, distances in m, densities in the unit, LF line ends,
// numbers in the program's general format (a '.' decimal point under every language).
std::string CurveCsv(std::span<const CurvePoint> curve, const CurveUnit& unit = {});

// Two tab-separated columns under the graph's axis titles, as a spreadsheet pastes them.
QString CurveTabText(std::span<const CurvePoint> curve, const CurveUnit& unit = {});

enum class GraphFormat { Png, Svg, Pdf };

// The graph's file dialog entries, in this order: PNG, SVG, PDF.
inline constexpr const char* kGraphFileFilter =
    "PNG Image, (*.png)|*.png|SVG Drawing, (*.svg)|*.svg|PDF Document, (*.pdf)|*.pdf";
inline constexpr const char* kCsvFileFilter = "CSV, (*.csv)|*.csv|All Files, (*.*)|*.*";
inline constexpr const char* kReportFileFilter = "PDF Document, (*.pdf)|*.pdf";

// The format a graph file is written in: the one its name's extension names, else the chosen
// filter entry's.
GraphFormat GraphFormatFor(const QString& path, int filter);

// The graph drawn at size (in screen pixels): a PNG at twice that many pixels, or an SVG or a
// one-page PDF of vectors and text, titled `title` (the graph's own title when empty). A
// caption, when given, is a line of text under the graph within the same size, so the picture
// says what it shows out of its context. Throws Failure when it cannot be drawn.
QByteArray GraphFileBytes(QCustomPlot& plot, GraphFormat format, QSize size,
                          const QString& title = {}, const QString& caption = {});

// The program's name and version as a file's Creator: "tolvane 2.10".
QString CreatorText();

// Whether the data CSV begins with its conditions as "#" lines, kept in the user's settings.
bool CsvCommentsChosen();
bool StoreCsvCommentsChosen(bool chosen);

// The size a graph file is drawn at: the graph's on screen, or a readable default when it is
// hidden or too small.
QSize GraphFileSize(const QCustomPlot& plot);

// Why a file operation failed, in the system's words where a system call failed (translated
// with the user's language), else in the failure's own description.
QString ShownReason(const Failure& failure);

// Where the save dialogs of the exports start: in the last folder an export was written to
// while it is still there, else in the working folder, with the name each command wrote last.
// A failed export is no reason to start there again.
class ExportFolder : public QObject {
  Q_OBJECT
 public:
  // The one of the main window widget belongs to (made there on first use).
  static ExportFolder& Of(QWidget* widget);

  void SetWorkingFolder(const QString& folder) { working_ = folder; }
  // The path a command's dialog offers: its last name written, else proposedName.
  QString Offer(const QString& command, const QString& proposedName) const;
  // The command wrote the file at path.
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
