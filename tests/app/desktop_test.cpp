// The program on the desktop and in the shell: what --help and --version print without
// touching a file, the manual pages against the help, and the desktop files through the
// desktop's own checkers (skipped where scripts/setup has not installed them).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/run_program.hpp"
#include "tests/support/test_files.hpp"

namespace {

namespace fs = std::filesystem;
using tolvane::test_support::Finished;
using tolvane::test_support::RunToEnd;
using tolvane::test_support::Slurp;
using tolvane::test_support::TempDir;

// Runs the built programs and the start script as child processes in a scratch home without a
// display, and compares their output, exit status and the files they leave with fixed
// expectations. Option names are gathered into sets from the help texts, the manual pages' sources
// and the completion files, so a name missing from one of them shows as a difference between sets.
// The fixture builds a new folder tree for each test, and its RunHere fixes the working folder and
// environment of most runs. The remaining tests read the desktop files from the source tree or
// give them to external tools.
const fs::path kSource = TOLVANE_SOURCE_DIR;

// "command -v" is built into the shell, hence the run through sh. The name is pasted into the
// command text unquoted, so it has to be a plain word.
bool Installed(const std::string& tool) {
  return RunToEnd({"/bin/sh", "-c", "command -v " + tool}, "/").status == 0;
}

// Keeps the last path component of each argument, so that failure messages are free of build
// paths: "/abs/m.TOL" is shown as "m.TOL ". The blank after the last one separates it from the
// text that callers append.
std::string Shown(const std::vector<std::string>& argv) {
  std::string s;
  for (const std::string& a : argv) s += fs::path(a).filename().string() + " ";
  return s;
}

// Everything below root, so a file made anywhere in it shows up.
std::vector<std::string> Tree(const fs::path& root) {
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    // Names relative to root let a caller compare with a literal list, although the temporary
    // folder's own name differs from run to run.
    names.push_back(fs::relative(e.path(), root).string());
  }
  // A directory iterator gives entries in no specified order, so without the sort the comparison
  // with a list could fail by chance.
  std::sort(names.begin(), names.end());
  return names;
}

class Desktop : public ::testing::Test {
 protected:
  // The three folders made here are the whole tree a test starts with. The print test lists
  // exactly these names, so a folder added here must be added there too.
  void SetUp() override {
    fs::create_directories(root_ / "home");
    fs::create_directories(root_ / "work");
    fs::create_directories(root_ / "runtime");
    // The XDG rules want a runtime folder that its owner alone can enter. Replacing the bits gives
    // mode 0700 whatever the umask left.
    fs::permissions(root_ / "runtime", fs::perms::owner_all, fs::perm_options::replace);
  }

  // No display at all: a program that tried to open its window could not.
  Finished RunHere(const std::vector<std::string>& argv) {
    // Home, configuration and runtime folders all point below root_, so a settings file written by
    // a run lands where Tree finds it and not in the home of whoever runs the tests.
    return RunToEnd(argv, root_ / "work",
                    {"HOME=" + (root_ / "home").string(),
                     "XDG_CONFIG_HOME=" + (root_ / "home/.config").string(),
                     "XDG_RUNTIME_DIR=" + (root_ / "runtime").string(),
                     "DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="});
  }

  // Must stay declared before root_: members are initialised in the order of declaration, and
  // root_ takes its path from this one.
  TempDir temp_{"tolvane-desktop-", "/tmp"};
  fs::path root_ = temp_.path();
};

struct PrintCase {
  std::vector<std::string> argv;
  int status;
  std::string out;  // what standard output begins with
  std::string err;  // what standard error begins with
};

