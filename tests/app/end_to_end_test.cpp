// The built program in a temporary working directory, on the offscreen platform and with a
// runtime directory of its own, so a copy the developer runs never counts as the first.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_files.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using tolvane::test_support::ExitedWith;
using tolvane::test_support::Put;
using tolvane::test_support::Slurp;
using tolvane::test_support::TempDir;

// A settings file whose numbers the program tidies when it reads them.
const std::string kSettings =
    "Distance (meters)  = 150.0\r\n"
    "Horizontal ERP (W) = 1000.50\r\n"
    "Vertical ERP (W)   = 500\r\n"
    "Antenna Height (m) = 12\r\n"
    "Antenna Type       = 2     'Vertical half-wave dipole\r\n"
    "Number of Elements = 4\r\n"
    "Element Spacing    = 0.90\r\n"
    "Y-axis (Linear)    = -1\r\n"
    "X-axis Setup       = 0, 300\r\n";
const std::string kSettingsAsWritten =
    "Distance (meters)  = 150\r\n"
    "Horizontal ERP (W) = 1000.5\r\n"
    "Vertical ERP (W)   = 500\r\n"
    "Antenna Height (m) = 12\r\n"
    "Antenna Type       = 2     'Vertical half-wave dipole\r\n"
    "Number of Elements = 4\r\n"
    "Element Spacing    = 0.9\r\n"
    "Y-axis (Linear)    = -1\r\n"
    "X-axis Setup       = 0, 300\r\n";
constexpr int kCurveLines = 301;

