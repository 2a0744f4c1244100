// The start routine in-process: the fatal load, and the ways the event loop ends.
#include "ui/start_program.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <vector>

#include "common/unique_fd.hpp"
#include "platform/directories.hpp"
#include "platform/single_instance.hpp"
#include "tests/support/fake_prompts.hpp"
#include "tests/support/test_files.hpp"

namespace tolvane {
namespace {

namespace fs = std::filesystem;

using test_support::Slurp;

// Runs RunMainWindow and SettleSingleInstance inside the test process, in a temporary folder that
// is also the current directory. A test lays out its files there, queues its steps with When and
// then calls Run, whose event loop carries the steps out while the window is up. The outcome is
// read back from the exit status, the recorded prompts, standard error and the tolvane.ini and
// tolvane.OUT in the folder. Steps have to be queued before Run, which blocks until the start
// routine returns. A second start is played by another SingleInstance in the same process.
const char kSettings[] =
    "Distance (meters)  = 150.0\r\n"
    "Horizontal ERP (W) = 1000\r\n"
    "Vertical ERP (W)   = 500\r\n"
    "Antenna Height (m) = 12\r\n"
    "Antenna Type       = 2     'Vertical half-wave dipole\r\n"
    "Number of Elements = 4\r\n"
    "Element Spacing    = 0.9\r\n"
    "Y-axis (Linear)    = -1\r\n"
    "X-axis Setup       = 0, 200\r\n";

// Null until the window is shown and again once it is closed, so tests poll on it. A minimised
// window still counts, because Qt's isVisible() stays true for it.
QWidget* MainWindowShown() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == "Form1" && w->isVisible()) return w;
  }
  return nullptr;
}

// Polls from inside the event loop until the condition holds; stops with its context.
void When(QObject* context, const std::function<bool()>& condition,
          const std::function<void()>& then) {
  // Tested at once, so a condition that already holds runs its step inside this call, before When
  // returns.
  if (condition()) {
    then();
    return;
  }
  // Each poll is a fresh single shot that copies both functions, so they outlive the caller's
  // frame; whatever they capture by reference must live until the step has run.
  QTimer::singleShot(20, context, [context, condition, then] { When(context, condition, then); });
}

// Each test gets its own folder, paths and prompt record. The folder is the only link between the
// helpers: some write the files a run loads, the others read what it stored.
class StartProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = fs::current_path();
    // Has to come before RecordProgramPaths, which takes the working directory from here and not
    // from the program path it is given.
    fs::current_path(dir_);
    paths_ = RecordProgramPaths("/opt/tolvane/bin/tolvane");
  }
  // Leaves the folder before temp_ is destroyed and gives the next test a working directory that
  // still exists.
  void TearDown() override { fs::current_path(saved_); }

  void WithShippedPatternAndSettings() {
    // copy_file throws when the target exists, so a test that calls this twice must remove
    // tolvane.ANT in between.
    fs::copy_file(TOLVANE_SOURCE_DIR "/data/tolvane.ANT", dir_ / "tolvane.ANT");
    std::ofstream(dir_ / "tolvane.ini", std::ios::binary) << kSettings;
  }

  // RunMainWindow with a watchdog: a loop that does not end fails the test, never hangs it.
  int Run(SingleInstance* channel = nullptr, const std::string& model = {}) {
    bool watchdogFired = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
      watchdogFired = true;
      // Status 99 differs from the 0 and 1 the tests expect, so a forced end also fails the
      // caller's check of the result.
      QCoreApplication::exit(99);
    });
    watchdog.start(20000);
    const int result = RunMainWindow(paths_, prompts_, channel, model);
    EXPECT_FALSE(watchdogFired) << "the event loop did not end";
    return result;
  }

  // A saved model: the settings with another distance and count, and a curve below.
  std::string SaveModel(const std::string& name, int distance, int points) {
    std::string text = kSettings;
    // Both replacements rely on the exact text of kSettings; replace throws if it is not found.
    // With 80 and 50 the lines become "= 80" and "= 0, 50", and the run then writes 51 curve
    // lines.
    text.replace(text.find("150.0"), 5, std::to_string(distance));
    text.replace(text.find("0, 200"), 6, "0, " + std::to_string(points));
    std::ofstream(dir_ / name, std::ios::binary) << text << "\r\nX (meters)    Y\r\n";
    return (dir_ / name).string();
  }
  // A finished curve has one line more than its sample points: 201 for the 200 of kSettings.
  // Waiting for the exact number therefore also waits for the whole curve, and tells which model
  // was drawn.
  int CurveLines() {
    const std::string curve = Slurp(dir_ / "tolvane.OUT");
    return static_cast<int>(std::count(curve.begin(), curve.end(), '\n'));
  }
  // The text from the label up to, not including, the carriage return, such as "Distance (meters)
  // = 80"; empty when the label is absent.
  std::string StoredSetting(const std::string& label) {
    const std::string settings = Slurp(dir_ / "tolvane.ini");
    const std::size_t at = settings.find(label);
    return at == std::string::npos ? "" : settings.substr(at, settings.find('\r', at) - at);
  }

  // kSettings says 150.0 and the program stores 150, so this form at the very start of the file
  // shows that the close saved it and that it is not the test's own copy.
  bool SettingsRewritten() {
    return Slurp(dir_ / "tolvane.ini").find("Distance (meters)  = 150\r\n") == 0;
  }

  QObject scope_;  // ends the polls a test left behind
  // Declared before dir_, whose initialiser reads its path.
  test_support::TempDir temp_{"tolvane-start-", "/tmp"};
  fs::path dir_ = temp_.path(), saved_;
  ProgramPaths paths_;
  // Keeps its messages from one Run to the next, so a test that runs several cases clears it
  // before each.
  testing::FakePrompts prompts_;
};