TEST_F(Desktop, HelpVersionAndBadOptionsPrintAndEndWithoutTouchingAFile) {
  const std::string tolvane = TOLVANE_PROGRAM, start = TOLVANE_START;
  const std::string version = std::string("tolvane ") + TOLVANE_PROJECT_VERSION + "\n";
  const std::string hint = "Try 'tolvane --help' for more information.\n";
  // In the last case the script's path follows the command text, so sh sees it as $0. Writes to
  // /dev/full fail as on a full disk, which makes the help fail after the options were read
  // correctly.
  const PrintCase cases[] = {
      {{tolvane, "--help"}, 0, "Usage: tolvane [OPTION]... [FILE.TOL]\n", ""},
      {{tolvane, "-h", "site.TOL"}, 0, "Usage: tolvane ", ""},
      {{tolvane, "--version"}, 0, version, ""},
      {{tolvane, "-V"}, 0, version, ""},
      {{tolvane, "--bogus"}, 2, "", "tolvane: unrecognized option '--bogus'\n" + hint},
      {{tolvane, "a.TOL", "b.TOL"},
       2,
       "",
       "tolvane: only one model file can be opened, not also 'b.TOL'\n" + hint},
      {{start, "--help"}, 0, "Usage: tolvane-start [DIRECTORY] [OPTION]... [FILE.TOL]\n", ""},
      {{start, "models", "site.TOL", "-h"}, 0, "Usage: tolvane-start ", ""},
      {{start, "--version"}, 0, version, ""},
      {{start, "models", "-V"}, 0, version, ""},
      {{start, "models", "--bogus"}, 2, "", "tolvane: unrecognized option '--bogus'\n" + hint},
      // A help that cannot be written is a failure, in the script's own name.
      {{"/bin/sh", "-c", "exec \"$0\" --help >/dev/full", start},
       1,
       "",
       "tolvane-start: write error: cannot write the help\n"},
  };
  for (const PrintCase& c : cases) {
    const Finished run = RunHere(c.argv);
    EXPECT_EQ(run.status, c.status) << Shown(c.argv) << run.err;
    EXPECT_EQ(run.out.substr(0, c.out.size()), c.out) << Shown(c.argv);
    // An empty prefix matches any output, so a case that expects nothing on standard output needs
    // this check of the whole text.
    if (c.out.empty()) {
      EXPECT_EQ(run.out, "") << Shown(c.argv);
    }
    // Standard error is compared whole and not as a prefix, so a stray warning fails even the
    // cases that end with status 0.
    EXPECT_EQ(run.err, c.err) << Shown(c.argv);
    // The cases that name "models" are covered by this too: a script that made the directory
    // before answering -V would add "work/models" to the list.
    EXPECT_EQ(Tree(root_), (std::vector<std::string>{"home", "runtime", "work"}))
        << Shown(c.argv) << "left a file behind";
  }
}

