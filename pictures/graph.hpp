#pragma once
// The main window's graph: one series of points drawn with QCustomPlot. It offers only the
// operations the program uses: discard, the sweep setting, the point count, selecting a
// point and setting its value and X position, the graph type, the second Y-axis setting,
// the actions Draw / Copy / Print, the last action and the print display setting.

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QCustomPlot;
class QCPGraph;
class QCPGraphData;
class QCPRange;
class QString;
class QCPTextElement;
class QPrinter;

namespace tolvane {

class WorkerPool;

// A further curve drawn beside the series: one antenna's own share of a summed curve.
struct GraphPart {
  std::string name;  // UTF-8
  std::vector<double> keys;
  std::vector<double> values;
};

// Threads the graph may share its line with on screen (none: it draws alone), and how many
// stripes the last line on screen was cut into.
struct LineWorkers {
  WorkerPool* pool = nullptr;
  int lastStripes = 0;
};

enum class GraphAction { Clear, Draw, Copy, Print };
enum class GraphType { Line, LogLin };

inline constexpr const char* kGraphTitle = "Power Density  vs  Distance";
inline constexpr const char* kGraphXTitle = "Distance (m)";
inline constexpr const char* kGraphYTitle = "Power Density (\u00b5W/cm\u00b2)";
// The legend's name of a site's summed curve beside its antennas' own.
inline constexpr const char* kSiteTotalName = "Site total";

class Graph : public QWidget {
  Q_OBJECT
 public:
  explicit Graph(QWidget* parent = nullptr);
  ~Graph() override;

  // Forgets the values, then the X positions, and the point count.
  void Discard();
  void SetSweepSetting(int value) { sweepSetting_ = value; }
  int sweepSetting() const { return sweepSetting_; }

  // Throws Failure(ValueRefused) for a count below 1. Points not set yet are gaps.
  void SetNumberOfPoints(int count);
  int numberOfPoints() const { return static_cast<int>(values_.size()); }

  // 1-based; throws Failure(ValueRefused) outside the series.
  void SelectPoint(int pointNumber);
  void SetValue(double value) {
    if (selected_ < values_.size()) values_[selected_] = value;
  }
  void SetXPosition(double x) {
    if (selected_ < keys_.size()) keys_[selected_] = x;
  }
  double value(int pointNumber) const { return values_.at(pointNumber - 1); }
  double xPosition(int pointNumber) const { return keys_.at(pointNumber - 1); }

  void SetGraphType(GraphType type);
  GraphType graphType() const { return type_; }
  // 1: the linear Y axis starts at zero; 0: it follows the data.
  void SetSecondYAxisSetting(int value) { secondYAxis_ = value; }
  int secondYAxisSetting() const { return secondYAxis_; }

  // The actions. Draw shows the whole series once; Copy puts a picture of the graph on the
  // clipboard, with the text beside it when there is any; Print prints it on the printer
  // (Failure(PrintFailed) when it refuses).
  void Draw();
  void Copy(const QString& text = QString());
  void Print(QPrinter& printer);
  GraphAction lastAction() const { return lastAction_; }

  void SetPrintDisplaySetting(int value) { printDisplay_ = value; }
  int printDisplaySetting() const { return printDisplay_; }

  // The drawing itself, for tests and the print dialog's window image.
  QCustomPlot* plot() const { return plot_; }
  // The picture Copy puts on the clipboard.
  QPixmap Picture() const;

  // How a stored value is drawn (another unit); none draws it as it is. Takes effect at the
  // next Draw.
  void SetValueTransform(std::function<double(double)> transform) {
    transform_ = std::move(transform);
  }

  // The values to draw in place of the transformed ones: the series' (by point) and each
  // part's, where a unit cannot be had from a value alone (a site's percent, each antenna
  // against its own limit). Empty: the transform. Takes effect at the next Draw.
  void SetShownValues(std::vector<double> series, std::vector<std::vector<double>> parts) {
    shownSeries_ = std::move(series);
    shownParts_ = std::move(parts);
  }

  // Curves drawn beside the series in lighter colours, with a legend that names them and the
  // series; none draws the series alone, as at the start. Takes effect at the next Draw.
  void SetParts(std::string seriesName, std::vector<GraphPart> parts);
  const std::vector<GraphPart>& parts() const { return parts_; }
  QCPGraph* partGraph(std::size_t i) const { return partGraphs_.at(i); }

  // Threads that may stroke parts of the line at the same time; the pool must outlive the
  // graph or be taken back (nullptr) first. The picture is the same with or without them.
  void SetLineWorkers(WorkerPool* pool) { lineWorkers_.pool = pool; }
  // Gets those threads going for a Draw soon to come, while the caller does other work first.
  void PrepareLine();
  // Into how many stripes the last line on screen was cut (1: drawn by one thread).
  int lastLineStripes() const { return lineWorkers_.lastStripes; }

 signals:
  // Draw is about to put the series into the plot.
  void SeriesAboutToPush();
  // Draw has put the series and the axis ranges into the plot; the plot is painted next.
  void SeriesPushed();
  // Copy or Print is about to take the graph's picture.
  void PictureRequested();

 private:
  void PushSeries();
  void PushParts(bool log);
  // Zoom and pan stay within the distances drawn.
  void KeepDistancesDrawn(const QCPRange& range);

  QCustomPlot* plot_ = nullptr;
  QCPGraph* series_ = nullptr;
  QVector<QCPGraphData> seriesData_;  // shared with series_ between Draws
  std::vector<double> keys_;
  std::vector<double> values_;
  double drawnLower_ = 0;
  double drawnUpper_ = 1;
  std::size_t selected_ = 0;
  GraphType type_ = GraphType::Line;
  GraphAction lastAction_ = GraphAction::Clear;
  int sweepSetting_ = 0;
  int secondYAxis_ = 1;
  int printDisplay_ = 0;
  std::function<double(double)> transform_;
  std::vector<double> shownSeries_;
  std::vector<std::vector<double>> shownParts_;
  std::string seriesName_;
  std::vector<GraphPart> parts_;
  std::vector<QCPGraph*> partGraphs_;
  LineWorkers lineWorkers_;
};

}  // namespace tolvane
