// The Debian package as cpack builds it from this build tree: its name, its control fields,
// where its files go, and the programs run from the unpacked files. Skipped where the
// Debian tools are missing (scripts/setup installs them).
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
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

// The name goes unquoted into the shell command, so pass a plain tool name. RunToEnd calls execve,
// which does no PATH search; that is why the shell is named in full and does the lookup itself. A
// shell that cannot be run counts as "not installed" too.
bool Installed(const std::string& tool) {
  return RunToEnd({"/bin/sh", "-c", "command -v " + tool}, "/").status == 0;
}

std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

// A sanitizer build links every library it is given (the sanitizer's link turns the linker's
// --as-needed off) and is not optimised, so its programs have no fortified calls: what the
// packages of such a build cannot show is checked in the optimised builds only.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kReleaseLikeBuild = false;
#else
constexpr bool kReleaseLikeBuild = true;
#endif

// The two packages and how each is found: the shell tools, and the window that depends on them.
struct PackageKind {
  const char* name;
  bool window;
};
constexpr PackageKind kPackages[] = {{"tolvane-tools", false}, {"tolvane", true}};
// The zones module alone, with GDAL, for the machines that want the zones.
constexpr const char* kZonesPackage = "tolvane-zones";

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
    built_ = Pack(temp_->path(), {});
  }
  static void TearDownTestSuite() {
    delete temp_;
    temp_ = nullptr;
  }
  void SetUp() override {
    if (!missing_.empty()) GTEST_SKIP() << missing_ << " is not installed";
    ASSERT_EQ(built_.status, 0) << built_.out << built_.err;
    for (const PackageKind& p : kPackages) {
      ASSERT_TRUE(fs::exists(Deb(p.name))) << "no " << Deb(p.name).filename() << ":\n"
                                           << built_.out;
    }
    ASSERT_TRUE(fs::exists(Deb(kZonesPackage))) << built_.out;
  }

  // cpack of a build tree's configuration into folder.
  static Finished Pack(const fs::path& folder, const std::vector<std::string>& environment,
                       const std::string& binaryDir = TOLVANE_BINARY_DIR) {
    return RunToEnd({TOLVANE_CPACK, "-G", "DEB", "--config", binaryDir + "/CPackConfig.cmake", "-B",
                     folder.string()},
                    folder, environment, 240s);
  }
  static fs::path Deb(const std::string& package, const fs::path& folder = temp_->path()) {
    static const std::string arch =
        Trimmed(RunToEnd({"/usr/bin/dpkg", "--print-architecture"}, "/").out);
    return folder / (package + "_" TOLVANE_PROJECT_VERSION "_" + arch + ".deb");
  }
  static std::string Field(const std::string& package, const std::string& name) {
    return Trimmed(RunToEnd({"/usr/bin/dpkg-deb", "-f", Deb(package).string(), name}, "/").out);
  }
  // Each file of the package (not the folders), with its listing line.
  static std::map<std::string, std::string> Files(const fs::path& deb) {
    const Finished list = RunToEnd({"/usr/bin/dpkg-deb", "-c", deb.string()}, "/");
    EXPECT_EQ(list.status, 0) << list.err;
    std::map<std::string, std::string> files;
    std::istringstream lines(list.out);
    for (std::string line; std::getline(lines, line);) {
      if (line.empty() || line[0] == 'd') continue;
      files[line.substr(line.find("./") + 1)] = line;
    }
    return files;
  }

  static inline std::string missing_;
  static inline TempDir* temp_ = nullptr;
  static inline Finished built_;
};

// The package names of Depends, each with its version constraint.
std::map<std::string, std::string> DependsOf(const std::string& depends) {
  std::map<std::string, std::string> packages;
  std::istringstream entries(depends);
  for (std::string entry; std::getline(entries, entry, ',');) {
    const std::size_t from = entry.find_first_not_of(' ');
    const std::size_t end = entry.find(' ', from);
    const std::string name = entry.substr(from, end - from);
    packages[name] = end == std::string::npos ? "" : entry.substr(end + 1);
  }
  return packages;
}

