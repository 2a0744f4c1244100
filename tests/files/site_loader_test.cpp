// The site loader: a site file's antennas from their model files or inline values, with the
// patterns of their types, the files it read and the warnings on what it took as written.
#include "files/site_loader.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/test_files.hpp"

namespace tolvane {
namespace {

namespace fs = std::filesystem;

// Three types; the last two give the horizontal and the vertical polarisation other fields.
constexpr const char* kPatterns =
    "[Unity]\r\n"
    "Horizontal Data = 1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1\r\n"
    "Vertical Data = 1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1\r\n"
    "[Strong horizontal]\r\n"
    "Horizontal Data = 1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1\r\n"
    "Vertical Data = .5,.5,.5,.5,.5,.5,.5,.5,.5,.5,.5,.5,.5,.5,.5,.5,.5,.5,.5\r\n"
    "[Last]\r\n"
    "Horizontal Data = .3,.3,.3,.3,.3,.3,.3,.3,.3,.3,.3,.3,.3,.3,.3,.3,.3,.3,.3\r\n"
    "Vertical Data = .9,.9,.9,.9,.9,.9,.9,.9,.9,.9,.9,.9,.9,.9,.9,.9,.9,.9,.9\r\n";
// In the order of the sections of kPatterns. A type number in a site or model file counts from 1,
// so 2 is "Strong horizontal".
const std::vector<std::string> kTypes = {"Unity", "Strong horizontal", "Last"};

std::string Model(const char* herp, const char* verp, int type) {
  return std::string("Distance (meters)  = 100\r\nHorizontal ERP (W) = ") + herp +
         "\r\nVertical ERP (W)   = " + verp +
         "\r\nAntenna Height (m) = 10\r\nAntenna Type       = " + std::to_string(type) +
         "\r\nNumber of Elements = 1\r\nElement Spacing    = 1\r\nY-axis (Linear)    = -1\r\n"
         "X-axis Setup       = 0, 100\r\n";
}

std::string Inline(const char* name, const char* herp, const char* verp, int type) {
  return std::string("[[antenna]]\nname = \"") + name +
         "\"\nfrequency = 98\nhorizontal_erp = " + herp + "\nvertical_erp = " + verp +
         "\nheight = 10\ntype = " + std::to_string(type) + "\n";
}

// Load writes site.toml beside the pattern file from SetUp and reads both through LoadSite. Model
// and azimuth files have to be in dir_ before Load is called, except where a test wants them
// absent.
class SiteLoader : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(dir_ / "p.ANT") << kPatterns;
    fs::create_directory(dir_ / "models");
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  // Nothing, with the refusal's one line, when the site cannot be loaded.
  std::optional<LoadedSite> Load(const std::string& antennas, std::string& error) {
    std::ofstream(dir_ / "site.toml") << "distance = 50\npoints = 25\n" << antennas;
    try {
      return LoadSite(Path("site.toml"), Path("p.ANT"), kTypes, warnings_);
    } catch (const SiteLoadFailure& failure) {
      // Any other exception type leaves Load and fails the test. When the site loads, error keeps
      // what it held.
      error = failure.what();
      return std::nullopt;
    }
  }

  // Each warning as "FILE|LINE|TEXT".
  struct Warnings final : Feedback {
    // Grows over several calls of Load, so a test that loads again and checks the warnings clears
    // it first.
    std::vector<std::string> said;
    void Warning(const std::string& file, int line, const std::string& text) override {
      said.push_back(file + "|" + std::to_string(line) + "|" + text);
    }
  } warnings_;

