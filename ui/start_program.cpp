#include "ui/start_program.hpp"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <cstdio>

#include "platform/directories.hpp"
#include "platform/qt_prompts.hpp"
#include "platform/single_instance.hpp"
#include "platform/termination_signals.hpp"
#include "ui/app_icon.hpp"

namespace tolvane {

namespace {

// Ends the program once the main window has really closed, even while a secondary window
// is still open or a message box in front runs an event loop of its own: exit() leaves
// every running loop.
class QuitWhenClosed : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Close) {
      QPointer<QWidget> window = static_cast<QWidget*>(watched);
      // Queued: the close event has not been accepted or refused yet.
      QTimer::singleShot(0, this, [window] {
        if (window == nullptr || !window->isVisible()) QCoreApplication::exit(0);
      });
    }
    return false;
  }
};

}  // namespace

ProgramPaths RecordProgramPaths(const std::string& programFilePath) {
  const std::string windows = WindowsDirectoryPath();
  const std::string system = SystemDirectoryPath();
  ProgramPaths paths;
  paths.workingDirectory = WorkingDirectory();
  paths.systemFilesDirectory = SystemFilesDirectory(windows, system);
  paths.baseName = BaseNameOf(programFilePath);
  return paths;
}

int RunMainWindow(const ProgramPaths& paths, Prompts& prompts, SingleInstance* channel) {
  QPointer<MainWindow> window = new MainWindow(paths, prompts);
  const auto destroyWindow = qScopeGuard([&window] { delete window.data(); });
  if (channel != nullptr) {
    // A second start during a load message is kept for the window; the message itself,
    // perhaps minimised, comes back at once.
    channel->HoldRequests();
    QObject::connect(channel, &SingleInstance::heldRequestArrived, window, [] {
      if (QWidget* box = QApplication::activeModalWidget()) {
        box->setWindowState(box->windowState() & ~Qt::WindowMinimized);
        box->raise();
        box->activateWindow();
      }
    });
  }
  if (!window->Load()) return 1;
  TerminationSignals termination;
  QObject::connect(&termination, &TerminationSignals::terminationRequested, window,
                   [&window] { window->close(); });
  QuitWhenClosed quitWhenClosed;
  window->installEventFilter(&quitWhenClosed);

  window->showMaximized();
  // A window manager activates a new window by itself; without one (a bare X server, a
  // kiosk session) the window would wait for a click before its first graph.
  window->activateWindow();
  if (channel != nullptr) {
    QObject::connect(channel, &SingleInstance::restoreRequested, window,
                     &MainWindow::RestoreFromSecondStart);
    channel->ReleaseRequests();
  }
  return QApplication::exec();
}

int StartProgram(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromUtf8(kProgramTitle));
  QGuiApplication::setDesktopFileName(QStringLiteral("tolvane"));
  QApplication::setWindowIcon(TolvaneIcon());

  std::string problem;
  SingleInstance channel(PrivateRuntimeDirectory(&problem));
  switch (channel.Start()) {
    case SingleInstance::Role::kSecond:
      // Nothing is read or written: the running copy comes back instead.
      if (!channel.NotifyRunningInstance()) {
        std::fprintf(stderr, "tolvane: another copy runs but could not be brought back\n");
      }
      return 0;
    case SingleInstance::Role::kUnguarded:
      std::fprintf(stderr, "tolvane: cannot tell whether another copy runs (%s)\n",
                   (problem.empty() ? channel.problem() : problem).c_str());
      break;
    case SingleInstance::Role::kFirst:
      if (!channel.problem().empty()) {
        std::fprintf(stderr, "tolvane: a second start cannot reach this copy (%s)\n",
                     channel.problem().c_str());
      }
      break;
  }

  // The program file's real name, whatever name or link it was started through.
  QString programFile = QCoreApplication::applicationFilePath();
  if (programFile.isEmpty() && argc > 0) programFile = QFile::decodeName(argv[0]);
  const ProgramPaths paths = RecordProgramPaths(QFile::encodeName(programFile).toStdString());

  QtPrompts prompts;
  return RunMainWindow(paths, prompts, &channel);
}

}  // namespace tolvane
