// The site file as the window writes it reads back as the same site.
#include "files/site_file_writer.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "files/site_file.hpp"

namespace tolvane {
namespace {

// One antenna of each kind goes through SiteFileText and ParseSiteText: the first names a model
// file, the second carries its own values. Doubles are compared with plain equality, so the text
// must keep enough digits to give back the very same value.
TEST(SiteFileWriter, ASiteReadsBackAsWritten) {
  SiteDescription site;
  site.distance = 250.5;
  site.points = 1000;
  SiteEntry model;
  model.name = "W\"A\\AA \u00B5";  // quotes, a backslash and a non-ASCII letter
  model.frequencyMHz = 98.1;
  model.modelPath = "../models/waaa.TOL";
  SiteEntry inline_;
  inline_.name = "WBBB";
  inline_.frequencyMHz = 101;
  inline_.horizontalErp = 5000;
  inline_.verticalErp = 2500.25;
  inline_.antennaHeight = 60;
  inline_.antennaType = 3;
  inline_.elements = 4;
  inline_.spacing = 0.9;
  site.antennas = {model, inline_};

  const std::string text = SiteFileText(site);
  const SiteDescription back = ParseSiteText(text, "written.toml");
  EXPECT_EQ(back.distance, 250.5);
  EXPECT_EQ(back.points, 1000);
  ASSERT_EQ(back.antennas.size(), 2u);
  EXPECT_EQ(back.antennas[0].name, model.name);
  EXPECT_EQ(back.antennas[0].frequencyMHz, 98.1);
  EXPECT_EQ(back.antennas[0].modelPath, model.modelPath);
  const SiteEntry& b = back.antennas[1];
  // An absent path must come back absent, not as an empty text, because it is what tells the two
  // kinds of antenna apart.
  EXPECT_FALSE(b.modelPath);
  EXPECT_EQ(b.name, "WBBB");
  EXPECT_EQ(b.frequencyMHz, 101);
  EXPECT_EQ(b.horizontalErp, 5000);
  EXPECT_EQ(b.verticalErp, 2500.25);
  EXPECT_EQ(b.antennaHeight, 60);
  EXPECT_EQ(b.antennaType, 3);
  EXPECT_EQ(b.elements, 4);
  EXPECT_EQ(b.spacing, 0.9);
  // A model file's values are not repeated beside it: the reader refuses both at once.
  EXPECT_EQ(text.find("horizontal_erp"), text.rfind("horizontal_erp"));
}

TEST(SiteFileWriter, ThePlanReadsBackAsWritten) {
  SiteDescription site;
  site.distance = 100;
  SiteEntry model;
  model.name = "east";
  model.frequencyMHz = 98.1;
  model.modelPath = "m.TOL";
  model.x = 40.5;
  model.y = -0.1;
  model.azimuthPattern = "patterns/card 'a'.csv";
  model.orientation = 272.25;
  SiteEntry inline_;
  inline_.name = "west";
  // x and the azimuth pattern stay at their defaults here, so the checks below also cover keys the
  // writer leaves out.
  inline_.frequencyMHz = 101;
  inline_.antennaType = 1;
  inline_.y = 3;
  // A negative angle has to come back as -15, not wrapped round to 345.
  inline_.orientation = -15;
  site.antennas = {model, inline_};
  site.origin = SiteOrigin{-33.865, 151.2094, 0};
  // One receptor without a height and one with it cover both states of the optional field. The
  // final 0 of each is not compared after reading.
  site.receptors = {{"House", -30, 20.5, std::nullopt, 0}, {"Roof", 5, 0, 6.5, 0}};
  site.background = "photos/aerial 'north'.png";

  const std::string text = SiteFileText(site);
  const SiteDescription back = ParseSiteText(text, "written.toml");
  // ASSERT rather than EXPECT: the loop indexes both antennas, so a wrong count must end the test
  // first.
  ASSERT_EQ(back.antennas.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(back.antennas[i].x, site.antennas[i].x);
    EXPECT_EQ(back.antennas[i].y, site.antennas[i].y);
    EXPECT_EQ(back.antennas[i].azimuthPattern, site.antennas[i].azimuthPattern);
    EXPECT_EQ(back.antennas[i].orientation, site.antennas[i].orientation);
  }
  ASSERT_TRUE(back.origin);
  EXPECT_EQ(back.origin->latitude, -33.865);
  EXPECT_EQ(back.origin->longitude, 151.2094);
  ASSERT_EQ(back.receptors.size(), 2u);
  EXPECT_EQ(back.receptors[0].name, "House");
  EXPECT_EQ(back.receptors[0].x, -30);
  EXPECT_EQ(back.receptors[0].y, 20.5);
  EXPECT_FALSE(back.receptors[0].height);
  EXPECT_EQ(back.receptors[1].height, 6.5);
  EXPECT_EQ(back.background, site.background);
  // The numbers in their shortest form; the defaults are not written.
  EXPECT_NE(text.find("\norientation = 272.25\n"), std::string::npos) << text;
  // The line feeds at both ends pin a whole line, so a longer number or a key merely ending in y
  // cannot match.
  EXPECT_NE(text.find("\ny = -0.1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n[origin]\nlatitude = -33.865\nlongitude = 151.2094\n"), std::string::npos)
      << text;
  // Only x is searched for, as the Roof receptor's y = 0 must be written: the reader refuses a
  // receptor without y. The search would also hit a value such as 0.5, so no x in this site begins
  // with 0.
  EXPECT_EQ(text.find("x = 0"), std::string::npos) << text;
}

// Builds an antenna that has no model path, so the writer puts out its values. The caller varies
// only the name and the horizontal ERP.
SiteEntry Inline(std::string name, double erp) {
  SiteEntry e;
  e.name = std::move(name);
  e.frequencyMHz = 98.1;
  e.horizontalErp = erp;
  e.verticalErp = 0.1;
  e.antennaHeight = 60;
  e.antennaType = 3;
  e.elements = 4;
  e.spacing = 0.9;
  return e;
}

// Keys are sorted by name within each table. The site's own keys must precede the first
// [[antenna]], since TOML gives whatever follows a header to that table. Texts are in single
// quotes unless they hold one, as "it's" does.
TEST(SiteFileWriter, WritesTheKeysInOrderAndEachNumberInItsShortestForm) {
  SiteDescription site;
  site.distance = 300;
  site.points = 1000;
  SiteEntry model;
  model.name = "WAAA";
  model.frequencyMHz = 101.5;
  model.modelPath = "waaa.TOL";
  site.antennas = {model, Inline("it's", 5000)};
  EXPECT_EQ(SiteFileText(site),
            "# Tolvane site\n"
            "distance = 300\n"
            "points = 1000\n"
            "\n"
            "[[antenna]]\n"
            "frequency = 101.5\n"
            "model = 'waaa.TOL'\n"
            "name = 'WAAA'\n"
            "\n"
            "[[antenna]]\n"
            "elements = 4\n"
            "frequency = 98.1\n"
            "height = 60\n"
            "horizontal_erp = 5000\n"
            "name = \"it's\"\n"
            "spacing = 0.9\n"
            "type = 3\n"
            "vertical_erp = 0.1\n");
  // With no antennas there is no table to write, so the key becomes an empty array and takes its
  // sorted place before distance. Only the text is checked here.
  site.antennas.clear();
  EXPECT_EQ(SiteFileText(site), "# Tolvane site\nantenna = []\ndistance = 300\npoints = 1000\n");
}

TEST(SiteFileWriter, ANumberReadsBackAsTheSameDouble) {
  // The expected text is the shortest that gives the same double: 0.1 + 0.2 needs all 17 digits
  // because 0.3 is a neighbouring double.
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {98.1, "98.1"},
      {-2500.25, "-2500.25"},
      {999999999999999, "999999999999999"},      // the largest whole number written whole;
      {1e15, "1e+15"},                           // beyond it a float,
      {1234567890123456, "1234567890123456.0"},  // marked as one where TOML needs it
      {1e308, "1e+308"},                         // far beyond an integer's range
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {5e-324, "5e-324"},
      {1e-7, "1e-07"},
      {0.1 + 0.2, "0.30000000000000004"},
  };
  for (const auto& c : cases) {
    SiteDescription site;
    // The reader takes only a distance above 0, so the -2500.25 case uses 1 instead. The other
    // values are tested as a distance too.
    site.distance = c.value > 0 ? c.value : 1;
    site.antennas = {Inline("A", c.value)};
    const std::string text = SiteFileText(site);
    EXPECT_NE(text.find("\nhorizontal_erp = " + std::string(c.text) + "\n"), std::string::npos)
        << text;
    const SiteDescription back = ParseSiteText(text, "written.toml");
    const double erp = back.antennas[0].horizontalErp;
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bit for bit, signed zeros too
    EXPECT_EQ(std::memcmp(&erp, &c.value, sizeof erp), 0) << c.text;
    EXPECT_EQ(back.distance, site.distance) << c.text;
  }
}

// Whatever a name or a model file's path holds, what the writer writes the reader takes back.
TEST(SiteFileWriter, AwkwardTextsReadBack) {
  // Each text strains one of TOML's ways to quote. A single-quoted string has no escapes, so
  // control characters need the double-quoted form, and a text with both kinds of triple quotes
  // fits neither multi-line form unescaped.
  const std::string texts[] = {
      "it's",
      "a'''\nb",  // ends a multi-line literal string early
      "\"\"\"",
      "'''\"\"\"'''",
      "\nstarts with a line feed",  // which a multi-line string drops
      "ends with '",
      "ends with \"",
      "back\\slash\\",
      "tab\there",
      "CR\r\nLF",
      std::string("\x01\x08\x0C\x1B\x1F\x7F", 6),
      "\xC2\xB5 \xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x8E\xB5",  // µ é 中 and a note
      "\xEF\xB9\xBF in quotes",                           // U+FE7F
      "line\xE2\x80\xA8separator\xC2\x85next line",
  };
  for (const std::string& t : texts) {
    SiteDescription site;
    site.distance = 100;
    SiteEntry model;
    model.name = t;
    model.frequencyMHz = 98;
    model.modelPath = t;
    // The text stands as a name beside a model path, as that path, and as a name among plain
    // values.
    site.antennas = {model, Inline(t, 1)};
    const std::string text = SiteFileText(site);
    // A refusal is caught for each text, so the failure shows the written file and the loop goes
    // on to the next one.
    try {
      const SiteDescription back = ParseSiteText(text, "written.toml");
      ASSERT_EQ(back.antennas.size(), 2u);
      EXPECT_EQ(back.antennas[0].name, t);
      EXPECT_EQ(back.antennas[0].modelPath, t);
      EXPECT_EQ(back.antennas[1].name, t);
    } catch (const SiteFileError& e) {
      ADD_FAILURE() << e.what() << "\n" << text;
    }
  }
}

}  // namespace
}  // namespace tolvane