// SetUp passes a program path in another folder, so a working directory taken from the program
// file would show here. The trailing slash matters: file names are appended to it directly.
TEST_F(StartProgramTest, PathsComeFromTheCurrentDirectoryAndTheProgramFile) {
  EXPECT_EQ(paths_.workingDirectory, dir_.string() + "/");
  EXPECT_EQ(paths_.baseName, "tolvane");
  EXPECT_EQ(paths_.systemFilesDirectory, SystemDirectoryPath());
}

TEST_F(StartProgramTest, UnreadablePatternFileEndsWithFailureShowingAndWritingNothing) {
  const char* const patternFiles[] = {
      nullptr,                                         // missing
      "[Vertical half-wave dipole\r\nHorizontal\r\n",  // a header without its bracket
  };
  for (const char* contents : patternFiles) {
    fs::remove(dir_ / "tolvane.ANT");
    if (contents != nullptr) std::ofstream(dir_ / "tolvane.ANT", std::ios::binary) << contents;
    prompts_.Clear();

    EXPECT_EQ(Run(), 1);
    const auto messages = prompts_.Messages();
    // Stops here when there is no message, as the next lines read the first one.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "Fatal Error");
    EXPECT_EQ(messages[0].text.toStdString(),
              "Cannot find the file tolvane.ANT.  This file contains the data for the antenna "
              "element gain.  It should be in the working directory as determined by the "
              "Program Manager.\r\rThe current working directory is set to [" +
                  paths_.workingDirectory + "].");
    EXPECT_EQ(MainWindowShown(), nullptr);
    // The folder had no settings to begin with, so a file here would mean that the failed start
    // had saved some.
    EXPECT_FALSE(fs::exists(dir_ / "tolvane.ini"));
    EXPECT_FALSE(fs::exists(dir_ / "tolvane.OUT"));
  }
}

TEST_F(StartProgramTest, ClosingTheWindowEndsTheProgramThoughAnotherWindowStaysOpen) {
  WithShippedPatternAndSettings();
  QWidget straggler;  // as a secondary window that did not close itself
  When(
      &scope_, [] { return MainWindowShown() != nullptr; },
      [&] {
        // With a second window visible, Qt's own quit on the last closed window would not come, so
        // the loop must end because of the main window.
        straggler.show();
        MainWindowShown()->close();
      });
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(SettingsRewritten()) << Slurp(dir_ / "tolvane.ini");
}

