// Soak: a long session in one process must not grow. Resident memory (VmRSS) is read before
// and after 1000 sweeps of 32768 points and 500 openings and closings of each secondary
// window; the growth is reported as counters (target: under 5 MB).

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPixmapCache>
#include <QWidget>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "calc/sweep.hpp"
#include "files/curve_file.hpp"
#include "files/pattern_file.hpp"
#include "files/safe_write.hpp"
#include "platform/prompts.hpp"
#include "ui/main_window.hpp"

namespace tolvane {
namespace {

namespace fs = std::filesystem;

constexpr int kSweeps = 1000;
constexpr int kOpenings = 500;
constexpr std::int16_t kPoints = 32767;

// Resident memory in kB, after handing freed heap back, so that only what is still in use
// counts.
long ResidentKb() {
  ::malloc_trim(0);
  std::ifstream status("/proc/self/status");
  std::string key;
  long kb = 0;
  while (status >> key) {
    if (key == "VmRSS:") {
      status >> kb;
      break;
    }
    status.ignore(1 << 12, '\n');
  }
  return kb;
}

void ReportGrowth(benchmark::State& state, long beforeKb, long afterKb) {
  state.counters["rss_before_MB"] = beforeKb / 1024.0;
  state.counters["rss_after_MB"] = afterKb / 1024.0;
  state.counters["rss_growth_MB"] = (afterKb - beforeKb) / 1024.0;
  // Qt's pixmap cache fills up to its limit (10 MB) and stays there: bounded, not a leak.
  QPixmapCache::clear();
  state.counters["rss_growth_without_pixmap_cache_MB"] = (ResidentKb() - beforeKb) / 1024.0;
}

// Every prompt answers "cancel"; a message means the soak went wrong.
class QuietPrompts : public Prompts {
 public:
  void Message(QWidget*, const QString& title, const QString& text, MessageIcon) override {
    messages.push_back(title + ": " + text);
  }
  QString InputBox(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
  std::optional<QString> OpenFileName(QWidget*, const FileDialogRequest&) override { return {}; }
  std::optional<QString> SaveFileName(QWidget*, const FileDialogRequest&) override { return {}; }
  void PrinterSetup(QWidget*) override {}
  QPrinter* CurrentPrinter() override { return nullptr; }
  std::vector<QString> messages;
};

class WorkingDirectory {
 public:
  WorkingDirectory() {
    std::string tmpl = (fs::temp_directory_path() / "tolvane_soak_XXXXXX").string();
    path_ = ::mkdtemp(tmpl.data());
    fs::copy_file(fs::path(TOLVANE_SOURCE_DIR) / "data" / "tolvane.ANT", path_ / "TOLVANE.ANT");
    // One interval per metre: typing the distance 32767 sets N to 32767.
    std::ofstream(path_ / "TOLVANE.ini", std::ios::binary) << "Distance (meters)  = 1000\r\n"
                                                              "Horizontal ERP (W) = 10000\r\n"
                                                              "Vertical ERP (W)   = 5000\r\n"
                                                              "Antenna Height (m) = 30\r\n"
                                                              "Antenna Type       = 2     '\r\n"
                                                              "Number of Elements = 4\r\n"
                                                              "Element Spacing    = 0.9\r\n"
                                                              "Y-axis (Linear)    = -1\r\n"
                                                              "X-axis Setup       = -1, 1000\r\n";
  }
  ~WorkingDirectory() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  std::string Dir() const { return path_.string() + "/"; }

 private:
  fs::path path_;
};

// The main window as the user has it: loaded, shown, the first graph drawn, N = 32767.
struct Session {
  WorkingDirectory dir;
  QuietPrompts prompts;
  std::unique_ptr<MainWindow> window;

  bool Start(benchmark::State& state) {
    window = std::make_unique<MainWindow>(ProgramPaths{dir.Dir(), "TOLVANE", dir.Dir()}, prompts);
    if (!window->Load()) return Fail(state, "the pattern file did not load");
    window->show();
    window->activateWindow();
    QCoreApplication::processEvents();
    window->findChild<QLineEdit*>("Text1")->setText("32767");
    auto* samples = window->findChild<QMenu*>("mNumberOfSamplePoints");
    if (!samples || !samples->title().contains("[32767]")) {
      return Fail(state, "the distance did not set 32767 sample points");
    }
    return Redraw(state);
  }

