// The site file: what it holds, and the line every fault names.
#include "files/site_file.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tolvane {
namespace {

// Runs site texts through ParseSiteText and checks either the SiteDescription that comes back or
// the line and wording of the SiteFileError thrown instead. The good text below covers both forms
// of antenna: one that names a model file and two that give their values inline. Its lines count
// from 1 at the opening comment, so adding a line above the first antenna's model breaks the line
// checks.
constexpr const char* kSite = R"(# two stations on one tower
distance = 250.5
points = 1000

[[antenna]]
name = "WAAA"
frequency = 98.1
model = "waaa.TOL"

[[antenna]]
name = "WBBB"
frequency = 101
horizontal_erp = 5000
vertical_erp = 2500.5
height = 60
type = 3
elements = 4
spacing = 0.9

[[antenna]]
name = "single"
frequency = 88
horizontal_erp = 1
vertical_erp = 1
height = 10
type = 1
spacing = 0.5
)";

TEST(SiteFile, ReadsTheAxisAndEachAntenna) {
  const SiteDescription site = ParseSiteText(kSite, "site.toml");
  EXPECT_EQ(site.distance, 250.5);
  EXPECT_EQ(site.points, 1000);
  // The checks below index entries 0 to 2, so a wrong count has to stop the test here.
  ASSERT_EQ(site.antennas.size(), 3u);
  const SiteEntry& a = site.antennas[0];
  EXPECT_EQ(a.name, "WAAA");
  // Exact comparison works because the text 98.1 and the literal must round to the same double.
  EXPECT_EQ(a.frequencyMHz, 98.1);
  EXPECT_EQ(a.modelPath, "waaa.TOL");
  // An entry's line is that of its [[antenna]] header; the model key keeps its own, three lines
  // further down.
  EXPECT_EQ(a.line, 5u);
  EXPECT_EQ(a.modelLine, 8u);
  const SiteEntry& b = site.antennas[1];
  EXPECT_FALSE(b.modelPath.has_value());
  EXPECT_EQ(b.horizontalErp, 5000);
  EXPECT_EQ(b.verticalErp, 2500.5);
  EXPECT_EQ(b.antennaHeight, 60);
  EXPECT_EQ(b.antennaType, 3);
  EXPECT_EQ(b.elements, 4);
  EXPECT_EQ(b.spacing, 0.9);
  // The text gives 0.5 and leaves out elements, so the written spacing is replaced.
  EXPECT_EQ(site.antennas[2].spacing, 1);  // one element: the spacing is 1
  // Without points the window's initial count.
  EXPECT_EQ(ParseSiteText("distance = 5\n[[antenna]]\nname = \"a\"\nfrequency = 98\n"
                          "model = \"m.TOL\"\n",
                          "s")
                .points,
            500);
}

TEST(SiteFile, EveryFaultNamesItsLine) {
  const std::string a = "distance = 100\n[[antenna]]\nname = \"A\"\nfrequency = 98\n";
  struct Case {
    std::string text;
    // 0 when the fault belongs to no single line, such as a missing distance.
    std::size_t line;
    // Needs only to occur somewhere in the message; an empty one matches any message, leaving just
    // the line and prefix checked.
    const char* reason;
  } cases[] = {
      {a + "model = \"a.TOL\"\nheigth = 30\n", 6, "unknown key \"heigth\""},
      {a + "model = \"a.TOL\"\nheight = 30\n", 6, "names a model file and gives values too"},
      {a + "horizontal_erp = 1\nvertical_erp = 1\nheight = 30\n", 2, "nor type"},
      {a + "model = \"a.TOL\"\ntype = 0\n", 6, "type must be from 1"},
      {a + "model = \"a.TOL\"\nelements = 2.5\n", 6, "elements must be a whole number"},
      {a + "model = 7\n", 5, "model must be a text"},
      {a + "model = \"a.TOL\"\nhorizontal_erp = \"lots\"\n", 6, "horizontal_erp must be a number"},
      {"distance = 100\n[[antenna]]\nfrequency = 98\nmodel = \"a.TOL\"\n", 2, "has no name"},
      {"distance = 100\n[[antenna]]\nname = \"A\"\nmodel = \"a.TOL\"\n", 2, "has no frequency"},
      {"distance = 100\n[[antenna]]\nname = \"A\"\nfrequency = 0.1\n", 4, "from 0.3 to 300000"},
      {"distance = -5\n", 1, "distance must be above 0"},
      {"distance = 100\npoints = 40000\n", 2, "points must be from 1 to 32767"},
      {"distance = 100\nantenna = 3\n", 2, "[[antenna]]"},
      {"distance = 100\nwidth = 3\n", 2, "unknown key \"width\""},
      {"distance = 100\n", 0, "no [[antenna]]"},
      {"points = 10\n[[antenna]]\nname = \"A\"\nfrequency = 98\nmodel = \"a.TOL\"\n", 0,
       "no distance"},
      {"distance = 100\n\n\nname = \"unclosed\n", 4, ""},  // the parser's own words
      {a + "name = \"twice\"\n", 5, ""},
  };
  for (const Case& c : cases) {
    try {
      ParseSiteText(c.text, "s.toml");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const SiteFileError& e) {
      EXPECT_EQ(e.line(), c.line) << e.what();
      const std::string where = c.line ? "s.toml:" + std::to_string(c.line) + ": " : "s.toml: ";
      // Searching backwards from position 0 can match only at the very start, so this tests the
      // prefix.
      EXPECT_EQ(std::string(e.what()).rfind(where, 0), 0u) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
  }
}

// A file that can't be opened raises the same type as a fault in the text, so one catch covers
// both.
TEST(SiteFile, AMissingFileIsAFault) {
  EXPECT_THROW(ReadSiteFile("/nonexistent/site.toml"), SiteFileError);
}

}  // namespace
}  // namespace tolvane