TEST_F(Package, ControlFieldsNameTheProgramsAndTheLibrariesTheyLink) {
  for (const PackageKind& p : kPackages) {
    SCOPED_TRACE(p.name);
    EXPECT_EQ(Field(p.name, "Package"), p.name);
    EXPECT_EQ(Field(p.name, "Version"), TOLVANE_PROJECT_VERSION);
    EXPECT_NE(Field(p.name, "Maintainer"), "");
    EXPECT_NE(Field(p.name, "Description"), "");

    // Worked out from each package's own programs: the libraries they link, with the lowest
    // version that has what they use where the library's package says so.
    const std::string depends = Field(p.name, "Depends");
    std::map<std::string, std::string> packages = DependsOf(depends);
    for (const auto& [name, version] : packages) {
      EXPECT_EQ(name.find("-dev"), std::string::npos) << "a build package: " << name;
    }
    // The picture helper draws with the window's graph, so the tools need Qt Widgets too.
    // The window's single-instance channel is plain local sockets: no Qt Network (and its
    // Kerberos and proxy libraries) loaded at every start.
    std::vector<const char*> libraries = {"libc6",      "libstdc++6",     "libqt6core6",
                                          "libqt6gui6", "libqt6widgets6", "libqcustomplot2.1-qt6"};
    EXPECT_EQ(packages.count("libqt6network6"), 0u) << depends;
    for (const char* library : libraries) {
      ASSERT_TRUE(packages.count(library)) << library << " missing from: " << depends;
      EXPECT_EQ(packages[library].rfind("(>= ", 0), 0u)
          << library << " has no version: " << depends;
    }
    if (p.window) {
      EXPECT_EQ(packages["tolvane-tools"], "(= " TOLVANE_PROJECT_VERSION ")") << depends;
    } else {
      if (kReleaseLikeBuild) {
        EXPECT_FALSE(packages.count("libqt6network6")) << depends;
      }
      EXPECT_FALSE(packages.count("tolvane")) << depends;
    }
  }
}

// GDAL comes with the zones package only: the tools merely suggest it.
TEST_F(Package, OnlyTheZonesPackageBringsGdal) {
  std::map<std::string, std::string> zones = DependsOf(Field(kZonesPackage, "Depends"));
  EXPECT_EQ(zones["tolvane-tools"], "(= " TOLVANE_PROJECT_VERSION ")");
  EXPECT_TRUE(zones.count("libgdal32")) << Field(kZonesPackage, "Depends");
  EXPECT_FALSE(zones.count("libqt6core6")) << Field(kZonesPackage, "Depends");
  for (const PackageKind& p : kPackages) {
    EXPECT_FALSE(DependsOf(Field(p.name, "Depends")).count("libgdal32")) << p.name;
  }
  EXPECT_EQ(Field("tolvane-tools", "Suggests"), kZonesPackage);
  std::set<std::string> files;
  for (const auto& [path, line] : Files(Deb(kZonesPackage))) {
    files.insert(path);
    if (path.rfind("/usr/lib/", 0) == 0) {
      EXPECT_EQ(line.substr(0, 10), "-rw-r--r--") << path;
    }
  }
  EXPECT_EQ(files, (std::set<std::string>{"/usr/lib/tolvane/tolvane-zones.so",
                                          "/usr/share/doc/tolvane-zones/copyright",
                                          "/usr/share/doc/tolvane-zones/changelog.gz",
                                          "/usr/share/doc/tolvane-zones/README.md.gz",
                                          "/usr/share/lintian/overrides/tolvane-zones"}));
}

