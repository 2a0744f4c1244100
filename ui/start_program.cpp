#include "ui/start_program.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "pictures/graph.hpp"
#include "platform/directories.hpp"
#include "platform/prompts.hpp"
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

// Tells a watching program (a start-up benchmark) when the first graph is on screen: with
// TOLVANE_FIRST_GRAPH_FD naming an open descriptor, one byte goes there once the graph's plot
// has been painted after its first Draw, and the descriptor is closed.
class FirstGraphSignal : public QObject {
 public:
  FirstGraphSignal(const Graph& graph, int fd) : graph_(graph), fd_(fd) {}
  ~FirstGraphSignal() override {
    if (fd_ >= 0) ::close(fd_);
  }
  FirstGraphSignal(const FirstGraphSignal&) = delete;
  FirstGraphSignal& operator=(const FirstGraphSignal&) = delete;

  // The descriptor named by the environment, or -1 when none is (or it is not open).
  static int DescriptorFromEnvironment() {
    const char* value = std::getenv("TOLVANE_FIRST_GRAPH_FD");
    if (value == nullptr || *value == '\0') return -1;
    int fd = -1;
    const char* end = value + std::strlen(value);
    const auto [at, error] = std::from_chars(value, end, fd);
    if (error != std::errc() || at != end || fd < 3 || ::fcntl(fd, F_GETFD) < 0) return -1;
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    return fd;
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && fd_ >= 0 && graph_.lastAction() == GraphAction::Draw) {
      watched->removeEventFilter(this);
      // Queued: the paint and its flush to the screen come first.
      QTimer::singleShot(0, this, [this] {
        const char byte = '1';
        while (::write(fd_, &byte, 1) < 0 && errno == EINTR) {
        }
        ::close(fd_);
        fd_ = -1;
      });
    }
    return false;
  }

 private:
  const Graph& graph_;
  int fd_;
};

// The running copy has a working directory of its own: it gets the model's full path.
std::string MessageForRunningCopy(const std::string& model) {
  if (model.empty()) return std::string(SingleInstance::kRestoreMessage);
  std::error_code error;
  const std::filesystem::path path = std::filesystem::absolute(model, error);
  std::string message = error ? std::string() : SingleInstance::OpenMessage(path.string());
  if (message.empty()) {
    std::fprintf(stderr, "tolvane: %s cannot be handed to the running copy\n", model.c_str());
    return std::string(SingleInstance::kRestoreMessage);
  }
  return message;
}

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

int RunMainWindow(const ProgramPaths& paths, Prompts& prompts, SingleInstance* channel,
                  const std::string& model) {
  PromptsAfterSignal guardedPrompts(prompts);
  QPointer<MainWindow> window = new MainWindow(paths, guardedPrompts);
  const auto destroyWindow = qScopeGuard([&window] { delete window.data(); });
  // Installed before the files are read: a signal meanwhile is carried out by the first
  // event loop that runs, a message box's included.
  TerminationSignals termination;
  QObject::connect(&termination, &TerminationSignals::terminationRequested, window,
                   [&window, &guardedPrompts] {
                     guardedPrompts.Terminate();
                     window->close();
                   });
  // After a termination signal a settings file that could not be written is a failure:
  // nobody saw its message.
  auto exitStatus = [&](int status) {
    if (guardedPrompts.terminated() && window != nullptr && window->settingsNotSaved()) return 1;
    return status;
  };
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
  // Before the first showing, whose activation draws the graph of what has been read.
  if (!model.empty() && !guardedPrompts.terminated()) window->LoadModelFile(model);
  if (guardedPrompts.terminated()) return exitStatus(0);  // closed while it loaded

  QuitWhenClosed quitWhenClosed;
  window->installEventFilter(&quitWhenClosed);
  std::optional<FirstGraphSignal> firstGraph;
  if (const int fd = FirstGraphSignal::DescriptorFromEnvironment(); fd >= 0) {
    const auto* graph = window->findChild<Graph*>(QStringLiteral("Graph"));
    // The plot inside the graph is what paints the curve.
    QWidget* plot =
        graph ? graph->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (plot) {
      firstGraph.emplace(*graph, fd);
      plot->installEventFilter(&*firstGraph);
    } else {
      ::close(fd);
    }
  }

  window->showMaximized();
  // A window manager activates a new window by itself; without one (a bare X server, a
  // kiosk session) the window would wait for a click before its first graph.
  window->activateWindow();
  if (channel != nullptr) {
    QObject::connect(channel, &SingleInstance::restoreRequested, window,
                     &MainWindow::RestoreFromSecondStart);
    QObject::connect(channel, &SingleInstance::openRequested, window,
                     &MainWindow::OpenFromSecondStart);
    QObject::connect(channel, &SingleInstance::activationRequested, window,
                     &MainWindow::ActivateFromSecondStart);
    channel->ReleaseRequests();
  }
  return exitStatus(QApplication::exec());
}

