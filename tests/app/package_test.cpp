// The Debian package as cpack builds it from this build tree: its name, its control fields,
// where its files go, and the programs run from the unpacked files. Skipped where the
// Debian tools are missing (scripts/setup installs them).
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/run_program.hpp"
#include "tests/support/test_files.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tolvane::test_support::Finished;
using tolvane::test_support::RunToEnd;
using tolvane::test_support::Slurp;
using tolvane::test_support::TempDir;

bool Installed(const std::string& tool) {
  return RunToEnd({"/bin/sh", "-c", "command -v " + tool}, "/").status == 0;
}

std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

class Package : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (const char* tool : {"dpkg-deb", "dpkg-shlibdeps", "fakeroot"}) {
      if (!Installed(tool)) {
        missing_ = tool;
        return;
      }
    }
    temp_ = new TempDir("tolvane-package-", "/tmp");
    built_ = RunToEnd(
        {TOLVANE_CPACK, "-G", "DEB", "--config",
         TOLVANE_BINARY_DIR "/CPackConfig.cmake",  // NOLINT(bugprone-suspicious-missing-comma)
         "-B", temp_->path().string()},
        temp_->path(), {}, 240s);
    const std::string arch = Trimmed(RunToEnd({"/usr/bin/dpkg", "--print-architecture"}, "/").out);
    deb_ = temp_->path() / ("tolvane_" TOLVANE_PROJECT_VERSION "_" + arch + ".deb");
  }
  static void TearDownTestSuite() {
    delete temp_;
    temp_ = nullptr;
  }
  void SetUp() override {
    if (!missing_.empty()) GTEST_SKIP() << missing_ << " is not installed";
    ASSERT_EQ(built_.status, 0) << built_.out << built_.err;
    ASSERT_TRUE(fs::exists(deb_)) << "no " << deb_.filename() << ":\n" << built_.out;
  }

  static std::string Field(const std::string& name) {
    return Trimmed(RunToEnd({"/usr/bin/dpkg-deb", "-f", deb_.string(), name}, "/").out);
  }

  static inline std::string missing_;
  static inline TempDir* temp_ = nullptr;
  static inline Finished built_;
  static inline fs::path deb_;
};

TEST_F(Package, ControlFieldsNameTheProgramAndTheLibrariesItLinks) {
  EXPECT_EQ(Field("Package"), "tolvane");
  EXPECT_EQ(Field("Version"), TOLVANE_PROJECT_VERSION);
  EXPECT_NE(Field("Maintainer"), "");
  EXPECT_NE(Field("Description"), "");

  // Worked out from the programs: the libraries they link, with the lowest version that
  // has what they use where the library's package says so.
  const std::string depends = Field("Depends");
  std::map<std::string, std::string> packages;  // name -> version constraint
  std::istringstream entries(depends);
  for (std::string entry; std::getline(entries, entry, ',');) {
    const std::size_t from = entry.find_first_not_of(' ');
    const std::size_t end = entry.find(' ', from);
    const std::string name = entry.substr(from, end - from);
    packages[name] = end == std::string::npos ? "" : entry.substr(end + 1);
    EXPECT_EQ(name.find("-dev"), std::string::npos) << "a build package: " << name;
  }
  for (const char* library : {"libc6", "libstdc++6", "libqt6core6", "libqt6gui6", "libqt6widgets6",
                              "libqt6printsupport6", "libqt6network6", "libqcustomplot2.1-qt6"}) {
    ASSERT_TRUE(packages.count(library)) << library << " missing from: " << depends;
    EXPECT_EQ(packages[library].rfind("(>= ", 0), 0u) << library << " has no version: " << depends;
  }
}