TEST_F(Package, EachPackageInstallsItsOwnFilesWhereTheyAreLookedFor) {
  const std::map<std::string, std::vector<const char*>> expected = {
      {"tolvane-tools",
       {"/usr/bin/tolvane-sweep", "/usr/bin/tolvane-pattern", "/usr/lib/tolvane/tolvane-render",
        "/usr/share/tolvane/tolvane.ANT", "/usr/share/tolvane/example.ini",
        "/usr/share/man/man1/tolvane-sweep.1.gz", "/usr/share/man/man1/tolvane-pattern.1.gz",
        "/usr/share/bash-completion/completions/tolvane-sweep",
        "/usr/share/bash-completion/completions/tolvane-pattern",
        "/usr/share/fish/vendor_completions.d/tolvane-sweep.fish",
        "/usr/share/zsh/vendor-completions/_tolvane", "/usr/share/doc/tolvane-tools/copyright",
        "/usr/share/doc/tolvane-tools/changelog.gz", "/usr/share/doc/tolvane-tools/README.md.gz",
        "/usr/share/doc/tolvane-tools/examples/mast.TOL",
        "/usr/share/doc/tolvane-tools/examples/tower.toml",
        "/usr/share/doc/tolvane-tools/examples/stations.csv",
        "/usr/share/lintian/overrides/tolvane-tools"}},
      {"tolvane",
       {"/usr/bin/tolvane", "/usr/bin/tolvane-start", "/usr/share/applications/tolvane.desktop",
        "/usr/share/icons/hicolor/scalable/apps/tolvane.svg",
        "/usr/share/icons/hicolor/48x48/apps/tolvane.png", "/usr/share/man/man1/tolvane.1.gz",
        "/usr/share/man/man1/tolvane-start.1.gz",
        "/usr/share/metainfo/org.tolvane.Tolvane.metainfo.xml",
        "/usr/share/mime/packages/tolvane.xml", "/usr/share/bash-completion/completions/tolvane",
        "/usr/share/fish/vendor_completions.d/tolvane-start.fish",
        "/usr/share/doc/tolvane/copyright", "/usr/share/doc/tolvane/changelog.gz",
        "/usr/share/doc/tolvane/README.md.gz", "/usr/share/lintian/overrides/tolvane"}},
  };
  // Nothing of the build (libraries, headers, tests) comes along.
  static const std::regex places(
      "/usr/(bin/[^/]+|lib/tolvane/tolvane-render|"
      "share/(applications|doc/tolvane(-tools)?|doc/tolvane-tools/examples|"
      "icons/hicolor/[^/]+/apps|man/man[15]|metainfo|mime/packages|tolvane|lintian/overrides|"
      "bash-completion/completions|zsh/vendor-completions|fish/vendor_completions.d)/[^/]+)");
  std::map<std::string, std::string> owner;  // file -> package
  for (const PackageKind& p : kPackages) {
    const std::map<std::string, std::string> files = Files(Deb(p.name));
    for (const auto& [path, line] : files) {
      EXPECT_TRUE(std::regex_match(path, places)) << p.name << ": unexpected file " << path;
      if (path.rfind("/usr/bin/", 0) == 0 || path.rfind("/usr/lib/", 0) == 0) {
        EXPECT_EQ(line.substr(0, 10), "-rwxr-xr-x") << path;
      }
      // dpkg refuses a second package that brings a file the first one owns.
      const auto [it, first] = owner.emplace(path, p.name);
      EXPECT_TRUE(first) << path << " is in " << it->second << " and " << p.name;
    }
    for (const char* path : expected.at(p.name)) {
      EXPECT_TRUE(files.count(path)) << path << " not in " << p.name;
    }
  }
  // The file formats' pages come with the tools that read and write those files.
  const std::map<std::string, std::string> tools = Files(Deb("tolvane-tools"));
  for (const char* page :
       {"/usr/share/man/man5/tolvane-json.5.gz", "/usr/share/man/man5/tolvane-site.5.gz",
        "/usr/share/man/man5/tolvane-model.5.gz"}) {
    EXPECT_TRUE(tools.count(page)) << page << " not in tolvane-tools";
  }
}

// Debian's own checker finds nothing, its hints included; the tags that stay are explained
// in each package's lintian overrides.
TEST_F(Package, LintianFindsNothing) {
  if (!Installed("lintian")) GTEST_SKIP() << "lintian is not installed";
  std::vector<std::string> argv = {"/usr/bin/lintian", "--allow-root", "-I", "--fail-on",
                                   "error,warning,info"};
  if (!kReleaseLikeBuild)
    argv.insert(argv.end(), {"--suppress-tags", "hardening-no-fortify-functions"});
  argv.insert(argv.end(), {Deb("tolvane-tools").string(), Deb("tolvane").string(),
                           Deb(kZonesPackage).string()});
  const Finished check = RunToEnd(argv, "/", {}, 120s);
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  EXPECT_EQ(check.out, "");
}

// Packing again gives the same bytes, and the files' times are SOURCE_DATE_EPOCH's when the
// builder gives one (the release's date otherwise), never the time of packing.
TEST_F(Package, PackingHonoursSourceDateEpoch) {
  const fs::path again = temp_->path() / "again", dated = temp_->path() / "dated";
  fs::create_directories(again);
  fs::create_directories(dated);
  // Both at once, as they take a few seconds each. 1700000000 is 2023-11-14 22:13:20 UTC.
  auto packedAgain = std::async(std::launch::async, [&again] { return Pack(again, {}); });
  const Finished packedDated = Pack(dated, {"SOURCE_DATE_EPOCH=1700000000"});
  ASSERT_EQ(packedAgain.get().status, 0);
  ASSERT_EQ(packedDated.status, 0) << packedDated.out << packedDated.err;
  EXPECT_EQ(Slurp(Deb(kZonesPackage, again)), Slurp(Deb(kZonesPackage))) << "zones differ";
  for (const PackageKind& p : kPackages) {
    EXPECT_EQ(Slurp(Deb(p.name, again)), Slurp(Deb(p.name))) << p.name << " differs";
    const std::map<std::string, std::string> files = Files(Deb(p.name, dated));
    ASSERT_FALSE(files.empty());
    for (const auto& [path, line] : files) {
      EXPECT_NE(line.find(" 2023-11-14 22:13 "), std::string::npos) << line;
    }
  }
}