  bool Redraw(benchmark::State& state) {
    window->findChild<QAction*>("mRedrawGraph")->trigger();
    QCoreApplication::processEvents();
    return prompts.messages.empty() || Fail(state, prompts.messages.front().toStdString());
  }

  bool Fail(benchmark::State& state, const std::string& why) {
    state.SkipWithError(why.c_str());
    return false;
  }
};

void BM_SoakDrawGraph(benchmark::State& state) {
  Session session;
  if (!session.Start(state)) return;
  for (int i = 0; i < 10; ++i) session.Redraw(state);  // caches and first-time allocations
  const long before = ResidentKb();
  for (auto _ : state) {
    if (!session.Redraw(state)) break;
  }
  ReportGrowth(state, before, ResidentKb());
}
BENCHMARK(BM_SoakDrawGraph)->Iterations(kSweeps)->Unit(benchmark::kMillisecond);

// The same sweeps without the window: the kernel and the curve file alone.
void BM_SoakSweepAndCurveFile(benchmark::State& state) {
  WorkingDirectory dir;
  const std::string patterns = dir.Dir() + "TOLVANE.ANT";
  PatternTable table;
  LoadPatternForType(patterns, LoadAntennaTypes(patterns).at(1), table);
  const SweepInputs in = ReadSweepInputs("32767", "10000", "5000", "30", "4", "0.9", kPoints);
  class Lines : public SweepSink {
   public:
    void Point(int, const PointResult& p) override { AppendCurveLine(text, p.x, p.P); }
    std::string text;
  };
  auto sweep = [&] {
    Lines lines;
    SweepMaximum maximum;
    RunSweep(in, table, lines, maximum);
    ReplaceFileAtomically(dir.Dir() + "TOLVANE.OUT", lines.text);
  };
  for (int i = 0; i < 10; ++i) sweep();
  const long before = ResidentKb();
  for (auto _ : state) sweep();
  ReportGrowth(state, before, ResidentKb());
}
BENCHMARK(BM_SoakSweepAndCurveFile)->Iterations(kSweeps)->Unit(benchmark::kMillisecond);

// Opens a secondary window from its menu command and closes it, until it is gone.
void BM_SoakSecondaryWindow(benchmark::State& state, const char* command, const char* name) {
  Session session;
  if (!session.Start(state)) return;
  QAction* open = session.window->findChild<QAction*>(command);
  int opened = 0;
  auto cycle = [&] {
    open->trigger();
    QCoreApplication::processEvents();
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->objectName() == QLatin1String(name)) {
        ++opened;
        w->close();
      }
    }
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  };
  for (int i = 0; i < 50; ++i) cycle();  // caches and first-time allocations
  const int widgetsBefore = QApplication::allWidgets().size();
  const long before = ResidentKb();
  opened = 0;
  for (auto _ : state) cycle();
  ReportGrowth(state, before, ResidentKb());
  state.counters["opened"] = opened;
  state.counters["widgets_left_over"] = QApplication::allWidgets().size() - widgetsBefore;
  if (opened != kOpenings) state.SkipWithError("the window did not open every time");
  if (!session.prompts.messages.empty()) {
    state.SkipWithError(session.prompts.messages.front().toStdString().c_str());
  }
}
BENCHMARK_CAPTURE(BM_SoakSecondaryWindow, PrintDialog, "mPrint", "Form2")
    ->Iterations(kOpenings)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SoakSecondaryWindow, DataList, "mDisplayData", "Form3")
    ->Iterations(kOpenings)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SoakSecondaryWindow, CreditsPanel, "mOrvexaHelp", "CreditsPanel")
    ->Iterations(kOpenings)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tolvane

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The offscreen platform says so for every raise() and size hint; keep the report readable.
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
    if (!message.startsWith(QLatin1String("This plugin does not support"))) {
      std::fprintf(stderr, "%s\n", qPrintable(message));
    }
  });
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
