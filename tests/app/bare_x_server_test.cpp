// The built program on an X server without a window manager: nothing activates the window
// there but the program itself, and the first graph must still be drawn.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <thread>

#include "tests/support/test_files.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tolvane::test_support::Slurp;
using tolvane::test_support::TempDir;

// Runs the built program inside a wrapper, in a scratch folder that holds its two input files, and
// takes a non-empty tolvane.OUT as the sign that the graph was drawn. The wrapper is then asked to
// end, and its exit status must be 0 as well.
TEST(BareXServer, FirstGraphIsDrawnWithoutAWindowManager) {
  if (::access("/usr/bin/Xvfb", X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
  TempDir root("tolvane_barex_");
  const fs::path& work = root.path();
  const fs::path runtime = work / "runtime";
  fs::create_directory(runtime);
  fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
  fs::copy_file(fs::path(TOLVANE_DATA) / "tolvane.ANT", work / "tolvane.ANT");
  fs::copy_file(fs::path(TOLVANE_DATA) / "example.ini", work / "tolvane.ini");

  const pid_t pid = tolvane::test_support::StartProgram(
      TOLVANE_BARE_X_SERVER, work,
      {"TOLVANE_UNDER_TEST=" TOLVANE_PROGRAM, "XDG_RUNTIME_DIR=" + runtime.string()}, work / "log");
  ASSERT_GT(pid, 0);

  bool drawn = false;
  // Polling ends as soon as the file has content, so the 30 s are spent in full only by a run that
  // fails.
  const auto end = std::chrono::steady_clock::now() + 30s;
  while (!drawn && std::chrono::steady_clock::now() < end) {
    drawn = !Slurp(work / "tolvane.OUT").empty();
    if (!drawn) std::this_thread::sleep_for(50ms);
  }
  ::kill(pid, SIGTERM);
  auto status = tolvane::test_support::WaitFor(pid, 15s);
  // No status after 15 s means SIGTERM was not enough; SIGKILL cannot be ignored, so the second
  // wait needs no limit.
  if (!status) {
    ::kill(pid, SIGKILL);
    status = tolvane::test_support::WaitFor(pid);
  }
  // This comes before the expectations, so that status 125 skips the test instead of failing it on
  // an undrawn graph.
  if (status && WIFEXITED(*status) && WEXITSTATUS(*status) == 125) {
    GTEST_SKIP() << "the X server did not start";
  }
  EXPECT_TRUE(drawn) << Slurp(work / "log");
  EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << Slurp(work / "log");
}

}  // namespace