std::optional<int> SettleSingleInstance(SingleInstance& channel, const std::string& runtimeProblem,
                                        const std::string& folder, const std::string& model,
                                        const std::string& activationToken) {
  switch (channel.Start()) {
    case SingleInstance::Role::kSecond:
      // Nothing is read or written: the running copy comes back instead, and opens the
      // model when one was given.
      if (!channel.NotifyRunningInstance(MessageForRunningCopy(model), activationToken)) {
        std::fprintf(stderr, "tolvane: another copy runs but could not be brought back\n");
      }
      return 0;
    case SingleInstance::Role::kUnguarded:
      std::fprintf(stderr, "tolvane: cannot tell whether another copy runs (%s)\n",
                   (runtimeProblem.empty() ? channel.problem() : runtimeProblem).c_str());
      break;
    case SingleInstance::Role::kFirst:
      if (!channel.problem().empty()) {
        std::fprintf(stderr, "tolvane: a second start cannot reach this copy (%s)\n",
                     channel.problem().c_str());
      }
      break;
  }

  // Another copy may work in this folder with a runtime directory of its own; each would
  // overwrite the other's settings file when it ends.
  switch (channel.LockFolder(folder)) {
    case SingleInstance::FolderRole::kInUse:
      switch (channel.NotifyFolderHolder(MessageForRunningCopy(model), activationToken)) {
        case SingleInstance::Handover::kDelivered:
          return 0;
        case SingleInstance::Handover::kOtherUser:
          std::fprintf(stderr,
                       "tolvane: the folder %s is in use by another user's copy; ending "
                       "without reading or writing anything there\n",
                       folder.c_str());
          return 1;
        case SingleInstance::Handover::kUnreachable:
          std::fprintf(stderr,
                       "tolvane: the folder %s is in use by another copy, which could not be "
                       "brought back; ending without reading or writing anything there\n",
                       folder.c_str());
          return 1;
      }
      return 1;
    case SingleInstance::FolderRole::kUnlocked:
      std::fprintf(stderr,
                   "tolvane: cannot tell whether another copy works in the folder %s (%s)\n",
                   folder.c_str(), channel.folderProblem().c_str());
      break;
    case SingleInstance::FolderRole::kOurs:
      if (!channel.folderProblem().empty()) {
        std::fprintf(stderr,
                     "tolvane: a second start in the folder %s cannot reach this copy (%s)\n",
                     folder.c_str(), channel.folderProblem().c_str());
      }
      break;
  }
  return std::nullopt;
}

int StartProgram(int argc, char** argv, const std::string& model,
                 const std::string& activationToken) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromUtf8(kProgramTitle));
  QGuiApplication::setDesktopFileName(QStringLiteral("tolvane"));
  QApplication::setWindowIcon(TolvaneIcon());

  std::string problem;
  SingleInstance channel(PrivateRuntimeDirectory(&problem));
  if (const std::optional<int> status =
          SettleSingleInstance(channel, problem, WorkingDirectory(), model, activationToken))
    return *status;

  // The program file's real name, whatever name or link it was started through.
  QString programFile = QCoreApplication::applicationFilePath();
  if (programFile.isEmpty() && argc > 0) programFile = QFile::decodeName(argv[0]);
  const ProgramPaths paths = RecordProgramPaths(QFile::encodeName(programFile).toStdString());

  QtPrompts prompts;
  return RunMainWindow(paths, prompts, &channel, model);
}

}  // namespace tolvane
