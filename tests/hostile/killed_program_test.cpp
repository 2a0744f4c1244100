// The real program killed while it writes the settings file at exit: SIGTERM closes it the
// normal way, SIGKILL follows at a random moment. The settings file is always one whole
// version, the saved model is untouched, and the next normal exit leaves no temporary.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/text_lines.hpp"
#include "tests/hostile/hostile_support.hpp"

namespace tolvane {
namespace {

using namespace hostile;
using namespace std::chrono_literals;

// Numbers the program tidies when it reads them, so its version differs from this one.
const std::string kUntidy =
    "Distance (meters)  = 150.0\r\n"
    "Horizontal ERP (W) = 1000.50\r\n"
    "Vertical ERP (W)   = 500\r\n"
    "Antenna Height (m) = 12\r\n"
    "Antenna Type       = 2     'Vertical half-wave dipole\r\n"
    "Number of Elements = 4\r\n"
    "Element Spacing    = 0.90\r\n"
    "Y-axis (Linear)    = -1\r\n"
    "X-axis Setup       = 0, 300\r\n";
const std::string kTidy =
    "Distance (meters)  = 150\r\n"
    "Horizontal ERP (W) = 1000.5\r\n"
    "Vertical ERP (W)   = 500\r\n"
    "Antenna Height (m) = 12\r\n"
    "Antenna Type       = 2     'Vertical half-wave dipole\r\n"
    "Number of Elements = 4\r\n"
    "Element Spacing    = 0.9\r\n"
    "Y-axis (Linear)    = -1\r\n"
    "X-axis Setup       = 0, 300\r\n";

pid_t Start(const TempDir& work, const TempDir& runtime) {
  return StartProgram(TOLVANE_PROGRAM, work.path(),
                      {"XDG_RUNTIME_DIR=" + runtime.path().string(), "QT_QPA_PLATFORM=offscreen"},
                      runtime.File("tolvane.log"));
}

// The first graph has been drawn (the curve file was removed before the start): the program
// is up and in its event loop.
bool WaitUntilDrawn(const TempDir& work, pid_t pid) {
  const auto end = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < end) {
    if (SplitLines(Slurp(work.File("tolvane.OUT"))).size() == 301) return true;
    if (::waitpid(pid, nullptr, WNOHANG) == pid) return false;
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

// Starts the program on the untidy settings, waits for its first graph and sends SIGTERM;
// with a kill delay, SIGKILL follows after it. The wait status, and how long the exit took.
struct Exit {
  int status = 0;
  std::chrono::microseconds took{};
};
Exit RunAndStop(const TempDir& work, const TempDir& runtime,
                std::optional<std::chrono::microseconds> killAfter) {
  Put(work.File("tolvane.ini"), kUntidy);
  std::filesystem::remove(work.File("tolvane.OUT"));
  const pid_t pid = Start(work, runtime);
  const bool up = WaitUntilDrawn(work, pid);
  EXPECT_TRUE(up) << "the program did not come up";
  const auto start = std::chrono::steady_clock::now();
  ::kill(pid, up ? SIGTERM : SIGKILL);
  if (up && killAfter) {
    std::this_thread::sleep_for(*killAfter);
    ::kill(pid, SIGKILL);
  }
  Exit exit;
  exit.status = WaitFor(pid);
  exit.took = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - start);
  return exit;
}

TEST(KilledProgram, SettingsFileIsAlwaysOneWholeVersion) {
  TempDir work;
  TempDir runtime;
  Put(work.File("tolvane.ANT"), Slurp(std::string(TOLVANE_SOURCE_DIR) + "/data/tolvane.ANT"));
  Put(work.File("site.TOL"), kUntidy);

  // A normal exit, to learn how long one takes here.
  const Exit normal = RunAndStop(work, runtime, std::nullopt);
  ASSERT_TRUE(WIFEXITED(normal.status) && WEXITSTATUS(normal.status) == 0);
  ASSERT_EQ(Slurp(work.File("tolvane.ini")), kTidy);
  const long spreadUs = std::max<long>(1000, normal.took.count() * 2);

  std::mt19937 random(1222);
  int tidied = 0;
  for (int round = 0; round < 24; ++round) {
    SCOPED_TRACE(round);
    RunAndStop(work, runtime, std::chrono::microseconds(random() % spreadUs));
    const std::string settings = Slurp(work.File("tolvane.ini"));
    EXPECT_TRUE(settings == kUntidy || settings == kTidy) << settings;
    tidied += settings == kTidy;
    EXPECT_EQ(Slurp(work.File("site.TOL")), kUntidy);
  }
  // Some kills came after the write: the rounds did reach it.
  EXPECT_GT(tidied, 0);

  // A normal exit afterwards leaves only the program's files.
  const Exit last = RunAndStop(work, runtime, std::nullopt);
  EXPECT_TRUE(WIFEXITED(last.status) && WEXITSTATUS(last.status) == 0);
  EXPECT_EQ(Slurp(work.File("tolvane.ini")), kTidy);
  EXPECT_EQ(work.Entries(),
            (std::vector<std::string>{"site.TOL", "tolvane.ANT", "tolvane.OUT", "tolvane.ini"}));
}

}  // namespace
}  // namespace tolvane
