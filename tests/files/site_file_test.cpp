// The site file: what it holds, and the line every fault names.
#include "files/site_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "tests/support/test_files.hpp"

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

TEST(SiteFile, ReadsThePlan) {
  const SiteDescription site = ParseSiteText(R"(distance = 100
background = "aerial.tif"
[[antenna]]
name = "east"
frequency = 98
model = "m.TOL"
x = 40.5
y = -12
azimuth_pattern = "card.csv"
orientation = 270

[origin]
latitude = 51.5
longitude = -0.25

[[receptor]]
name = "House"
x = -30
y = 20.5

[[receptor]]
name = "Roof"
x = 5
y = 5
height = 6
)",
                                             "s.toml");
  ASSERT_EQ(site.antennas.size(), 1u);
  const SiteEntry& a = site.antennas[0];
  EXPECT_EQ(a.x, 40.5);
  EXPECT_EQ(a.y, -12);
  EXPECT_EQ(a.azimuthPattern, "card.csv");
  EXPECT_EQ(a.azimuthPatternLine, 9u);
  EXPECT_EQ(a.orientation, 270);
  ASSERT_TRUE(site.origin);
  EXPECT_EQ(site.origin->latitude, 51.5);
  EXPECT_EQ(site.origin->longitude, -0.25);
  ASSERT_EQ(site.receptors.size(), 2u);
  EXPECT_EQ(site.receptors[0].name, "House");
  EXPECT_EQ(site.receptors[0].x, -30);
  EXPECT_EQ(site.receptors[0].y, 20.5);
  EXPECT_FALSE(site.receptors[0].height);
  EXPECT_EQ(site.receptors[0].line, 16u);
  EXPECT_EQ(site.background, "aerial.tif");
  EXPECT_EQ(site.backgroundLine, 2u);
  EXPECT_EQ(site.receptors[1].height, 6);

  // Without them: the mast at the origin, no pattern, no origin, no receptors.
  const SiteDescription plain = ParseSiteText(kSite, "s.toml");
  EXPECT_EQ(plain.antennas[1].x, 0);
  EXPECT_EQ(plain.antennas[1].y, 0);
  EXPECT_FALSE(plain.antennas[1].azimuthPattern);
  EXPECT_EQ(plain.antennas[1].orientation, 0);
  EXPECT_FALSE(plain.origin);
  EXPECT_TRUE(plain.receptors.empty());
  EXPECT_FALSE(plain.background);
}

TEST(SiteFile, EveryFaultNamesItsLine) {
  const std::string a = "distance = 100\n[[antenna]]\nname = \"A\"\nfrequency = 98\n";
  struct Case {
    std::string text;
    std::size_t line;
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
      {"distance = 0\n", 1, "distance must be above 0"},
      {"distance = 100\npoints = 40000\n", 2, "points must be from 1 to 32767"},
      {"distance = 100\nantenna = 3\n", 2, "[[antenna]]"},
      {"distance = 100\nwidth = 3\n", 2, "unknown key \"width\""},
      {"distance = 100\n", 0, "no [[antenna]]"},
      {"points = 10\n[[antenna]]\nname = \"A\"\nfrequency = 98\nmodel = \"a.TOL\"\n", 0,
       "no distance"},
      {"distance = 100\n\n\nname = \"unclosed\n", 4, ""},  // the parser's own words
      {a + "name = \"twice\"\n", 5, ""},
      // The plan's keys: each antenna's place is not a value its model file could give.
      {a + "model = \"a.TOL\"\nx = \"east\"\n", 6, "x must be a number"},
      {a + "model = \"a.TOL\"\norientation = nan\n", 6, "orientation must be a finite number"},
      {a + "model = \"a.TOL\"\nazimuth_pattern = \"\"\n", 6,
       "azimuth pattern of antenna 1 is empty"},
      {a + "model = \"a.TOL\"\n[origin]\nlatitude = 91\nlongitude = 0\n", 7,
       "latitude is in degrees north (WGS 84), from -90 to 90"},
      {a + "model = \"a.TOL\"\n[origin]\nlatitude = 0\nlongitude = -180.5\n", 8,
       "longitude is in degrees east (WGS 84), from -180 to 180"},
      {a + "model = \"a.TOL\"\n[origin]\nlatitude = 10\n", 6, "[origin] has no longitude"},
      {a + "model = \"a.TOL\"\n[origin]\nlat = 10\n", 7, "unknown key \"lat\" in [origin]"},
      {"distance = 100\norigin = {latitude = 1, longitude = 2}\n", 2, "a table of its own"},
      {a + "model = \"a.TOL\"\n[[receptor]]\nname = \"r\"\nx = 1\n", 6, "receptor 1 has no y"},
      {a + "model = \"a.TOL\"\n[[receptor]]\nname = \"r\"\nx = 1\ny = 2\nheight = -1\n", 10,
       "height is in metres above ground"},
      {a + "model = \"a.TOL\"\n[[receptor]]\nname = \"r\"\nx = 1\ny = 2\nz = 3\n", 10,
       "unknown key \"z\" in receptor 1"},
      {"distance = 100\nreceptor = 3\n", 2, "[[receptor]]"},
      {"distance = 100\n\nbackground = 3\n", 3, "background must be a text in quotes"},
      {"distance = 100\nbackground = ''\n", 2, "the background picture is empty"},
  };
  for (const Case& c : cases) {
    try {
      ParseSiteText(c.text, "s.toml");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const SiteFileError& e) {
      EXPECT_EQ(e.line(), c.line) << e.what();
      const std::string where = c.line ? "s.toml:" + std::to_string(c.line) + ": " : "s.toml: ";
      EXPECT_EQ(std::string(e.what()).rfind(where, 0), 0u) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
  }
}

std::string Repeat(std::string_view part, std::size_t n, std::string_view between = "") {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    if (i) out += between;
    out += part;
  }
  return out;
}