TEST_F(StartProgramTest, TerminationSignalClosesTheWindowThoughADialogIsInFront) {
  WithShippedPatternAndSettings();
  bool dialogReturned = false;
  When(
      &scope_, [] { return MainWindowShown() != nullptr; },
      [&] {
        QDialog dialog;  // a box without a parent: closing the window alone leaves it
        // The dialog is the timer's context and the delay lets exec() start first, so the signal
        // arrives inside the nested loop.
        QTimer::singleShot(50, &dialog, [] { std::raise(SIGTERM); });
        dialog.exec();  // a loop of its own, as a message box runs
        // Reached only if the signal also ended the dialog's loop, as nothing in the test closes
        // the dialog.
        dialogReturned = true;
      });
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(dialogReturned);
  EXPECT_TRUE(SettingsRewritten()) << Slurp(dir_ / "tolvane.ini");
}

// Standard error's output while body runs.
std::string StandardErrorOf(const std::function<void()>& body, const fs::path& file) {
  // Text buffered earlier must go to the real standard error, not into the file.
  std::fflush(stderr);
  const int saved = ::dup(2);
  // Mode "w" empties the file, so each call returns only its own body's output. The swap below is
  // made on descriptor 2, which also catches writes that bypass stdio.
  std::FILE* out = std::fopen(file.c_str(), "w");
  ::dup2(fileno(out), 2);
  body();
  // Has to precede the restore, or buffered output of the body would land on the real standard
  // error.
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  std::fclose(out);
  return Slurp(file);
}