// What tolvane-start hands on: the directory the program starts in and its arguments, seen
// by a stand-in for the program beside the script.
TEST_F(Desktop, StartScriptTellsTheDirectoryFromTheModelAndPassesTheRestOn) {
  // Laid out like an installation, bin beside share, because the script looks for the program and
  // the shipped files relative to its own place.
  const fs::path prefix = root_ / "prefix";
  fs::create_directories(prefix / "bin");
  fs::create_directories(prefix / "share/tolvane");
  fs::copy_file(TOLVANE_START, prefix / "bin/tolvane-start");
  tolvane::test_support::Put(prefix / "bin/tolvane",
                             "#!/bin/sh\npwd\nfor a; do printf '[%s]\\n' \"$a\"; done\n");
  fs::permissions(prefix / "bin/tolvane", fs::perms::owner_all);
  // Each shipped file holds its own name as content, so reading "example.ini" out of a tolvane.ini
  // later proves which file it was copied from.
  for (const char* name : {"tolvane.ANT", "example.ini"}) {
    tolvane::test_support::Put(prefix / "share/tolvane" / name, name);
  }
  const fs::path work = root_ / "work", home = root_ / "home";
  // These two exist so that what is on disk contradicts the name: a file without the extension has
  // to count as a model, and a folder ending in .TOL as the directory.
  tolvane::test_support::Put(work / "notes", "a model without the extension");
  fs::create_directories(work / "folder.TOL");

  struct Case {
    std::vector<std::string> args;
    fs::path directory;
    std::string passed;
  };
  // The script changes directory before it starts the program, so a relative model name must
  // arrive with the caller's folder in front, or it would be looked up in the wrong place.
  const std::string here = work.string() + "/";
  // With nothing of that name on disk the extension decides: "models" becomes the directory,
  // "site.TOL" and "site.tol" become models in the default directory. After "--" a name with a
  // leading dash gets the caller's folder in front as well, while a lone "-" is passed on
  // unchanged.
  const Case cases[] = {
      {{}, home / "Tolvane", ""},
      {{"models"}, work / "models", ""},  // made, as it always was
      {{"site.TOL"}, home / "Tolvane", "[" + here + "site.TOL]"},
      {{"site.tol"}, home / "Tolvane", "[" + here + "site.tol]"},
      {{"notes"}, home / "Tolvane", "[" + here + "notes]"},
      {{"folder.TOL"}, work / "folder.TOL", ""},
      {{"/abs/m.TOL"}, home / "Tolvane", "[/abs/m.TOL]"},
      {{"models", "-platform", "xcb", "it's a.TOL"},
       work / "models",
       "[-platform][xcb][" + here + "it's a.TOL]"},
      {{"--", "-x.TOL"}, home / "Tolvane", "[--][" + here + "-x.TOL]"},
      {{"-reverse", "-"}, home / "Tolvane", "[-reverse][-]"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv{(prefix / "bin/tolvane-start").string()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const Finished run = RunHere(argv);
    ASSERT_EQ(run.status, 0) << Shown(argv) << run.err;
    // What follows the first line is the argument list; with its line ends removed, "[-platform]"
    // and "[xcb]" on two lines become "[-platform][xcb]", the form the cases are written in.
    std::string passed = run.out.substr(run.out.find('\n') + 1);
    passed.erase(std::remove(passed.begin(), passed.end(), '\n'), passed.end());
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')), c.directory.string()) << Shown(argv);
    EXPECT_EQ(passed, c.passed) << Shown(argv);
    // The cases share one tree: the first makes home/Tolvane and its tolvane.ini, and later cases
    // with the same directory run with both already there.
    EXPECT_EQ(Slurp(c.directory / "tolvane.ini"), "example.ini") << Shown(argv);
  }
}

// Run from a build tree, where no share folder stands beside it, the script takes the
// shipped files from the source tree.
TEST_F(Desktop, StartScriptOfTheBuildTreeFindsTheShippedFiles) {
  const fs::path bin = root_ / "tree/app";
  fs::create_directories(bin);
  fs::copy_file(TOLVANE_START, bin / "tolvane-start");
  tolvane::test_support::Put(bin / "tolvane", "#!/bin/sh\npwd\n");
  fs::permissions(bin / "tolvane", fs::perms::owner_all);
  const fs::path work = root_ / "fresh";
  // The directory is given as an absolute path that does not exist yet, so the script has to make
  // it as well as fill it.
  const std::vector<std::string> argv{(bin / "tolvane-start").string(), work.string()};
  const Finished run = RunHere(argv);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, work.string() + "\n");
  EXPECT_EQ(Slurp(work / "tolvane.ANT"), Slurp(fs::path(TOLVANE_DATA) / "tolvane.ANT"));
  EXPECT_EQ(Slurp(work / "tolvane.ini"), Slurp(fs::path(TOLVANE_DATA) / "example.ini"));
}

// The option names (-x, --name) of the option lines of a help text: lines that begin with
// blanks and a dash.
std::set<std::string> HelpOptions(const std::string& help) {
  std::set<std::string> names;
  std::istringstream lines(help);
  // A name counts only at the start or after a blank or comma, so the inner dash of
  // "--limit-values" does not begin a second name.
  const std::regex optionLine(R"(^\s+-)"), name(R"((^|[\s,])(--?[A-Za-z][A-Za-z0-9-]*))");
  for (std::string line; std::getline(lines, line);) {
    if (!std::regex_search(line, optionLine)) continue;
    // Cuts the line at the first double blank after its first dash, where the description begins:
    // "  -h, --help  show this" leaves "  -h, --help". Options mentioned in a description are thus
    // not counted. Without a double blank the whole line is kept.
    const std::string terms = line.substr(0, line.find("  ", line.find('-')));
    for (std::sregex_iterator m(terms.begin(), terms.end(), name), end; m != end; ++m) {
      // Group 2 is the name itself; group 1 holds the separator before it.
      names.insert((*m)[2]);
    }
  }
  return names;
}

// The option names of a manual page's source: its OPTIONS section's terms, "*--name* _VALUE_".
std::set<std::string> PageOptions(const fs::path& page) {
  std::set<std::string> names;
  std::istringstream lines(Slurp(page));
  const std::regex name(R"(\*(--?[A-Za-z][A-Za-z0-9-]*)\*)");
  bool inOptions = false;
  for (std::string line; std::getline(lines, line);) {
    // Another top-level heading ends the section. A "## " subheading does not begin with "# ", so
    // options below one inside OPTIONS still count.
    if (line.rfind("# ", 0) == 0) inOptions = line == "# OPTIONS";
    // Terms start the line with a bold dash, so options named in the running text are left out. A
    // line such as "*-V*, *--version*" gives two names.
    if (!inOptions || line.rfind("*-", 0) != 0) continue;
    for (std::sregex_iterator m(line.begin(), line.end(), name), end; m != end; ++m) {
      names.insert((*m)[1]);
    }
  }
  return names;
}

TEST_F(Desktop, ManualPagesDocumentTheOptionsTheHelpShows) {
  struct PageCase {
    std::string program;
    std::string page;
    bool pageHasOthers;  // the page also documents another program's options
  };
  // tolvane.1.scd serves two programs. It must match tolvane's help in both directions, but for
  // the start script only the direction from help to page can hold.
  const PageCase cases[] = {
      {TOLVANE_PROGRAM, "tolvane.1.scd", false},
      {TOLVANE_START, "tolvane.1.scd", true},
      {TOLVANE_SWEEP, "tolvane-sweep.1.scd", false},
      {TOLVANE_PATTERN, "tolvane-pattern.1.scd", false},
  };
  for (const PageCase& c : cases) {
    const Finished help = RunHere({c.program, "--help"});
    ASSERT_EQ(help.status, 0) << c.program;
    const std::set<std::string> shown = HelpOptions(help.out);
    const std::set<std::string> documented = PageOptions(kSource / "docs" / c.page);
    // If the help's layout changed so that HelpOptions found nothing, the loop below would have
    // nothing to compare and would pass; this catches it.
    EXPECT_GE(shown.size(), 2u) << c.program << " shows no options:\n" << help.out;
    for (const std::string& option : shown) {
      EXPECT_TRUE(documented.count(option)) << fs::path(c.program).filename() << " --help shows "
                                            << option << ": document it in docs/" << c.page;
    }
    if (c.pageHasOthers) continue;
    for (const std::string& option : documented) {
      EXPECT_TRUE(shown.count(option)) << "docs/" << c.page << " documents " << option << ", which "
                                       << fs::path(c.program).filename() << " --help does not show";
    }
  }
}

// The format page names every top-level key of a model's, a site's and a station's JSON, each
// with all its optional parts asked for.
TEST_F(Desktop, JsonManualPageNamesEveryTopLevelKey) {
  const fs::path work = root_ / "work";
  for (const char* file : {"tolvane.ANT", "examples/mast.TOL", "examples/stations.csv"}) {
    // Copied without their subfolder, because the runs below name the files as if they lay in the
    // working folder.
    fs::copy_file(fs::path(TOLVANE_DATA) / file, work / fs::path(file).filename());
  }
  // An array-of-tables header starts at the top level again, so the receptor can be added after
  // whatever table the example ends with. The temporary stream is closed at the end of the
  // statement, before a run reads the file.
  std::ofstream(work / "site.toml") << Slurp(fs::path(TOLVANE_DATA) / "examples/tower.toml")
                                    << "\n[[receptor]]\nname = \"Gate\"\nx = 10\ny = 0\n";
  const std::string sweep = TOLVANE_SWEEP;
  const std::vector<std::string> runs[] = {
      {sweep, "mast.TOL", "--json", "--limits", "us", "--height", "1.5", "--curve", "-n", "20"},
      {sweep, "mast.TOL", "mast.TOL", "--json", "-n", "20"},
      {sweep, "--site", "site.toml", "--json", "--limits", "us", "--curve", "-n", "20", "--plan",
       "plan.csv", "--plan-extent", "-20:20:-20:20", "--plan-step", "10"},
      {sweep, "--stations", "stations.csv", "--json", "--limits", "us"},
  };
  const std::string page = Slurp(kSource / "docs/tolvane-json.5.scd");
  for (const auto& argv : runs) {
    const Finished run = RunHere(argv);
    ASSERT_EQ(run.status, 0) << Shown(argv) << run.err;
    // A document, or one object a line.
    std::vector<std::string> objects;
    // An opening brace followed by a line end marks one document spread over many lines. Anything
    // else is read as one complete object on each line.
    if (run.out.rfind("{\n", 0) == 0) {
      objects.push_back(run.out);
    } else {
      std::istringstream in(run.out);
      for (std::string line; std::getline(in, line);) objects.push_back(line);
    }
    ASSERT_FALSE(objects.empty()) << Shown(argv);
    for (const std::string& text : objects) {
      const nlohmann::ordered_json doc = nlohmann::ordered_json::parse(text);
      for (const auto& [key, value] : doc.items()) {
        // The key is looked for between asterisks, the page source's bold, so the same word in
        // ordinary text does not count as documentation.
        EXPECT_NE(page.find("*" + key + "*"), std::string::npos)
            << Shown(argv) << "writes \"" << key << "\": name it in docs/tolvane-json.5.scd";
      }
    }
  }
}

// The option names each shell's completion offers for a command.
std::set<std::string> CompletedOptions(const std::string& shell, const std::string& command) {
  std::set<std::string> names;
  std::istringstream lines(Slurp(kSource / "data/completions" /
                                 (shell == "bash"  ? "tolvane.bash"
                                  : shell == "zsh" ? "_tolvane"
                                                   : "tolvane.fish")));
  const std::regex option(R"(--?[A-Za-z][A-Za-z0-9-]*)");
  // A case branch "a | b)" that names the command.
  const auto branchOf = [&](const std::string& line) {
    // Takes what stands before the first closing parenthesis, provided it is made of lower-case
    // letters, blanks, bars and dashes. The match points into line, so line has to outlive it.
    const std::smatch head = [&] {
      std::smatch m;
      std::regex_search(line, m, std::regex(R"(^\s*([a-z| -]+)\))"));
      return m;
    }();
    if (head.empty()) return false;
    std::istringstream alternatives(head[1]);
    for (std::string a; alternatives >> a;) {
      // Whole words are compared, so "tolvane | tolvane-start)" is a branch of both commands,
      // while "tolvane-sweep)" is not one of "tolvane". A bar between blanks is read as a word and
      // matches nothing.
      if (a == command) return true;
    }
    return false;
  };
  bool inBranch = false;
  for (std::string line; std::getline(lines, line);) {
    if (shell == "bash" && branchOf(line) && line.find("opts=\"") != std::string::npos) {
      // The 6 is the length of opts=" with its quote, so the list starts at the first option.
      const std::string list = line.substr(line.find("opts=\"") + 6);
      for (std::sregex_iterator m(list.begin(), list.end(), option), end; m != end; ++m) {
        names.insert(m->str());
      }
    } else if (shell == "zsh") {
      // The branch's head only switches collecting on, and the lines after it are read until ";;"
      // ends the branch. Without that end, the options of the next command would be added to this
      // one's.
      if (branchOf(line) && line.find("_arguments") == std::string::npos) {
        inBranch = true;
        continue;
      }
      if (line.find(";;") != std::string::npos) inBranch = false;
      if (!inBranch) continue;
      // The option's own spelling follows a brace, comma, quote or closing parenthesis;
      // exclusion lists and the actions' flags follow a blank.
      const std::string bare = std::regex_replace(line, std::regex(R"(\[[^\]]*\])"), "");
      // For '(-h --help)'{-h,--help}'[show help]' the bracketed text is already gone; "{-h" and
      // ",--help" match, while in the exclusion list -h follows an opening parenthesis and --help
      // a blank, so neither does.
      const std::regex named(R"([{,'")](--?[A-Za-z][A-Za-z0-9-]*))");
      for (std::sregex_iterator m(bare.begin(), bare.end(), named), end; m != end; ++m) {
        names.insert((*m)[1]);
      }
    } else if (shell == "fish" && line.rfind("complete -c " + command + " ", 0) == 0) {
      std::smatch m;
      // The file gives names without dashes: "-s h -l help" becomes "-h" and "--help".
      if (std::regex_search(line, m, std::regex(R"( -s (\S))"))) names.insert("-" + m[1].str());
      if (std::regex_search(line, m, std::regex(R"( -l (\S+))"))) names.insert("--" + m[1].str());
    }
  }
  return names;
}