  // Has to stay above dir_, which is initialised from it: members are built in the order they are
  // declared.
  test_support::TempDir temp_{"tolvane_site_loader_"};
  fs::path dir_ = temp_.path();
};

// Antennas 0 and 1 are one pair, 2 and 3 the other, each a model and an inline table with the same
// numbers. The second pair has the inline one first.
TEST_F(SiteLoader, InlineValuesGiveTheModelsCurveAndTheLastTypeIsATypeToo) {
  std::ofstream(dir_ / "models" / "h.TOL") << Model("100", "0", 2);
  std::ofstream(dir_ / "models" / "last.TOL") << Model("10", "20", 3);
  std::string error;
  const auto site =
      Load("[[antenna]]\nname = \"model\"\nfrequency = 98\nmodel = \"models/h.TOL\"\n" +
               Inline("inline", "100", "0", 2) + Inline("last", "10", "20", 3) +
               "[[antenna]]\nname = \"last model\"\nfrequency = 98\nmodel = \"models/last.TOL\"\n",
           error);
  ASSERT_TRUE(site) << error;
  ASSERT_EQ(site->antennas.size(), 4u);
  // Horizontal 100 W and vertical 0 W the same way from a model and inline; the last type too.
  const double two[] = {2.0};
  // The i-th entry of each is antenna i's own curve. The pairs are compared without a tolerance,
  // because both forms have to arrive at the same inputs, not merely close ones.
  const SiteCurve curve = SweepSite(site->antennas, two);
  EXPECT_EQ(curve.each[1], curve.each[0]);
  EXPECT_EQ(site->antennas[1].inputs.Eh, site->antennas[0].inputs.Eh);
  EXPECT_EQ(site->antennas[1].inputs.Ev, 0);
  EXPECT_EQ(curve.each[3], curve.each[2]);
  // The ERPs as given, for the report: from the model and inline alike.
  EXPECT_EQ(site->horizontalErps, (std::vector<double>{100, 100, 10, 10}));
  EXPECT_EQ(site->verticalErps, (std::vector<double>{0, 0, 20, 20}));
  EXPECT_EQ(site->typeNames,
            (std::vector<std::string>{"Strong horizontal", "Strong horizontal", "Last", "Last"}));
  EXPECT_EQ(site->typePositions, (std::vector<int>{2, 2, 3, 3}));
  EXPECT_EQ(site->antennas[2].pattern.Vertical[0], 0.9);
  // On the site's axis, whatever the model's.
  for (const SiteAntenna& a : site->antennas) {
    EXPECT_EQ(a.inputs.D, 50);
    EXPECT_EQ(a.inputs.N, 25);
  }
  // The site file first, then the models in the order of their antennas, and the pattern file
  // last, listed once though four antennas use it.
  EXPECT_EQ(site->filesRead, (std::vector<std::string>{Path("site.toml"), Path("models/h.TOL"),
                                                       Path("models/last.TOL"), Path("p.ANT")}));
  EXPECT_TRUE(warnings_.said.empty());
}

TEST_F(SiteLoader, EveryFaultNamesTheSiteFilesLine) {
  std::ofstream(dir_ / "none.TOL") << Model("100", "100", 0);
  const struct {
    std::string antennas;
    std::string message;
  } cases[] = {
      {Inline("a", "1", "1", 1) + Inline("b", "1", "1", 4),
       ":10: antenna \"b\": type 4 is not in the pattern file " + Path("p.ANT") + ", which has 3"},
      {"[[antenna]]\nname = \"m\"\nfrequency = 98\nmodel = \"none.TOL\"\n",
       ":3: antenna \"m\": its model " + Path("none.TOL") + " selects no antenna type"},
      {"[[antenna]]\nname = \"m\"\nfrequency = 98\nmodel = \"gone.TOL\"\n",
       ":6: the model file " + Path("gone.TOL") + " of antenna \"m\": "},
      {Inline("huge", "1.5e308", "1", 1), ":3: antenna \"huge\": "},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(Load(c.antennas, error)) << c.message;
    // Searching backwards from position 0 can match only at the very start, so this checks a
    // prefix and leaves open what follows it.
    EXPECT_EQ(error.rfind(Path("site.toml") + c.message, 0), 0u) << error;
  }
}

TEST_F(SiteLoader, AnAzimuthPatternIsReadBesideTheSiteFile) {
  // The rows are out of order with a comment among them, so the three sorted points below show
  // that the reader skips the one and sorts the others.
  std::ofstream(dir_ / "card.csv") << "bearing_deg,field\r\n# a cardioid\r\n180,0.1\r\n0,1\r\n"
                                      "90,0.5\r\n";
  // A loss of 6.0206 dB is a field of about 0.5, and 20 dB is 0.1. The VERTICAL block has 3 dB at
  // 90 degrees, about 0.71, so taking the wrong block would show in FieldAt(90).
  std::ofstream(dir_ / "beam.msi") << "NAME beam\nHORIZONTAL 4\n0 0\n90 6.0206\n180 20\n"
                                      "270 6.0206\nVERTICAL 2\n0 0\n90 3\n";
  std::string error;
  const auto site = Load(Inline("card", "1", "1", 1) +
                             "x = 10\ny = -5\nazimuth_pattern = \"card.csv\"\n"
                             "orientation = 45\n" +
                             Inline("beam", "1", "1", 1) + "azimuth_pattern = \"beam.msi\"\n" +
                             Inline("plain", "1", "1", 1),
                         error);
  ASSERT_TRUE(site) << error;
  ASSERT_EQ(site->placements.size(), 3u);
  const AntennaPlacement& card = site->placements[0];
  EXPECT_EQ(card.x, 10);
  EXPECT_EQ(card.y, -5);
  EXPECT_EQ(card.orientation, 45);
  ASSERT_TRUE(card.pattern);
  ASSERT_EQ(card.pattern->points().size(), 3u);
  EXPECT_EQ(card.pattern->points()[0].bearing, 0);  // sorted
  // Halfway between 1 at 0 degrees and 0.5 at 90. The bearing is the pattern's own: the
  // placement's orientation of 45 is kept beside it and not applied here.
  EXPECT_EQ(card.pattern->FieldAt(45), 0.75);
  // The HORIZONTAL block's losses as fields, 10^(-dB/20).
  ASSERT_TRUE(site->placements[1].pattern);
  EXPECT_EQ(site->placements[1].pattern->points()[2].field, std::pow(10.0, -20 / 20.0));
  EXPECT_NEAR(site->placements[1].pattern->FieldAt(90), 0.5, 1e-5);
  EXPECT_FALSE(site->placements[2].pattern);
  EXPECT_EQ(site->filesRead, (std::vector<std::string>{Path("site.toml"), Path("card.csv"),
                                                       Path("beam.msi"), Path("p.ANT")}));
}

TEST_F(SiteLoader, AMalformedAzimuthPatternNamesBothFilesLines) {
  const std::string antenna = Inline("card", "1", "1", 1) + "azimuth_pattern = \"card.csv\"\n";
  const struct {
    std::string pattern;
    std::string message;
  } cases[] = {
      {"bearing_deg,field\n0,1\n90,0.5\n370,0.2\n", "line 4: bearing 370 is outside 0..360"},
      {"bearing_deg,field\n0,1\n90,1.5\n", "line 3: field 1.5 is outside 0..1"},
      {"bearing_deg,field\n0,1\n90,half\n", "line 3: field \"half\" is not a number"},
      {"bearing_deg,field\n0,1\n90\n",
       "line 3: expected two values (bearing_deg and field), found 1"},
      {"bearing_deg,field\n0,1\n\n0,0.5\n", "line 4: bearing 0 is given twice (also on line 2)"},
      {"bearing_deg,field\n0,1\n", "fewer than two rows (1 found)"},
      {"bearing_deg,field\n0,0\n180,0\n", "every field is 0"},
      {"angle,level\n0,1\n", "line 1: the first line is neither the header bearing_deg,field"},
      {"HORIZONTAL 2\n0 0\n180 -3\n", "line 3: a loss below 0 dB at 180 degrees"},
      {"HORIZONTAL 3\n0 0\n180 3\n",
       "line 3: the HORIZONTAL block (line 1) ends after 2 of its 3 lines"},
      {"NAME x\nVERTICAL 2\n0 0\n90 3\n", "no HORIZONTAL block (the azimuth pattern) in the file"},
  };
  for (const auto& c : cases) {
    // The HORIZONTAL texts go under the .csv name as well: the reader tells the two forms apart by
    // what the file holds, not by its extension.
    std::ofstream(dir_ / "card.csv", std::ios::trunc) << c.pattern;
    std::string error;
    EXPECT_FALSE(Load(antenna, error)) << c.message;
    // The start of the message: some go on to say why.
    EXPECT_EQ(error.rfind(Path("site.toml") + ":10: azimuth_pattern \"card.csv\": " + c.message, 0),
              0u)
        << error;
  }
  std::string error;
  EXPECT_FALSE(Load(Inline("a", "1", "1", 1) + "azimuth_pattern = \"gone.csv\"\n", error));
  EXPECT_EQ(
      error.rfind(Path("site.toml") + ":10: azimuth_pattern \"gone.csv\": cannot be read: ", 0), 0u)
      << error;
}

TEST_F(SiteLoader, AReceptorIsBelowEveryAntenna) {
  std::string error;
  const std::string antennas = Inline("a", "1", "1", 1) + Inline("b", "1", "1", 1);
  EXPECT_TRUE(Load(antennas + "[[receptor]]\nname = \"r\"\nx = 1\ny = 1\nheight = 9.5\n", error))
      << error;
  EXPECT_FALSE(Load(antennas + "[[receptor]]\nname = \"r\"\nx = 1\ny = 1\nheight = 10\n", error));
  EXPECT_EQ(error, Path("site.toml") +
                       ":17: receptor \"r\" is 10 m above ground, not below antenna \"a\" (10 m)");
}

TEST_F(SiteLoader, ANegativeInlineErpIsSaidAsTheModelReaderSaysIt) {
  std::string error;
  // A negative ERP does not refuse the site. In its warnings the antenna's line, 10, is part of
  // the file text, and the line argument is 0.
  const auto site = Load(Inline("ok", "5", "5", 1) + Inline("neg", "-100", "-0.5", 1), error);
  ASSERT_TRUE(site) << error;
  EXPECT_EQ(warnings_.said,
            (std::vector<std::string>{
                Path("site.toml") +
                    ":10|0|antenna \"neg\": Horizontal ERP (W) \"-100\" is a negative ERP",
                Path("site.toml") +
                    ":10|0|antenna \"neg\": Vertical ERP (W) \"-0.5\" is a negative ERP"}));

  // A site refused after them gets its refusal alone.
  warnings_.said.clear();
  // The first antenna's -100 would give a warning, but type 9 of the second refuses the site.
  // Warnings therefore may reach Feedback only once the whole site is accepted.
  EXPECT_FALSE(Load(Inline("neg", "-100", "1", 1) + Inline("none", "1", "1", 9), error));
  EXPECT_TRUE(warnings_.said.empty());
}

}  // namespace
}  // namespace tolvane