// The error's text and its line; "" when the text is read.
std::string Refusal(const std::string& text, std::size_t& line) {
  try {
    ParseSiteText(text, "s.toml");
  } catch (const SiteFileError& e) {
    line = e.line();
    return e.what();
  }
  return "";
}

// What the TOML library cannot survive is refused first, with its line: it recurses once per
// level of nesting, takes some characters beyond ASCII outside strings for impossible, and
// asserts on a NUL.
TEST(SiteFile, RefusesWhatTheParserCannotSurvive) {
  const std::string d = "distance = 100\n";
  const char* deep = "nest deeper than 64 levels";
  const std::string fe7f = "\xEF\xB9\xBF";  // U+FE7F
  struct Case {
    std::string text;
    std::size_t line;
    const char* reason;
  } cases[] = {
      {d + Repeat("a", 200000, ".") + " = 1\n", 2, deep},
      {d + "\n[" + Repeat("a", 200000, ".") + "]\n", 3, deep},
      {d + "[[" + Repeat("a", 64, ".") + "]]\n", 2, deep},
      {d + "x = " + Repeat("[", 65) + Repeat("]", 65) + "\n", 2, deep},
      {d + "x = " + Repeat("{a = ", 65) + "1" + Repeat("}", 65) + "\n", 2, deep},
      // The levels add up: a table's, a dotted key's, an inline table's and an array's.
      {d + "[" + Repeat("t", 30, ".") + "]\n" + Repeat("k", 30, ".") + " = {a.b = [[[[1]]]]}\n", 3,
       deep},
      {d + "[" + std::string(1, '\0'), 2, "a NUL byte"},
      {d + "name = \"a" + std::string(1, '\0') + "\"\n", 2, "a NUL byte"},
      // A header's first character after its brackets and blanks is taken for a key's.
      {d + "[=]\n", 2, "a table header must begin with a name"},
      {d + "[[ !]]\n", 2, "a table header must begin with a name"},
      {d + "[[[a]]]\n", 2, "a table header must begin with a name"},
      {d + "[\r\n", 2, "a table header must begin with a name"},
      // So is the first character where an array needs a value.
      {d + "x = [}]\n", 2, "'}' where the array needs a value"},
      {d + "x = [1, # one\n}]\n", 3, "'}' where the array needs a value"},
      {d + "\n\xFF\n", 3, "not UTF-8 (byte 0xFF)"},
      {d + "name = \"\xC0\xAF\"", 2, "not UTF-8 (byte 0xC0)"},          // overlong
      {d + "name = \"\xED\xA0\x80\"", 2, "not UTF-8 (byte 0xED)"},      // a surrogate
      {d + "name = \"\xF4\x90\x80\x80\"", 2, "not UTF-8 (byte 0xF4)"},  // past U+10FFFF
      {d + "name = \"\xE2\x82", 2, "not UTF-8 (byte 0xE2)"},            // cut short
      {d + "points = 1" + fe7f + "\n", 2, "the character U+FE7F outside quotes"},
      {d + fe7f + " = 1\n", 2, "U+FE7F outside quotes"},
      {d + "[a" + fe7f + "]\n", 2, "U+FE7F outside quotes"},
      {d + "x = [1,\n\xC3\xA9]\n", 3, "U+00E9 outside quotes"},
      // Nor does a string or a table open within a number.
      {d + "points = 1\"\xC3\xA9\"\n", 2, "U+00E9 outside quotes"},
      {d + "points = 1{\"\xC3\xA9\"}\n", 2, "U+00E9 outside quotes"},
      // A value out of quotes is a number, true or false as TOML writes them: the library
      // guesses the type of anything else from its first characters and asserts on what
      // does not fit the guess.
      {d + "x = [\n1979-05-27T\x16"
           "7:32:00Z]\n",
       3, "the value is not a number, true, false"},
      {d + "x = 1979-05-27 0 \n", 2, "1979-05-27 is not a number"},
      {d + "x = {a = 1_}\n", 2, "1_ is not a number"},
      {d + "points = 0x\n", 2, "0x is not a number"},
      {d + "points = 01\n", 2, "01 is not a number"},
      {d + "points = 1.e5\n", 2, "1.e5 is not a number"},
      {d + "points = +0b1\n", 2, "+0b1 is not a number"},
      {d + "points = 5kW\n", 2, "5kW is not a number"},
      // Where a multi-line string's backslash makes the library test characters as blanks.
      {d + "x = \"\"\"a \\\n\n  " + fe7f + "\"\"\"\n", 4, "U+FE7F after a backslash"},
      {d + "x = \"\"\"a \\  " + fe7f + "\"\"\"\n", 2, "U+FE7F after a backslash"},
      {d + "x = \"\"\"a \\\xC3\xA9\"\"\"\n", 2, "U+00E9 after a backslash"},
  };
  for (const Case& c : cases) {
    std::size_t line = 0;
    const std::string what = Refusal(c.text, line);
    EXPECT_EQ(line, c.line) << what;
    EXPECT_EQ(what.rfind("s.toml:" + std::to_string(c.line) + ": ", 0), 0u) << what;
    EXPECT_NE(what.find(c.reason), std::string::npos) << what;
  }
}