// A second build folder, at the same depth below the source (moc names the headers by a
// relative path), gives the same package bytes. It builds the programs once more, which takes
// minutes the first time (the tree is kept beside the build folder, so later runs only build
// what changed), so it is left out of the suite: run package_test with
// --gtest_also_run_disabled_tests.
TEST_F(Package, DISABLED_ASecondBuildFolderGivesTheSameBytes) {
  const fs::path tree = fs::path(TOLVANE_BINARY_DIR).parent_path() / "package-second-tree";
  const Finished configure =
      RunToEnd({TOLVANE_CMAKE, "-S", TOLVANE_SOURCE_DIR, "-B", tree.string(), "-G", "Ninja",
                std::string("-DCMAKE_BUILD_TYPE=") + TOLVANE_BUILD_TYPE,
                "-DTOLVANE_BUILD_TESTS=OFF", "-DTOLVANE_BUILD_BENCH=OFF"},
               "/", {}, 120s);
  ASSERT_EQ(configure.status, 0) << configure.out << configure.err;
  const Finished build =
      RunToEnd({TOLVANE_CMAKE, "--build", tree.string(), "-j", "6"}, "/", {}, 1200s);
  ASSERT_EQ(build.status, 0) << build.out << build.err;
  const fs::path packed = temp_->path() / "second";
  fs::create_directories(packed);
  ASSERT_EQ(Pack(packed, {}, tree.string()).status, 0);
  for (const PackageKind& p : kPackages) {
    EXPECT_EQ(Slurp(Deb(p.name, packed)), Slurp(Deb(p.name))) << p.name << " differs";
  }
}

// As installed: the batch tool finds the shipped patterns from its own place and runs each
// shipped example from an empty folder, draws with the helper in ../lib/tolvane/ without a
// display, and the menu entry's start script prepares ~/Tolvane and shows the first graph.
TEST_F(Package, UnpackedProgramsRun) {
  const fs::path root = temp_->path() / "root";
  for (const std::string& name :
       {std::string("tolvane-tools"), std::string("tolvane"), std::string(kZonesPackage)}) {
    ASSERT_EQ(RunToEnd({"/usr/bin/dpkg-deb", "-x", Deb(name).string(), root.string()}, "/").status,
              0);
  }
  const fs::path bin = root / "usr/bin", examples = root / "usr/share/doc/tolvane-tools/examples";
  const fs::path empty = temp_->path() / "empty";
  fs::create_directories(empty);
  // No data folder of the machine's may hold the pattern file found.
  const std::vector<std::string> nowhere = {"XDG_DATA_HOME=" + (empty / "none").string(),
                                            "XDG_DATA_DIRS=" + (empty / "none").string()};
  struct Case {
    std::vector<std::string> args;
    const char* header;
  };
  const Case cases[] = {
      {{(examples / "mast.TOL").string(), "--csv"}, "distance_m,power_density_uW_per_cm2\n"},
      {{"--site", (examples / "tower.toml").string(), "--csv"},
       "distance_m,power_density_uW_per_cm2\n"},
      {{"--stations", (examples / "stations.csv").string(), "--limits", "us"}, "line,id,name,"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv{(bin / "tolvane-sweep").string()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const Finished run = RunToEnd(argv, empty, nowhere);
    EXPECT_EQ(run.status, 0) << c.args[0] << ": " << run.err;
    EXPECT_EQ(run.out.rfind(c.header, 0), 0u) << c.args[0] << ": " << run.out.substr(0, 200);
  }
  EXPECT_TRUE(fs::is_empty(empty)) << "an example wrote into the folder";
  // The zones module is found in ../lib/tolvane/ from the tool's own place.
  const fs::path dxf = temp_->path() / "zones.dxf";
  const Finished zones =
      RunToEnd({(bin / "tolvane-sweep").string(), "--site", (examples / "tower.toml").string(),
                "--plan", (temp_->path() / "plan.csv").string(), "--plan-extent", "-40:40:-40:40",
                "--plan-step", "2", "--limit-values", "1,5", "--zones", dxf.string()},
               empty, nowhere);
  EXPECT_EQ(zones.status, 0) << zones.err;
  EXPECT_NE(Slurp(dxf).find("LWPOLYLINE"), std::string::npos);
  const Finished help = RunToEnd({(bin / "tolvane-sweep").string(), "--help"}, empty, nowhere);
  EXPECT_NE(help.out.find("\nPattern file: " + fs::weakly_canonical(root).string() +
                          "/usr/share/tolvane/tolvane.ANT\n"),
            std::string::npos)
      << help.out;

  const fs::path png = temp_->path() / "example.png";
  std::vector<std::string> headless = nowhere;
  headless.insert(headless.end(), {"QT_QPA_PLATFORM=", "DISPLAY="});
  const Finished plot = RunToEnd(
      {(bin / "tolvane-sweep").string(), (examples / "mast.TOL").string(), "--plot", png.string()},
      empty, headless);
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
