// The order in which the shell tools look for the pattern file when none is named.
#include "files/pattern_lookup.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_files.hpp"

namespace tolvane {
namespace {

namespace fs = std::filesystem;
using test_support::Put;
using test_support::TempDir;

// An empty string stands for a variable that is not set, so the expected lists do not depend on
// the environment the test runs in.
DataPlaces Places(const char* home, const char* dataHome, const char* dataDirs,
                  const char* programFile = "") {
  DataPlaces p;
  p.home = home;
  p.dataHome = dataHome;
  p.dataDirs = dataDirs;
  p.programFile = programFile;
  return p;
}

TEST(PatternLookup, PlacesFollowTheCurrentFolderThenTheDataFoldersThenTheInstallation) {
  // Starts with a slash so that it can be appended to a folder. The folders given as "/h/" and
  // "/b/" must therefore lose their trailing slash.
  const std::string f = "/tolvane/tolvane.ANT";
  struct Case {
    const char* what;
    DataPlaces places;
    std::vector<std::string> expected;
  };
  // For example, "rel::/a:" splits into "rel", "", "/a" and "", of which only "/a" is absolute and
  // stays. From "/opt/t/bin/tolvane-sweep" the name and "bin" are dropped and "share" is added. A
  // repeated place keeps its first position, so "/usr/share" stays ahead of "/usr/local/share" in
  // the last case.
  const Case cases[] = {
      {"nothing set: the system defaults",
       Places("", "", ""),
       {"tolvane.ANT", "/usr/local/share" + f, "/usr/share" + f}},
      {"HOME alone gives the user's default",
       Places("/h/", "", ""),
       {"tolvane.ANT", "/h/.local/share" + f, "/usr/local/share" + f, "/usr/share" + f}},
      {"XDG_DATA_HOME before HOME, XDG_DATA_DIRS in its order in place of the defaults",
       Places("/h", "/d", "/b/:/a"),
       {"tolvane.ANT", "/d" + f, "/b" + f, "/a" + f}},
      {"relative and empty entries are ignored",
       Places("/h", "rel", "rel::/a:"),
       {"tolvane.ANT", "/h/.local/share" + f, "/a" + f}},
      {"only relative data folders: the defaults",
       Places("", "", "rel"),
       {"tolvane.ANT", "/usr/local/share" + f, "/usr/share" + f}},
      {"the installation's share folder last",
       Places("", "", "/a", "/opt/t/bin/tolvane-sweep"),
       {"tolvane.ANT", "/a" + f, "/opt/t/share" + f}},
      {"each place once",
       Places("", "/usr/share", "", "/usr/bin/tolvane-sweep"),
       {"tolvane.ANT", "/usr/share" + f, "/usr/local/share" + f}},
  };
  for (const Case& c : cases) EXPECT_EQ(PatternFilePlaces(c.places), c.expected) << c.what;
}

class PatternLookupFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(::getcwd(previous_, sizeof previous_), nullptr);
    // An empty current folder keeps a pattern file lying where the tests were started from being
    // found first.
    fs::create_directories(temp_.path() / "cwd");
    ASSERT_EQ(::chdir((temp_.path() / "cwd").c_str()), 0);
    // These are only paths: no folder behind them exists until a test calls Make, so each test
    // starts with nothing to find.
    places_.dataHome = temp_.File("home");
    places_.dataDirs = temp_.File("one") + ":" + temp_.File("two");
    places_.programFile = temp_.File("prefix/bin/tolvane-sweep");
  }
  // The current folder belongs to the whole process, so it is put back before temp_ is destroyed
  // and the next test runs.
  void TearDown() override { ASSERT_EQ(::chdir(previous_), 0); }

  void Make(const std::string& dataDir) {
    fs::create_directories(temp_.path() / dataDir / "tolvane");
    Put(temp_.path() / dataDir / "tolvane/tolvane.ANT", "x");
  }

  TempDir temp_{"tolvane_lookup_"};
  char previous_[4096] = {};
  DataPlaces places_;
};

TEST_F(PatternLookupFiles, TheFirstThatExistsIsFound) {
  // Files are added from the last place to the first and none is removed, so each step shows the
  // new one winning over those already there.
  EXPECT_EQ(FindPatternFile(places_).found, "");
  Make("prefix/share");
  EXPECT_EQ(FindPatternFile(places_).found, temp_.File("prefix/share/tolvane/tolvane.ANT"));
  Make("two");
  EXPECT_EQ(FindPatternFile(places_).found, temp_.File("two/tolvane/tolvane.ANT"));
  Make("one");
  EXPECT_EQ(FindPatternFile(places_).found, temp_.File("one/tolvane/tolvane.ANT"));
  Make("home");
  EXPECT_EQ(FindPatternFile(places_).found, temp_.File("home/tolvane/tolvane.ANT"));
  Put(temp_.path() / "cwd/tolvane.ANT", "x");
  EXPECT_EQ(FindPatternFile(places_).found, "tolvane.ANT");
}

TEST_F(PatternLookupFiles, AFolderOfThatNameIsPassedOver) {
  fs::create_directories(temp_.path() / "cwd/tolvane.ANT");
  fs::create_directories(temp_.path() / "home/tolvane/tolvane.ANT");
  Make("two");
  EXPECT_EQ(FindPatternFile(places_).found, temp_.File("two/tolvane/tolvane.ANT"));
}

TEST_F(PatternLookupFiles, NothingFoundNamesEveryPlaceOnOneLine) {
  const PatternLookup lookup = FindPatternFile(places_);
  ASSERT_EQ(lookup.found, "");
  // The current folder, "home", "one", "two" and "prefix/share"; dataDirs is set, so the system
  // defaults do not count.
  EXPECT_EQ(lookup.looked.size(), 5u);
  const std::string text = PatternNotFoundText(lookup);
  EXPECT_EQ(text.find('\n'), std::string::npos);
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // check.
  EXPECT_EQ(text.rfind("no pattern file found; looked for ./tolvane.ANT, " +
                           temp_.File("home/tolvane/tolvane.ANT") + ", ",
                       0),
            0u)
      << text;
  for (const std::string& place : lookup.looked) {
    // The prefix check above already covers this place, and its bare name would match inside any
    // longer path.
    if (place != "tolvane.ANT") {
      EXPECT_NE(text.find(place), std::string::npos) << place;
    }
  }
}

}  // namespace
}  // namespace tolvane