TEST_F(Package, InstallsTheProgramsAndTheDesktopFilesWhereTheDesktopLooksForThem) {
  const Finished list = RunToEnd({"/usr/bin/dpkg-deb", "-c", deb_.string()}, "/");
  ASSERT_EQ(list.status, 0) << list.err;
  std::set<std::string> files;
  std::istringstream lines(list.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == 'd') continue;
    const std::string path = line.substr(line.find("./") + 1);
    files.insert(path);
    if (line[0] == '-' && (path.rfind("/usr/bin/", 0) == 0 || path.rfind("/usr/lib/", 0) == 0)) {
      EXPECT_EQ(line.substr(0, 10), "-rwxr-xr-x") << path;
    }
    // Nothing of the build (libraries, headers, tests) comes along.
    static const std::regex places(
        "/usr/(bin/[^/]+|lib/tolvane/tolvane-render|"
        "share/(applications|doc/tolvane|icons/hicolor/[^/]+/apps|man/man1|"
        "metainfo|mime/packages|tolvane|bash-completion/completions|"
        "zsh/vendor-completions|fish/vendor_completions.d)/[^/]+)");
    EXPECT_TRUE(std::regex_match(path, places)) << "unexpected file " << path;
  }
  const char* expected[] = {
      "/usr/bin/tolvane",
      "/usr/bin/tolvane-start",
      "/usr/bin/tolvane-sweep",
      "/usr/bin/tolvane-pattern",
      "/usr/lib/tolvane/tolvane-render",
      "/usr/share/applications/tolvane.desktop",
      "/usr/share/doc/tolvane/copyright",
      "/usr/share/doc/tolvane/changelog.gz",
      "/usr/share/icons/hicolor/scalable/apps/tolvane.svg",
      "/usr/share/icons/hicolor/48x48/apps/tolvane.png",
      "/usr/share/man/man1/tolvane.1.gz",
      "/usr/share/man/man1/tolvane-start.1.gz",
      "/usr/share/man/man1/tolvane-sweep.1.gz",
      "/usr/share/man/man1/tolvane-pattern.1.gz",
      "/usr/share/metainfo/org.tolvane.Tolvane.metainfo.xml",
      "/usr/share/mime/packages/tolvane.xml",
      "/usr/share/tolvane/tolvane.ANT",
      "/usr/share/tolvane/example.ini",
      "/usr/share/bash-completion/completions/tolvane-sweep",
      "/usr/share/zsh/vendor-completions/_tolvane",
      "/usr/share/fish/vendor_completions.d/tolvane-sweep.fish",
  };
  for (const char* path : expected) EXPECT_TRUE(files.count(path)) << path << " not packaged";
}

// Debian's own checker finds no error and no warning (its hints are left aside).
TEST_F(Package, LintianFindsNothingWrong) {
  if (!Installed("lintian")) GTEST_SKIP() << "lintian is not installed";
  const Finished check =
      RunToEnd({"/usr/bin/lintian", "--allow-root", "--fail-on", "error,warning", deb_.string()},
               "/", {}, 120s);
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  EXPECT_EQ(check.out, "");
}

// As installed: the menu entry's start script prepares ~/Tolvane and shows the first graph,
// and the batch tool sweeps the shipped example with the shipped patterns.
TEST_F(Package, UnpackedProgramsRun) {
  const fs::path root = temp_->path() / "root";
  ASSERT_EQ(RunToEnd({"/usr/bin/dpkg-deb", "-x", deb_.string(), root.string()}, "/").status, 0);
  const fs::path bin = root / "usr/bin", share = root / "usr/share/tolvane";

  const Finished sweep =
      RunToEnd({(bin / "tolvane-sweep").string(), (share / "example.ini").string(), "--patterns",
                (share / "tolvane.ANT").string(), "--csv"},
               temp_->path());
  EXPECT_EQ(sweep.status, 0) << sweep.err;
  EXPECT_EQ(sweep.out.rfind("distance_m,power_density_uW_per_cm2\n", 0), 0u);
  EXPECT_NE(sweep.err.find("The Max Power Density was found to be"), std::string::npos);
  // Its pictures come from the helper in ../lib/tolvane/, without a display.
  const fs::path png = temp_->path() / "example.png";
  const Finished plot =
      RunToEnd({(bin / "tolvane-sweep").string(), (share / "example.ini").string(), "--patterns",
                (share / "tolvane.ANT").string(), "--plot", png.string()},
               temp_->path(), {"QT_QPA_PLATFORM=", "DISPLAY="});
  EXPECT_EQ(plot.status, 0) << plot.err;
  EXPECT_EQ(Slurp(png).substr(0, 4), "\x89PNG");

  const Finished version = RunToEnd({(bin / "tolvane").string(), "--version"}, temp_->path());
  EXPECT_EQ(version.out, "tolvane " TOLVANE_PROJECT_VERSION "\n");

  const fs::path home = temp_->path() / "home", runtime = temp_->path() / "runtime";
  fs::create_directories(home);
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
  const pid_t pid = tolvane::test_support::StartProgram(
      (bin / "tolvane-start").string(), temp_->path(),
      {"HOME=" + home.string(), "XDG_RUNTIME_DIR=" + runtime.string(), "QT_QPA_PLATFORM=offscreen"},
      temp_->path() / "log");
  const auto lines = [curve = home / "Tolvane/tolvane.OUT"] {
    const std::string written = Slurp(curve);
    return std::count(written.begin(), written.end(), '\n');
  };
  const auto end = std::chrono::steady_clock::now() + 30s;
  // The example model has 500 sample points.
  while (lines() < 501 && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_EQ(lines(), 501) << Slurp(temp_->path() / "log");
  ::kill(pid, SIGTERM);
  EXPECT_TRUE(tolvane::test_support::ExitedWith(tolvane::test_support::WaitFor(pid, 20s), 0));
}

}  // namespace