TEST_F(Desktop, ShellCompletionsOfferTheOptionsTheHelpShows) {
  for (const char* program : {TOLVANE_PROGRAM, TOLVANE_START, TOLVANE_SWEEP, TOLVANE_PATTERN}) {
    const Finished help = RunHere({program, "--help"});
    ASSERT_EQ(help.status, 0) << program;
    const std::string command = fs::path(program).filename();
    const std::set<std::string> shown = HelpOptions(help.out);
    for (const char* shell : {"bash", "zsh", "fish"}) {
      // Equal sets are required, so an option too many in a completion fails like a missing one;
      // order and repeats do not matter.
      EXPECT_EQ(CompletedOptions(shell, command), shown)
          << "the " << shell << " completion of " << command << " differs from its --help";
    }
  }
}

TEST_F(Desktop, BashCompletesOptionsAndTheirValues) {
  const std::string script = (kSource / "data/completions/tolvane.bash").string();
  // Sets by hand what the shell sets on a Tab press: the words typed so far and the index of the
  // one being completed. The first call completes an option name, the second the value after
  // --units.
  const Finished run = RunHere(
      {"/bin/bash", "-c",
       "source \"$0\"; COMP_WORDS=(tolvane-sweep --lim); COMP_CWORD=1; _tolvane tolvane-sweep; "
       "echo \"${COMPREPLY[*]}\"; COMP_WORDS=(tolvane-sweep --units V); COMP_CWORD=2; "
       "_tolvane tolvane-sweep; echo \"${COMPREPLY[*]}\"",
       script});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "--limits --limit-values\nV/m\n");
}