class Program {
 public:
  Program(const fs::path& workingDirectory, const fs::path& runtimeDirectory, const fs::path& log,
          const std::string& program = TOLVANE_PROGRAM, std::vector<std::string> environment = {},
          const std::function<void()>& inChild = {}, std::vector<std::string> arguments = {}) {
    environment.push_back("XDG_RUNTIME_DIR=" + runtimeDirectory.string());
    environment.push_back("QT_QPA_PLATFORM=offscreen");
    pid_ = tolvane::test_support::StartProgram(program, workingDirectory, environment, log, inChild,
                                               std::move(arguments));
  }
  ~Program() {
    if (pid_ > 0 && !status_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  void Signal(int number) const { ::kill(pid_, number); }
  pid_t pid() const { return pid_; }

  // The wait status once the program has ended, nothing if it still runs after timeout.
  std::optional<int> WaitForExit(std::chrono::milliseconds timeout) {
    if (!status_) status_ = tolvane::test_support::WaitFor(pid_, timeout);
    return status_;
  }
  bool Running() { return !WaitForExit(0ms); }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    work_ = root_ / "work";
    runtime_ = root_ / "runtime";
    fs::create_directory(work_);
    fs::create_directory(runtime_);
    fs::permissions(runtime_, fs::perms::owner_all, fs::perm_options::replace);
    fs::copy_file(fs::path(TOLVANE_DATA) / "tolvane.ANT", work_ / "tolvane.ANT");
    Put(work_ / "tolvane.ini", kSettings);
  }
  void TearDown() override {
    if (HasFailure()) std::cerr << "program output:\n" << Slurp(root_ / "log") << "\n";
  }

  std::unique_ptr<Program> Start(const fs::path& directory,
                                 std::vector<std::string> arguments = {}) {
    // The user's own preferences and recently-used list stay out of it.
    const fs::path home = root_ / "home";
    return std::make_unique<Program>(
        directory, runtime_, root_ / "log", TOLVANE_PROGRAM,
        std::vector<std::string>{"HOME=" + home.string(),
                                 "XDG_CONFIG_HOME=" + (home / ".config").string(),
                                 "XDG_DATA_HOME=" + (home / ".local/share").string()},
        nullptr, std::move(arguments));
  }

  // The first graph is drawn when the window first shows, and writes the whole curve file.
  bool WaitForCurve(std::chrono::milliseconds timeout = 30s) {
    return WaitForCurveIn(work_, kCurveLines, timeout);
  }
  static bool WaitForCurveIn(const fs::path& directory, int expectedLines,
                             std::chrono::milliseconds timeout = 30s) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
      const std::string curve = Slurp(directory / "tolvane.OUT");
      int lines = 0;
      for (std::size_t at = 0; (at = curve.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
      if (lines == expectedLines) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }

  TempDir temp_{"tolvane-e2e-", "/tmp"};
  fs::path root_ = temp_.path();
  fs::path work_, runtime_;
};

class ClosedBySignal : public EndToEnd, public ::testing::WithParamInterface<int> {};

TEST_P(ClosedBySignal, WritesTheSettingsFileAndEndsWithSuccess) {
  auto program = Start(work_);
  ASSERT_TRUE(WaitForCurve()) << "no complete curve file from the first graph";
  EXPECT_EQ(Slurp(work_ / "tolvane.ini"), kSettings) << "the settings file changed while running";

  program->Signal(GetParam());
  EXPECT_TRUE(ExitedWith(program->WaitForExit(20s), 0));
  EXPECT_EQ(Slurp(work_ / "tolvane.ini"), kSettingsAsWritten);
}

INSTANTIATE_TEST_SUITE_P(Signals, ClosedBySignal, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// Whether the program's main thread holds exactly the termination signals blocked now, as it
// does from the start of main() until its handler is in place. (Starting a thread blocks every
// signal for a moment; that is not it.)
bool HoldsTerminationSignals(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("SigBlk:", 0) == 0) {
      const unsigned long long held = std::stoull(line.substr(7), nullptr, 16);
      auto bit = [](int number) { return 1ull << (number - 1); };
      return held == (bit(SIGTERM) | bit(SIGINT) | bit(SIGHUP));
    }
  }
  return false;
}

TEST_F(EndToEnd, SignalInTheFirstMomentsWaitsAndThenClosesTheNormalWay) {
  auto program = Start(work_);
  // As soon as main() has begun, long before the handler is installed and the settings read.
  const auto end = std::chrono::steady_clock::now() + 10s;
  bool held = false;
  while (!(held = HoldsTerminationSignals(program->pid())) && program->Running() &&
         std::chrono::steady_clock::now() < end) {
    std::this_thread::yield();
  }
  ASSERT_TRUE(held) << "termination signals are not held at start";
  program->Signal(SIGTERM);
  EXPECT_TRUE(ExitedWith(program->WaitForExit(20s), 0));
  EXPECT_EQ(Slurp(work_ / "tolvane.ini"), kSettingsAsWritten);
}

TEST_F(EndToEnd, FileSizeLimitIsAFailedWriteWithItsMessageNotTheEnd) {
  // 4 kB: the settings file fits, the curve of 301 lines does not.
  Program program(work_, runtime_, root_ / "log", TOLVANE_PROGRAM, {}, [] {
    ::signal(SIGXFSZ, SIG_DFL);  // whatever the test runner does with it
    const rlimit rl{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &rl);
  });
  auto curveSize = [this] {
    std::error_code ec;
    const auto size = fs::file_size(work_ / "tolvane.OUT", ec);
    return ec ? 0 : size;
  };
  const auto end = std::chrono::steady_clock::now() + 30s;
  while (program.Running() && curveSize() < 4096 && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_TRUE(program.Running()) << "ended by the write past the limit";
  // The sweep's failure message is up; the signal closes it and the window.
  program.Signal(SIGTERM);
  EXPECT_TRUE(ExitedWith(program.WaitForExit(20s), 0));
  EXPECT_EQ(Slurp(work_ / "tolvane.ini"), kSettingsAsWritten);
  EXPECT_NE(Slurp(root_ / "log").find("tolvane: A general error has occured.\n"),
            std::string::npos);
}

// A start-up benchmark learns from the program when its first graph is on screen: one byte on
// the descriptor TOLVANE_FIRST_GRAPH_FD names, after the first graph's curve was written whole.
TEST_F(EndToEnd, TellsTheDescriptorGivenWhenTheFirstGraphIsPainted) {
  int painted[2];
  ASSERT_EQ(::pipe2(painted, O_CLOEXEC), 0);
  const int writeEnd = painted[1];
  Program program(work_, runtime_, root_ / "log", TOLVANE_PROGRAM, {"TOLVANE_FIRST_GRAPH_FD=9"},
                  [writeEnd] { ::dup2(writeEnd, 9); });
  ::close(painted[1]);
  pollfd wait{painted[0], POLLIN, 0};
  ASSERT_EQ(::poll(&wait, 1, 30000), 1) << "no word of the first graph";
  char bytes[2] = {};
  EXPECT_EQ(::read(painted[0], bytes, 2), 1);
  const std::string curve = Slurp(work_ / "tolvane.OUT");
  int lines = 0;
  for (std::size_t at = 0; (at = curve.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  EXPECT_EQ(lines, kCurveLines) << "told before the first graph was complete";
  // Told once, and the descriptor is closed after.
  EXPECT_EQ(::read(painted[0], bytes, 2), 0);
  ::close(painted[0]);
  program.Signal(SIGTERM);
  EXPECT_TRUE(ExitedWith(program.WaitForExit(20s), 0));
}

TEST_F(EndToEnd, SecondCopyEndsAtOnceAndWritesNothing) {
  auto first = Start(work_);
  ASSERT_TRUE(WaitForCurve());
  const std::string curve = Slurp(work_ / "tolvane.OUT");
  const auto curveTime = fs::last_write_time(work_ / "tolvane.OUT");

  // Started elsewhere too: one copy per user, wherever it is started.
  const fs::path elsewhere = root_ / "elsewhere";
  fs::create_directory(elsewhere);
  fs::copy_file(work_ / "tolvane.ANT", elsewhere / "tolvane.ANT");
  for (const fs::path& directory : {work_, elsewhere}) {
    auto second = Start(directory);
    EXPECT_TRUE(ExitedWith(second->WaitForExit(10s), 0)) << directory;
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere), fs::directory_iterator()), 1);
  EXPECT_EQ(Slurp(work_ / "tolvane.ini"), kSettings);
  EXPECT_EQ(Slurp(work_ / "tolvane.OUT"), curve);
  EXPECT_EQ(fs::last_write_time(work_ / "tolvane.OUT"), curveTime);

  EXPECT_TRUE(first->Running());
  first->Signal(SIGTERM);
  EXPECT_TRUE(ExitedWith(first->WaitForExit(20s), 0));
}

TEST_F(EndToEnd, AKilledCopyDoesNotStopTheNextStart) {
  {
    auto killed = Start(work_);
    ASSERT_TRUE(WaitForCurve());
    killed->Signal(SIGKILL);
    ASSERT_TRUE(killed->WaitForExit(10s));
  }
  fs::remove(work_ / "tolvane.OUT");

  auto next = Start(work_);
  ASSERT_TRUE(WaitForCurve()) << "the next start did not run";
  // And it took over the channel: a later start finds it.
  auto later = Start(root_);
  EXPECT_TRUE(ExitedWith(later->WaitForExit(10s), 0));
  EXPECT_TRUE(next->Running());
  next->Signal(SIGTERM);
  EXPECT_TRUE(ExitedWith(next->WaitForExit(20s), 0));
}

// Two users' sessions, or a session and a terminal, differ in their runtime directory; in one
// folder each copy would write its own settings file over the other's at the end.
TEST_F(EndToEnd, ASecondCopyInTheFolderWithAnotherRuntimeDirectoryDoesNotRun) {
  auto first = Start(work_);
  ASSERT_TRUE(WaitForCurve());
  const std::string curve = Slurp(work_ / "tolvane.OUT");
  const fs::path otherRuntime = root_ / "other-runtime";
  fs::create_directory(otherRuntime);
  fs::permissions(otherRuntime, fs::perms::owner_all, fs::perm_options::replace);

  Program second(work_, otherRuntime, root_ / "log");
  EXPECT_TRUE(ExitedWith(second.WaitForExit(10s), 0));
  EXPECT_EQ(Slurp(work_ / "tolvane.ini"), kSettings);
  EXPECT_EQ(Slurp(work_ / "tolvane.OUT"), curve);

  // The first user's settings are the ones that stay.
  ASSERT_TRUE(first->Running());
  first->Signal(SIGTERM);
  EXPECT_TRUE(ExitedWith(first->WaitForExit(20s), 0));
  EXPECT_EQ(Slurp(work_ / "tolvane.ini"), kSettingsAsWritten);
}

TEST_F(EndToEnd, AFolderHeldByAProgramThatCannotBeReachedIsLeftAlone) {
  const int holder = ::open(work_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
  auto program = Start(work_);
  EXPECT_TRUE(ExitedWith(program->WaitForExit(20s), 1));
  ::close(holder);
  EXPECT_EQ(Slurp(work_ / "tolvane.ini"), kSettings);
  EXPECT_FALSE(fs::exists(work_ / "tolvane.OUT"));
  EXPECT_NE(Slurp(root_ / "log").find("the folder " + work_.string() + "/ is in use"),
            std::string::npos)
      << Slurp(root_ / "log");
}

// tolvane-start as installed: bin/ beside share/tolvane/.
TEST_F(EndToEnd, StartScriptPreparesTheUsersWorkingDirectoryOnce) {
  const fs::path prefix = root_ / "prefix";
  fs::create_directories(prefix / "bin");
  fs::create_directories(prefix / "share/tolvane");
  fs::create_symlink(TOLVANE_PROGRAM, prefix / "bin/tolvane");
  fs::copy_file(TOLVANE_START, prefix / "bin/tolvane-start");
  fs::copy_file(fs::path(TOLVANE_DATA) / "tolvane.ANT", prefix / "share/tolvane/tolvane.ANT");
  fs::copy_file(fs::path(TOLVANE_DATA) / "example.ini", prefix / "share/tolvane/example.ini");
  const fs::path home = root_ / "home";
  fs::create_directory(home);
  const fs::path models = home / "Tolvane";
  const std::string script = (prefix / "bin/tolvane-start").string();
  const std::vector<std::string> environment{"HOME=" + home.string()};

  {
    auto first = std::make_unique<Program>(root_, runtime_, root_ / "log", script, environment);
    ASSERT_TRUE(WaitForCurveIn(models, 501)) << "the example model has 500 sample points";
    EXPECT_EQ(Slurp(models / "tolvane.ANT"), Slurp(fs::path(TOLVANE_DATA) / "tolvane.ANT"));
    first->Signal(SIGTERM);  // the script has become the program
    EXPECT_TRUE(ExitedWith(first->WaitForExit(20s), 0));
  }
  EXPECT_EQ(Slurp(models / "tolvane.ini"), Slurp(fs::path(TOLVANE_DATA) / "example.ini"))
      << "the example model is stored in its tidy form";

  // The user's own model is never replaced.
  Put(models / "tolvane.ini", kSettings);
  fs::remove(models / "tolvane.OUT");
  auto again = std::make_unique<Program>(root_, runtime_, root_ / "log", script, environment);
  ASSERT_TRUE(WaitForCurveIn(models, kCurveLines));
  again->Signal(SIGTERM);
  EXPECT_TRUE(ExitedWith(again->WaitForExit(20s), 0));
  EXPECT_EQ(Slurp(models / "tolvane.ini"), kSettingsAsWritten);

  // As the menu entry starts it for a model chosen in the file manager: a directory given
  // first is made and prepared, and the model, named relative to where the script was
  // started, is opened there.
  std::string model = kSettings;
  model.replace(model.find("0, 300"), 6, "0, 40");
  Put(root_ / "site a.TOL", model);
  const fs::path other = home / "other models";
  auto opened =
      std::make_unique<Program>(root_, runtime_, root_ / "log", script, environment, nullptr,
                                std::vector<std::string>{other.string(), "site a.TOL"});
  ASSERT_TRUE(WaitForCurveIn(other, 41));
  EXPECT_TRUE(fs::exists(other / "tolvane.ANT"));
  opened->Signal(SIGTERM);
  EXPECT_TRUE(ExitedWith(opened->WaitForExit(20s), 0));
  EXPECT_NE(Slurp(other / "tolvane.ini").find("X-axis Setup       = 0, 40\r\n"), std::string::npos);
}

// A model named on the command line, as the file manager names one: the first start opens
// it; a later start, from another directory and by a relative name, has the running copy
// open its own.
TEST_F(EndToEnd, ModelsNamedOnTheCommandLineOpenInTheOneWindow) {
  std::string model = kSettings;
  model.replace(model.find("0, 300"), 6, "0, 40");
  Put(work_ / "site.TOL", model);
  auto first = Start(work_, {"site.TOL"});
  ASSERT_TRUE(WaitForCurveIn(work_, 41)) << "the named model was not opened";

  const fs::path elsewhere = root_ / "elsewhere";
  fs::create_directory(elsewhere);
  model.replace(model.find("0, 40"), 5, "0, 25");
  Put(elsewhere / "other.TOL", model);
  auto second = Start(elsewhere, {"other.TOL"});
  EXPECT_TRUE(ExitedWith(second->WaitForExit(10s), 0));
  EXPECT_TRUE(WaitForCurveIn(work_, 26)) << "the running copy did not open the second model";
  EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere), fs::directory_iterator()), 1);

  first->Signal(SIGTERM);
  EXPECT_TRUE(ExitedWith(first->WaitForExit(20s), 0));
  EXPECT_NE(Slurp(work_ / "tolvane.ini").find("X-axis Setup       = 0, 25\r\n"), std::string::npos);
}

}  // namespace