TEST_F(StartProgramTest, AfterATerminationSignalAFailedSaveGoesToStandardErrorAndFails) {
  // The settings file turns into a folder, so the save at the close fails.
  const struct {
    const char* what;
    bool boxUpFirst;  // the user's close failed and its message is up when the signal comes
  } cases[] = {{"signal, then the failed save", false},
               {"signal while the failed save's message is up", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The case before left a folder under this name and a pattern file that copy_file would refuse
    // to overwrite.
    fs::remove_all(dir_ / "tolvane.ini");
    fs::remove(dir_ / "tolvane.ANT");
    WithShippedPatternAndSettings();
    prompts_.Clear();
    bool boxReturned = false;
    // Called while the program waits for its message to be answered, so the box's loop below runs
    // nested in the failed close.
    prompts_.onMessage = [&](const testing::PromptCall&) {
      if (!c.boxUpFirst) return;
      QDialog box;  // the message box's own loop, as the real one runs it
      box.setModal(true);
      QTimer::singleShot(50, &box, [] { std::raise(SIGTERM); });
      box.exec();
      boxReturned = true;
    };
    When(
        &scope_, [] { return MainWindowShown() != nullptr; },
        [&] {
          // Done only once the window is up, so that the load still finds a proper settings file
          // and just the save fails.
          fs::remove(dir_ / "tolvane.ini");
          fs::create_directory(dir_ / "tolvane.ini");
          if (c.boxUpFirst) {
            // The close fails to save and brings up the message; the signal is then raised from
            // onMessage, not here.
            MainWindowShown()->close();
          } else {
            std::raise(SIGTERM);
          }
        });
    int result = -1;
    const std::string err = StandardErrorOf([&] { result = Run(); }, dir_ / "stderr");
    EXPECT_EQ(result, 1);
    EXPECT_EQ(boxReturned, c.boxUpFirst);
    // Shown only when it came before the signal; reported on standard error either way.
    EXPECT_EQ(prompts_.Messages().size(), c.boxUpFirst ? 1u : 0u);
    EXPECT_NE(err.find("tolvane: Tolvane for Windows\n" + paths_.workingDirectory +
                       "tolvane.ini Disk Error!\n"),
              std::string::npos)
        << err;
  }
  // The handler refers to locals of the loop that are gone by now, while prompts_ lives on.
  prompts_.onMessage = nullptr;
}

TEST_F(StartProgramTest, SecondStartBringsAMinimisedWindowBack) {
  WithShippedPatternAndSettings();
  const fs::path runtime = dir_ / "runtime";
  fs::create_directory(runtime);
  // create_directory leaves the mode to the umask; a runtime directory is to be accessible to its
  // owner alone, as the XDG specification has it.
  fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
  SingleInstance channel(runtime.string());
  ASSERT_EQ(channel.Start(), SingleInstance::Role::kFirst);

  bool restored = false;
  When(
      &scope_, [] { return MainWindowShown() != nullptr; },
      [&] {
        QWidget* window = MainWindowShown();
        window->showMinimized();
        SingleInstance second(runtime.string());
        // A failed ASSERT leaves only this lambda: the window then stays open and the watchdog in
        // Run ends the loop.
        ASSERT_EQ(second.Start(), SingleInstance::Role::kSecond);
        ASSERT_TRUE(second.NotifyRunningInstance());
        // The request reaches the window through the event loop, so its effect is polled for. The
        // pointer is captured by value because this lambda's frame is gone by then.
        When(
            &scope_, [window] { return !window->isMinimized(); },
            [&restored, window] {
              restored = true;
              window->close();
            });
      });
  EXPECT_EQ(Run(&channel), 0);
  EXPECT_TRUE(restored);
}

TEST_F(StartProgramTest, SecondStartDuringALoadMessageBringsTheWindowBackOnceItIsShown) {
  fs::copy_file(TOLVANE_SOURCE_DIR "/data/tolvane.ANT", dir_ / "tolvane.ANT");  // no settings
  const fs::path runtime = dir_ / "runtime";
  fs::create_directory(runtime);
  fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
  SingleInstance channel(runtime.string());
  ASSERT_EQ(channel.Start(), SingleInstance::Role::kFirst);

  std::vector<bool> shownAtRestore;
  QObject::connect(&channel, &SingleInstance::restoreRequested, &scope_, [&] {
    // Records whether the window was up at each request. The single true expected at the end rules
    // out both an early restore and a repeated one.
    shownAtRestore.push_back(MainWindowShown() != nullptr);
    // Put off to the next turn of the loop, so the window is not closed while the signal is still
    // being delivered.
    QTimer::singleShot(0, &scope_, [] {
      if (QWidget* window = MainWindowShown()) window->close();
    });
  });
  prompts_.onMessage = [&](const testing::PromptCall& call) {
    if (!call.text.startsWith(QStringLiteral("Loading Error:"))) return;
    SingleInstance second(runtime.string());
    ASSERT_EQ(second.Start(), SingleInstance::Role::kSecond);
    ASSERT_TRUE(second.NotifyRunningInstance());
    // The box's own loop runs until the request has come in.
    QElapsedTimer clock;
    clock.start();
    // Ends as soon as the request is held back or, wrongly early, passed on; the five seconds
    // bound the wait if it never arrives.
    while (shownAtRestore.empty() && !channel.requestHeld() && clock.elapsed() < 5000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
  };
  EXPECT_EQ(Run(&channel), 0);
  ASSERT_FALSE(prompts_.Messages().empty());
  EXPECT_EQ(shownAtRestore, std::vector<bool>{true});
}

TEST_F(StartProgramTest, AModelGivenAtTheStartIsOpenedOverTheSettingsAsFileOpenDoes) {
  struct Case {
    std::string model;
    int curveLines;
    std::string storedDistance;
    std::size_t messages;
  };
  WithShippedPatternAndSettings();
  const Case cases[] = {
      {SaveModel("site.TOL", 80, 50), 51, "Distance (meters)  = 80", 0},
      // Reported as Open reports it; the settings' model stays.
      {(dir_ / "missing.TOL").string(), 201, "Distance (meters)  = 150", 1},
  };
  for (const Case& c : cases) {
    // Otherwise the curve of the case before would satisfy the poll below at once.
    fs::remove(dir_ / "tolvane.OUT");
    prompts_.Clear();
    When(
        &scope_, [&] { return MainWindowShown() != nullptr && CurveLines() > 0; },
        [] { MainWindowShown()->close(); });
    // The first case draws 51 lines although the settings ask for 200 points, so the model won;
    // the second falls back to the settings' 201.
    EXPECT_EQ(Run(nullptr, c.model), 0);
    EXPECT_EQ(CurveLines(), c.curveLines) << c.model;
    EXPECT_EQ(StoredSetting("Distance"), c.storedDistance) << c.model;
    const auto messages = prompts_.Messages();
    ASSERT_EQ(messages.size(), c.messages) << c.model;
    if (c.messages > 0) {
      EXPECT_EQ(messages[0].text.left(14), "Loading Error:");
    }
    // The next case starts from the settings of the first again.
    std::ofstream(dir_ / "tolvane.ini", std::ios::binary) << kSettings;
  }
}

TEST_F(StartProgramTest, SecondStartWithAModelHasTheRunningWindowOpenItOncePromptsAreClosed) {
  WithShippedPatternAndSettings();
  const std::string site = SaveModel("site.TOL", 80, 50);
  const std::string other = SaveModel("other.TOL", 60, 30);
  const fs::path runtime = dir_ / "runtime";
  fs::create_directory(runtime);
  fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
  SingleInstance channel(runtime.string());
  ASSERT_EQ(channel.Start(), SingleInstance::Role::kFirst);
  auto ask = [&runtime](const std::string& model) {
    // Lives only for this call, like a second program that hands over its model and exits.
    SingleInstance second(runtime.string());
    ASSERT_EQ(second.Start(), SingleInstance::Role::kSecond);
    ASSERT_TRUE(second.NotifyRunningInstance(SingleInstance::OpenMessage(model)));
  };

  QDialog prompt;  // stands for a message box the user has not answered yet
  prompt.setModal(true);
  // No curve has -1 lines, so a timer that never fired cannot pass for the expected 51.
  int linesWhilePromptOpen = -1;
  When(
      &scope_, [&] { return MainWindowShown() != nullptr && CurveLines() == 201; },
      [&] {
        MainWindowShown()->showMinimized();
        ask(site);
        When(
            &scope_, [&] { return CurveLines() == 51; },
            [&] {
              EXPECT_FALSE(MainWindowShown()->isMinimized());
              // Shown rather than run with exec(), so the polls and timers go on in the main loop
              // while the prompt is modal.
              prompt.show();
              ask(other);
              // Leaves the request time to arrive: had it been opened despite the prompt, the
              // curve would have 31 lines by now instead of 51.
              QTimer::singleShot(600, &scope_, [&] {
                linesWhilePromptOpen = CurveLines();
                prompt.hide();
                When(
                    &scope_, [&] { return CurveLines() == 31; },
                    [] { MainWindowShown()->close(); });
              });
            });
      });
  EXPECT_EQ(Run(&channel), 0);
  EXPECT_EQ(linesWhilePromptOpen, 51) << "opened from inside the prompt";
  EXPECT_EQ(CurveLines(), 31);
  EXPECT_EQ(StoredSetting("Distance"), "Distance (meters)  = 60");
}

TEST_F(StartProgramTest, SecondStartInTheFolderWithAnotherRuntimeDirectoryBringsTheWindowBack) {
  WithShippedPatternAndSettings();
  const fs::path runtime = dir_ / "runtime";
  fs::create_directory(runtime);
  fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
  SingleInstance channel(runtime.string());
  // An empty result means that this start goes on to run; a value is the status to exit with.
  ASSERT_EQ(SettleSingleInstance(channel, "", paths_.workingDirectory), std::nullopt);

  bool restored = false;
  std::optional<int> secondStatus;
  When(
      &scope_, [] { return MainWindowShown() != nullptr; },
      [&] {
        QWidget* window = MainWindowShown();
        window->showMinimized();
        SingleInstance second("");  // no runtime directory could be had
        // Without a runtime directory the two starts have only the working folder in common, and
        // through it the second finds the first and exits with 0.
        secondStatus = SettleSingleInstance(second, "planted", paths_.workingDirectory);
        When(
            &scope_, [window] { return !window->isMinimized(); },
            [&restored, window] {
              restored = true;
              window->close();
            });
      });
  EXPECT_EQ(Run(&channel), 0);
  EXPECT_EQ(secondStatus, 0);
  EXPECT_TRUE(restored);
}

TEST_F(StartProgramTest, AStartInAFolderHeldByAnotherProgramHandsOverOrEndsWithoutTouchingIt) {
  const std::string folder = paths_.workingDirectory;
  // Kept beside the temporary folder, not in it, because the folder is checked to be empty further
  // down.
  const fs::path err = temp_.path().parent_path() / (temp_.path().filename().string() + ".err");
  const auto removeErr = qScopeGuard([&] { fs::remove(err); });

  // A copy of the program holds the folder: it comes back, whatever the runtime directory,
  // and opens the model this start was given (by its full path: the folder is the same).
  for (const std::string model : {"", "site.TOL"}) {
    SCOPED_TRACE(model);
    // Made anew for each model: its end releases the folder, so the next round can lock it again.
    SingleInstance first("");
    ASSERT_EQ(first.LockFolder(folder), SingleInstance::FolderRole::kOurs);
    std::vector<std::string> requests;
    QObject::connect(&first, &SingleInstance::restoreRequested, [&] { requests.push_back(""); });
    // The second start is given the bare name site.TOL, but the holder must receive it with the
    // folder in front.
    QObject::connect(&first, &SingleInstance::openRequested,
                     [&](const std::string& path) { requests.push_back(path); });
    SingleInstance second("");
    std::optional<int> status;
    const std::string told = StandardErrorOf(
        [&] { status = SettleSingleInstance(second, "planted", folder, model); }, err);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(told, "tolvane: cannot tell whether another copy runs (planted)\n");
    QElapsedTimer clock;
    clock.start();
    while (requests.empty() && clock.elapsed() < 5000) QCoreApplication::processEvents();
    EXPECT_EQ(requests, std::vector<std::string>{model.empty() ? "" : folder + model});
  }

  // A holder nobody can reach: this start ends with a failure that names the folder.
  {
    // Locks the folder itself but listens for nothing. flock belongs to the open file description,
    // so it conflicts with a second open even within one process.
    UniqueFd holder(::open(folder.c_str(), O_RDONLY | O_DIRECTORY));
    ASSERT_EQ(::flock(holder.get(), LOCK_EX | LOCK_NB), 0);
    SingleInstance second("");
    std::optional<int> status;
    const std::string told =
        StandardErrorOf([&] { status = SettleSingleInstance(second, "planted", folder); }, err);
    EXPECT_EQ(status, 1);
    EXPECT_NE(told.find("tolvane: the folder " + folder +
                        " is in use by another copy, which could not be brought back; ending "
                        "without reading or writing anything there\n"),
              std::string::npos)
        << told;
  }
  EXPECT_TRUE(fs::is_empty(dir_)) << "the second start wrote into the folder";

  // A free folder runs and is held from now on; one that cannot be locked runs with a word.
  SingleInstance runs("");
  // The object keeps the lock while it lives, which is why the next attempt finds the folder in
  // use.
  EXPECT_EQ(SettleSingleInstance(runs, "planted", folder), std::nullopt);
  SingleInstance later("");
  EXPECT_EQ(later.LockFolder(folder), SingleInstance::FolderRole::kInUse);
  const std::string absent = dir_.string() + "/absent/";
  SingleInstance unlocked("");
  // Starts with a value, so that the empty result below can only come from SettleSingleInstance.
  std::optional<int> status = 99;
  const std::string told =
      StandardErrorOf([&] { status = SettleSingleInstance(unlocked, "planted", absent); }, err);
  EXPECT_EQ(status, std::nullopt);
  EXPECT_NE(told.find("tolvane: cannot tell whether another copy works in the folder " + absent +
                      " (No such file or directory)\n"),
            std::string::npos)
      << told;
}

}  // namespace
}  // namespace tolvane