TEST_F(Desktop, DesktopEntryMetainfoAndPackageHistoryAgree) {
  const std::string entry = Slurp(kSource / "data/tolvane.desktop");
  const std::string metainfo = Slurp(kSource / "data/org.tolvane.Tolvane.metainfo.xml");
  const std::string mime = Slurp(kSource / "data/tolvane-mime.xml");
  // The file manager hands one model to the start script.
  EXPECT_NE(entry.find("\nExec=tolvane-start %f\n"), std::string::npos);
  // The type's name must be spelled alike in the entry, the MIME package and the metainfo, since
  // the desktop links a file to the program by this string.
  EXPECT_NE(entry.find("\nMimeType=application/x-tolvane-model;\n"), std::string::npos);
  EXPECT_NE(mime.find("<mime-type type=\"application/x-tolvane-model\">"), std::string::npos);
  EXPECT_NE(metainfo.find("<mediatype>application/x-tolvane-model</mediatype>"), std::string::npos);
  EXPECT_NE(metainfo.find("<launchable type=\"desktop-id\">tolvane.desktop</launchable>"),
            std::string::npos);

  // The newest release named in each is the version the programs report.
  const std::string version = TOLVANE_PROJECT_VERSION;
  std::smatch release;
  // The search stops at the first match. The blank demanded after "<release" passes over the
  // enclosing "<releases>", and [^>]* keeps the version within the same tag. The raw string has
  // its own delimiter because the pattern contains a parenthesis followed by a quote.
  ASSERT_TRUE(
      std::regex_search(metainfo, release, std::regex(R"re(<release\s[^>]*version="([^"]*)")re")));
  EXPECT_EQ(release[1], version) << "the first <release> is the newest";
  const std::string changelog = Slurp(kSource / "data/changelog");
  // The whole first line is compared, so the distribution and urgency are fixed along with the
  // version.
  EXPECT_EQ(changelog.substr(0, changelog.find('\n')),
            "tolvane (" + version + ") unstable; urgency=medium");
}

TEST_F(Desktop, DesktopCheckersAcceptTheEntryAndTheMetainfo) {
  struct Check {
    std::string tool;
    std::vector<std::string> argv;
  };
  const Check checks[] = {
      {"desktop-file-validate",
       {"/usr/bin/desktop-file-validate", (kSource / "data/tolvane.desktop").string()}},
      {"appstreamcli",
       {"/usr/bin/appstreamcli", "validate", "--no-net", "--no-color",
        (kSource / "data/org.tolvane.Tolvane.metainfo.xml").string()}},
  };
  // Counts the checkers that were found: one is enough for the test to count, and it is skipped
  // only when both are absent.
  int ran = 0;
  for (const Check& c : checks) {
    if (!Installed(c.tool)) continue;
    ++ran;
    const Finished run = RunHere(c.argv);
    EXPECT_EQ(run.status, 0) << c.tool << ":\n" << run.out << run.err;
    // desktop-file-validate also passes with hints; none are wanted.
    if (c.tool == "desktop-file-validate") {
      EXPECT_EQ(run.out + run.err, "");
    }
  }
  if (ran == 0) GTEST_SKIP() << "desktop-file-utils and appstream are not installed";
}

// The model type as the desktop sees it once the package file is installed: by the name's
// extension in either case, and by the first line for a model saved without one.
TEST_F(Desktop, ModelFilesAreKnownByTheirExtensionAndTheirFirstLine) {
  if (!Installed("update-mime-database")) GTEST_SKIP() << "shared-mime-info is not installed";
  // A private data folder with the mime/packages layout that update-mime-database expects, so the
  // user's own MIME database stays untouched.
  const fs::path data = root_ / "data";
  fs::create_directories(data / "mime/packages");
  fs::copy_file(kSource / "data/tolvane-mime.xml", data / "mime/packages/tolvane.xml");
  const Finished update = RunToEnd({"/usr/bin/update-mime-database", (data / "mime").string()},
                                   root_, {"XDG_DATA_HOME=" + data.string()});
  ASSERT_EQ(update.status, 0) << update.err;
  // Checked apart from the status, so that a complaint printed by a run that ends with 0 still
  // fails.
  ASSERT_EQ(update.err, "") << "the package file has faults";

  // The MIME database is read on first use, from these directories only.
  qputenv("XDG_DATA_HOME", QByteArray::fromStdString(data.string()));
  // The system's folder supplies the base types such as text/plain, which the inheritance check at
  // the end needs.
  qputenv("XDG_DATA_DIRS", "/usr/share");
  const fs::path files = root_ / "work";
  // The first two files have contents that say nothing, so only their names can identify them; the
  // last two have no extension, so only their contents can. "notes" holds a single setting line,
  // which must not be enough.
  tolvane::test_support::Put(files / "site.TOL", "anything");
  tolvane::test_support::Put(files / "lower.tol", "anything");
  tolvane::test_support::Put(files / "model", Slurp(kSource / "data/example.ini"));
  tolvane::test_support::Put(files / "notes", "Distance (meters) = 5\r\n");

  QMimeDatabase db;
  // The mode is passed in to test one source at a time: MatchExtension looks at the name alone,
  // MatchContent at the bytes alone.
  const auto typeOf = [&](const char* name, QMimeDatabase::MatchMode mode) {
    return db.mimeTypeForFile(QString::fromStdString((files / name).string()), mode)
        .name()
        .toStdString();
  };
  const std::string model = "application/x-tolvane-model";
  EXPECT_EQ(typeOf("site.TOL", QMimeDatabase::MatchExtension), model);
  EXPECT_EQ(typeOf("lower.tol", QMimeDatabase::MatchExtension), model);
  EXPECT_EQ(typeOf("model", QMimeDatabase::MatchContent), model);
  EXPECT_NE(typeOf("notes", QMimeDatabase::MatchContent), model);
  // Being a kind of plain text lets programs that open text files accept a model too.
  EXPECT_TRUE(db.mimeTypeForName(QString::fromStdString(model)).inherits("text/plain"));
}

}  // namespace
