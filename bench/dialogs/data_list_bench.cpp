// Opening the data list on the longest curve a sweep writes (N = 32767: 32768 lines), from the
// command to a shown, filled window with the maximum selected. Target: 100 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QListView>
#include <QTemporaryDir>
#include <cmath>
#include <string>

#include "bench/ui/offscreen_benchmarks.hpp"
#include "dialogs/data_list.hpp"
#include "dialogs/secondary_windows.hpp"
#include "files/curve_file.hpp"
#include "platform/prompts.hpp"

namespace {

// Times opening the data list window on a curve file and, separately, reading that file alone, so
// the window's share of the cost can be told apart. Both benchmarks write a synthetic curve into a
// temporary folder before the timed loop; the folder must outlive the loop, since its path is used
// in each iteration. The prompts show nothing and return at once, so none can hold up a run.
class SilentPrompts : public tolvane::Prompts {
 public:
  void Message(QWidget*, const QString&, const QString&, tolvane::MessageIcon) override {}
  QString InputBox(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
  std::optional<QString> OpenFileName(QWidget*, const tolvane::FileDialogRequest&) override {
    return std::nullopt;
  }
  std::optional<QString> SaveFileName(QWidget*, const tolvane::FileDialogRequest&) override {
    return std::nullopt;
  }
  void PrinterSetup(QWidget*) override {}
  QPrinter* CurrentPrinter() override { return nullptr; }
};

QString WriteCurve(const QTemporaryDir& dir, int lines) {
  std::string bytes;
  for (int i = 0; i < lines; ++i) {
    // Dividing by lines - 1 puts the last point exactly at 1000, so lines must be at least 2. With
    // 1001 lines the step is 1 and the peak, about 40.12, falls at i = 120.
    const double x = 1000.0 * i / (lines - 1);
    tolvane::AppendCurveLine(bytes, x,
                             40.0 * std::exp(-std::pow((x - 120.0) / 60.0, 2)) + 1e-3 * x);
  }
  QString path = dir.filePath("TOLVANE.OUT");
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write(bytes.data(), static_cast<qint64>(bytes.size()));
  // The QFile destructor closes and flushes the file on return, before the caller reads it.
  return path;
}

void BM_OpenDataList(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = WriteCurve(dir, static_cast<int>(state.range(0)));
  SilentPrompts prompts;
  for (auto _ : state) {
    QWidget* window = tolvane::OpenDataList(path.toStdString(), prompts, nullptr);
    QCoreApplication::processEvents();  // shown, laid out and painted once
    benchmark::DoNotOptimize(window->findChild<QListView*>("List1")->currentIndex().row());
    // Destroying the window and handling the events that follow stay out of the measured time.
    state.PauseTiming();
    delete window;
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenDataList)->Arg(1001)->Arg(32768)->Unit(benchmark::kMillisecond);

void BM_ReadDataList(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = WriteCurve(dir, static_cast<int>(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(tolvane::ReadDataList(path.toStdString()).maximumLine);
}
BENCHMARK(BM_ReadDataList)->Arg(32768)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return tolvane::bench::RunOffscreenBenchmarks(argc, argv); }