TEST(SiteFile, NestingCountsOnlyOutsideStringsAndComments) {
  const std::string d = "distance = 100\n";
  // 64 levels are taken, as are blanks and quotes in a header and TOML's every form of number;
  // then the reader's own checks speak.
  for (const std::string& text :
       {d + Repeat("a", 64, ".") + " = 1\n", d + "[" + Repeat("a", 64, ".") + "]\n",
        d + "[[" + Repeat("a", 63, ".") + "]]\n",
        d + "x = " + Repeat("[", 63) + Repeat("]", 63) + "\n", d + "[ 'x' ]\n",
        d + "[[\t\"y\" ]]\n",
        d + "x = [0, -0, +1_000, 0xdead_BEEF, 0o17, 0b1, 6.02e+23, 1E-0_7, 0.5, -inf, nan, "
            "true, false]\n"}) {
    std::size_t line = 0;
    const std::string what = Refusal(text, line);
    EXPECT_NE(what.find("unknown key"), std::string::npos) << what;
  }

  // Brackets, braces, dots and the other kinds of quotes inside strings and comments.
  const std::string noise = Repeat("[{.", 100);
  const std::string antenna = "[[antenna]]\nname = \"" + noise + "\\\" ''' \"\n" +
                              "frequency = 98\nmodel = '''\n" + noise + "\\'' \"\"\"'''\n";
  const std::string site = d + "# " + noise + " \"\"\" '''\n" + antenna;
  const SiteDescription read = ParseSiteText(site, "s.toml");
  ASSERT_EQ(read.antennas.size(), 1u);
  EXPECT_EQ(read.antennas[0].name, noise + "\" ''' ");
  EXPECT_EQ(read.antennas[0].modelPath, noise + "\\'' \"\"\"");
  std::size_t line = 0;
  const std::string what = Refusal(site + "\"" + noise + "\" = 1\n", line);
  EXPECT_EQ(line, 8u) << what;
  EXPECT_NE(what.find("unknown key"), std::string::npos) << what;

  // A string ends where TOML ends it, not a character early or late: the deep key after each
  // is found, on its line.
  const std::string deepKey = Repeat("a", 65, ".") + " = 1\n";
  for (const std::string& before : {
           std::string("x = 'C:\\'\n"),                  // no escapes in a literal string,
           std::string("x = '''C:\\'''\n"),              // nor in a multi-line one
           std::string("x = '''a''b''''\n"),             // two quotes, and one before the end
           std::string("x = \"\"\"a\\\\\"\"\"\n"),       // an escaped backslash
           std::string("x = \"\"\"a\\\"\"\"b\"\"\"\n"),  // an escaped quote and two more
           std::string("x = \"\"\"a \\\n  b\"\"\"\n"),   // a line-ending backslash
           std::string("x = \"\"\"a\"\"b\"\"\"\"\"\n"),  // two quotes, and two before the end
           std::string("x = \"\"\"\n\"\"\"\n"),          // lines inside a string count
           std::string("x = \"\"\n"),                    // an empty string
           std::string("# x = \"\"\"\n"),                // a comment opens no string
       }) {
    const std::size_t expected =
        2 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    std::size_t at = 0;
    const std::string refused = Refusal(d + before + deepKey, at);
    EXPECT_EQ(at, expected) << before << refused;
    EXPECT_NE(refused.find("nest deeper"), std::string::npos) << before << refused;
  }
}

TEST(SiteFile, OnlyARegularFileIsRead) {
  EXPECT_THROW(ReadSiteFile("/nonexistent/site.toml"), SiteFileError);
  test_support::TempDir dir;
  const std::string fifo = dir.File("site.toml");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Without a writer a blocking open of the pipe would wait for ever.
  for (const std::string& path : {fifo, dir.path().string()}) {
    try {
      ReadSiteFile(path);
      ADD_FAILURE() << "read " << path;
    } catch (const SiteFileError& e) {
      EXPECT_EQ(std::string(e.what()),
                path + ": cannot be read: Bad file name (not a regular file)");
    }
  }
}

}  // namespace
}  // namespace tolvane
