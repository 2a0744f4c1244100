// Measured patterns converted into the 19-value tables, and appended as a type that the
// pattern-file reader reads back.
#include "files/pattern_import.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "common/text_lines.hpp"
#include "files/pattern_append.hpp"
#include "files/pattern_file.hpp"
#include "tests/support/test_files.hpp"

namespace tolvane {
namespace {

using test_support::Slurp;
using ::testing::HasSubstr;

std::string Fixture(const std::string& name) {
  return std::string(TOLVANE_FIXTURES) + "/pattern_import/" + name;
}

// A list with fewer than 19 entries throws from at() instead of leaving zeros that could pass for
// expected values. Entries after the 19th would be dropped without a word.
PatternValues Values(std::vector<double> v) {
  PatternValues out{};
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = v.at(i);
  return out;
}

void ExpectTable(const PatternValues& actual, const PatternValues& expected,
                 const std::string& what) {
  // Index k stands for 5k degrees below the horizon, so 19 points cover 0 to 90. The tolerance of
  // 5e-5 is half a unit in the fourth decimal, the precision to which the expected tables are
  // written.
  for (int k = 0; k < kPatternPoints; ++k) {
    EXPECT_NEAR(actual[k], expected[k], 5e-5) << what << " at " << 5 * k << " degrees";
  }
}

// A field of 1 at every angle means no loss in any direction.
const PatternValues kIsotropic = Values(std::vector<double>(19, 1.0));
// Field 0.5 at the horizon, 1 at 10 degrees down, every 10 degrees measured: the 5-degree
// points lie halfway in field (0.75), not halfway in dB (0.707).
const PatternValues kTilt10 = Values({0.5, 0.75, 1, 0.75, 0.5, 0.35, 0.2, 0.15, 0.1, 0.075, 0.05,
                                      0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05});
// Loss = angle / 10 dB in 1-degree steps: 10^(-k/40) at 5k degrees.
const PatternValues kSteps1 =
    Values({1.0000, 0.9441, 0.8913, 0.8414, 0.7943, 0.7499, 0.7079, 0.6683, 0.6310, 0.5957, 0.5623,
            0.5309, 0.5012, 0.4732, 0.4467, 0.4217, 0.3981, 0.3758, 0.3548});
// Fields 1, 0.4, 0.1, 0 at 0, 30, 60, 90 degrees, given out of order.
const PatternValues kCoarse =
    Values({1.0000, 0.9000, 0.8000, 0.7000, 0.6000, 0.5000, 0.4000, 0.3500, 0.3000, 0.2500, 0.2000,
            0.1500, 0.1000, 0.0833, 0.0667, 0.0500, 0.0333, 0.0167, 0.0000});

struct FixtureCase {
  const char* file;
  TableUnit unit;
  MeasuredPattern::Format format;
  // The number of points as measured, before they are sampled at the 19 table angles. It shows
  // that no line was lost or counted twice, which the sampled table could hide.
  std::size_t points;
  // Points to one of the constants above, so two cases can share a table, as the two units tried
  // on tilt10.msi do.
  const PatternValues* expected;
};

TEST(PatternImport, FixturesConvertToTheirKnownTables) {
  const FixtureCase cases[] = {
      {"isotropic.msi", TableUnit::RelativeField, MeasuredPattern::Format::Msi, 360, &kIsotropic},
      {"tilt10.msi", TableUnit::RelativeField, MeasuredPattern::Format::Msi, 36, &kTilt10},
      // --db does not change an MSI file: its loss is always in dB.
      {"tilt10.msi", TableUnit::LossDb, MeasuredPattern::Format::Msi, 36, &kTilt10},
      {"steps1_db.txt", TableUnit::LossDb, MeasuredPattern::Format::Table, 101, &kSteps1},
      {"coarse.csv", TableUnit::RelativeField, MeasuredPattern::Format::Table, 4, &kCoarse},
  };
  for (const auto& c : cases) {
    // The unit is fixed when the file is read, and SamplePattern takes no unit: by then the points
    // are fields, whatever the file held.
    const MeasuredPattern p = LoadMeasuredPattern(Fixture(c.file), c.unit);
    EXPECT_EQ(p.format, c.format) << c.file;
    EXPECT_EQ(p.points.size(), c.points) << c.file;
    ExpectTable(SamplePattern(p), *c.expected, c.file);
  }
}

TEST(PatternImport, MsiHeaderIsKeptAndTheAzimuthBlockOnlyCounted) {
  const MeasuredPattern p = LoadMeasuredPattern(Fixture("tilt10.msi"), TableUnit::RelativeField);
  // The header texts are kept as written, with their units, and are not turned into numbers.
  EXPECT_EQ(p.name, "Tilted beam 10");
  EXPECT_EQ(p.frequency, "100.0 MHz");
  EXPECT_EQ(p.gain, "6.5 dBd");
  // Loss is 20 times the logarithm of the field, so 3 dB would give about 0.708 and 10 dB about
  // 0.316. Either one mixed in at the horizon would be far outside the tolerance.
  EXPECT_EQ(p.horizontalBlockPoints, 4u);
  // The HORIZONTAL block's 3 and 10 dB never enter: the horizon keeps its vertical 0.5.
  EXPECT_NEAR(SamplePattern(p)[0], 0.5, 5e-5);
}

TEST(PatternImport, MsiAnglesWrapAroundTheFullCircle) {
  // 0 is not measured: it lies between 350 (above the horizon) and 10 degrees; 90 between 10
  // and 180. Keywords in small letters are accepted, and the lines come in any order.
  const std::string msi = "name Wrap\r\nvertical 3\r\n180 20\r\n350 6.0206\r\n10 0\r\n";
  const MeasuredPattern p = ReadMeasuredPattern(msi, "wrap.msi", TableUnit::RelativeField);
  const PatternValues t = SamplePattern(p);
  // 350 degrees counts as -10, and 6.0206 dB is a field of 0.5. The horizon lies midway between
  // 0.5 at -10 and 1 at 10, which gives 0.75.
  EXPECT_NEAR(t[0], 0.75, 5e-5);
  // 5 degrees is 15 of the 20 degrees from -10 to 10, so the field is 0.5 + 0.5 * 15 / 20 = 0.875.
  EXPECT_NEAR(t[1], 0.875, 5e-5);
  // A loss of 20 dB is a field of 0.1, so the field falls by 0.9 over the 170 degrees from 10 to
  // 180. At 90 degrees, 80 of them are behind, which leaves about 0.576.
  EXPECT_NEAR(t[18], 1.0 - 0.9 * 80 / 170, 5e-5);
  EXPECT_EQ(p.name, "Wrap");
}

TEST(PatternImport, TablesAcceptEverySeparatorAndLineEnd) {
  // Semicolons, tabs and blanks, comments, a header, a byte order mark, CR, LF and CR LF.
  const std::string inputs[] = {
      "\xEF\xBB\xBF"
      "angle;field\r\n# measured\r\n90;0\r\n0;1\r\n",
      "; comment\n0\t1\n  90   0  \n",
      "0,1\r90,0",
  };
  for (const auto& text : inputs) {
    const MeasuredPattern p = ReadMeasuredPattern(text, "t.csv", TableUnit::RelativeField);
    // Comments, the header line and the byte order mark must not count as points. The assertion
    // ends the test here, since sampling a wrongly read table would only add misleading failures.
    ASSERT_EQ(p.points.size(), 2u) << text;
    const PatternValues t = SamplePattern(p);
    EXPECT_DOUBLE_EQ(t[0], 1) << text;
    // Index 9 is 45 degrees, midway between field 1 at 0 and field 0 at 90.
    EXPECT_DOUBLE_EQ(t[9], 0.5) << text;
    EXPECT_DOUBLE_EQ(t[18], 0) << text;
  }
  // Angles above the horizon are allowed and bracket nothing below it.
  const MeasuredPattern up =
      ReadMeasuredPattern("-90,0\n-10,1\n10,0.5\n90,0.5\n", "t.csv", TableUnit::RelativeField);
  // The horizon is bracketed by the nearest points, 1 at -10 and 0.5 at 10, so it gets 0.75. The 0
  // at -90 plays no part.
  EXPECT_NEAR(SamplePattern(up)[0], 0.75, 1e-12);
}

struct BadInput {
  const char* text;
  TableUnit unit;
  // Counted from 1, whatever the line ends are. 0 means that the fault belongs to the file as a
  // whole, such as a missing block or a range of angles that is too small.
  std::size_t line;
  // Only a part of the expected reason, so the wording around it can change without breaking the
  // case.
  const char* reason;
};

TEST(PatternImport, BadInputsNameTheLineAndTheFault) {
  const BadInput cases[] = {
      // MSI files
      {"NAME x\nHORIZONTAL 2\n0 0\n180 3\n", TableUnit::RelativeField, 0, "no VERTICAL block"},
      {"NAME x\nVERTICAL 3\n0 0\n90 3\nGAIN 2\n", TableUnit::RelativeField, 5,
       "the VERTICAL block (line 2) ends after 2 of its 3 lines"},
      {"VERTICAL 3\r\n0 0\r\n90 3\r\n", TableUnit::RelativeField, 3, "ends after 2 of its 3"},
      {"HORIZONTAL 2\n0 0\nVERTICAL 2\n0 0\n90 1\n", TableUnit::RelativeField, 3,
       "the HORIZONTAL block (line 1) ends after 1 of its 2"},
      {"VERTICAL 2\n0 0\n360 3\n", TableUnit::RelativeField, 3,
       "angle 360 is outside its range (0 to below 360)"},
      {"VERTICAL 2\n-5 0\n90 3\n", TableUnit::RelativeField, 2, "angle -5 is outside"},
      {"VERTICAL 2\n0 abc\n90 3\n", TableUnit::RelativeField, 2, "loss \"abc\" is not a number"},
      {"VERTICAL 2\n0 0 1\n90 3\n", TableUnit::RelativeField, 2,
       "expected an angle and a loss in dB, found 3 values"},
      {"VERTICAL 3\n0 0\n90 1\n0 2\n", TableUnit::RelativeField, 4,
       "angle 0 is given twice (also on line 2)"},
      {"NAME one\nVERTICAL 1\n0 0\n", TableUnit::RelativeField, 2, "fewer than two points"},
      {"VERTICAL many\n", TableUnit::RelativeField, 1, "VERTICAL must be followed by its number"},
      {"VERTICAL 2.5\n0 0\n90 1\n", TableUnit::RelativeField, 1, "number of lines"},
      {"NAME x\n0 0\n", TableUnit::RelativeField, 2, "a data line outside"},
      {"VERTICAL 2\n0 0\n90 1\nVERTICAL 2\n0 0\n90 1\n", TableUnit::RelativeField, 4,
       "a second VERTICAL block"},
      // plain tables
      {"angle,field\n0,1\n95,0.5\n", TableUnit::RelativeField, 3,
       "angle 95 is outside its range (-90 to 90 degrees below the horizon)"},
      {"0,1\n90,-0.1\n", TableUnit::RelativeField, 2, "relative field -0.1 is below 0"},
      {"angle field\n0 1\nninety 0\n", TableUnit::RelativeField, 3,
       "angle \"ninety\" is not a number"},
      {"0;1\n90;x\n", TableUnit::LossDb, 2, "loss in dB \"x\" is not a number"},
      // Levels below the maximum as negative dB would turn upside down when normalised.
      {"0,0\n45,-3\n90,-10\n", TableUnit::LossDb, 0, "look like levels in dB"},
      {"0,1\n90,nan\n", TableUnit::RelativeField, 2, "is not a number"},
      {"0,1\n0x5A,0\n", TableUnit::RelativeField, 2, "is not a number"},
      {"0,1\n90,1e999\n", TableUnit::LossDb, 2, "is not a number"},
      {"0,1,0.5\n90,0\n", TableUnit::RelativeField, 1,
       "expected two values (depression angle and relative field), found 3"},
      {"0,,1\n90,0\n", TableUnit::RelativeField, 1, "found 3"},
      {"0,1\n90,0\n0,0.5\n", TableUnit::RelativeField, 3,
       "angle 0 is given twice (also on line 1)"},
      {"angle,field\n0,1\n", TableUnit::RelativeField, 0, "fewer than two points (1 found)"},
      {"# nothing\n", TableUnit::RelativeField, 0, "fewer than two points (0 found)"},
      {"0,1\n80,0\n", TableUnit::RelativeField, 0,
       "the angles reach from 0 to 80 degrees; the table needs 0 to 90"},
      {"5,1\r90,0\r", TableUnit::RelativeField, 0, "reach from 5 to 90"},
      // a second header line is data that is not a number
      {"angle,field\nangle,field\n0,1\n90,0\n", TableUnit::RelativeField, 2, "is not a number"},
  };
  for (const auto& c : cases) {
    try {
      // MSI texts and plain tables are all passed under the same file name, so the format has to
      // be recognised from the content. The name is there only to appear in the error.
      ReadMeasuredPattern(c.text, "in.pat", c.unit);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const ImportError& e) {
      EXPECT_EQ(e.file(), "in.pat") << c.text;
      EXPECT_EQ(e.line(), c.line) << c.text << "\n" << e.what();
      EXPECT_EQ(e.kind(), FailureKind::ValueRefused) << c.text;
      EXPECT_THAT(e.reason(), HasSubstr(c.reason)) << c.text;
      const std::string where =
          c.line ? "in.pat: line " + std::to_string(c.line) + ": " : std::string("in.pat: ");
      // rfind with position 0 can match only at the very start, so this is a test for a prefix.
      EXPECT_EQ(std::string(e.what()).rfind(where, 0), 0u) << e.what();
    }
  }
}

TEST(PatternImport, FilesThatCannotBeReadAreImportErrors) {
  test_support::TempDir dir;
  // The second path is the directory itself, which exists but cannot be read as a file. Both
  // faults must arrive as an ImportError that carries the path and no line.
  for (const std::string& path : {dir.File("missing.msi"), dir.Dir()}) {
    try {
      LoadMeasuredPattern(path, TableUnit::RelativeField);
      ADD_FAILURE() << path;
    } catch (const ImportError& e) {
      EXPECT_EQ(e.file(), path);
      EXPECT_EQ(e.line(), 0u);
      EXPECT_EQ(std::string(e.what()).rfind(path + ": ", 0), 0u) << e.what();
    }
  }
  // A front that catches failures gets the read's own kind and errno.
  try {
    // The same error is caught here as a Failure, so ImportError has to stay derived from it and
    // has to pass on the cause of the failed read. A general ValueRefused would hide that the file
    // is missing.
    LoadMeasuredPattern(dir.File("missing.msi"), TableUnit::RelativeField);
    ADD_FAILURE();
  } catch (const Failure& f) {
    EXPECT_EQ(f.kind(), FailureKind::FileNotFound);
    EXPECT_EQ(f.systemError(), ENOENT);
  }
}

// Short form for tests whose tables hold relative fields. The file name matters only where an
// error is expected to name it.
MeasuredPattern Table(const std::string& text, const std::string& file = "t.csv") {
  return ReadMeasuredPattern(text, file, TableUnit::RelativeField);
}

TEST(PatternImport, FieldsAboveOneAreRefusedUnlessNormalised) {
  // A loss below 0 dB is a field above 1.
  const MeasuredPattern loud =
      ReadMeasuredPattern("VERTICAL 3\n0 0\n45 -1\n90 3\n", "loud.msi", TableUnit::RelativeField);
  const MeasuredPattern quiet = Table("0,0.4\n90,0.2\n", "quiet.csv");
  // Each pass puts the loud pattern in the other place, first as horizontal and then as vertical.
  // The error must name loud.msi both times, and not simply the first argument.
  for (const auto* pair : {&loud, &quiet}) {
    try {
      // The fault is found in either polarisation.
      ConvertPatterns(pair == &loud ? loud : quiet, pair == &loud ? quiet : loud, false);
      ADD_FAILURE();
    } catch (const ImportError& e) {
      EXPECT_EQ(e.file(), "loud.msi");
      EXPECT_EQ(e.line(), 3u);
      EXPECT_THAT(e.reason(),
                  HasSubstr("relative field 1.12202 (a loss of -1 dB) at 45 degrees is above 1"));
    }
  }
  // Exactly 1 is fine.
  EXPECT_NO_THROW(ConvertPatterns(quiet, Table("0,1\n90,1\n"), false));

  // Normalising divides both by the one largest field, so their ratio stays.
  double scale = 0;
  const PatternTable t = ConvertPatterns(loud, quiet, true, &scale);
  // The largest field over both patterns is the loud one at 45 degrees, 10^(1/20) or about 1.122,
  // so every value is multiplied by about 0.891.
  const double largest = std::pow(10.0, 1.0 / 20);
  EXPECT_DOUBLE_EQ(scale, 1 / largest);
  EXPECT_DOUBLE_EQ(t.Horizontal[9], 1.0);
  EXPECT_DOUBLE_EQ(t.Horizontal[0], 1 / largest);
  // The quiet pattern is divided by the loud one's maximum and not by its own, so 0.4 becomes
  // about 0.356 and does not rise to 1.
  EXPECT_DOUBLE_EQ(t.Vertical[0], 0.4 / largest);
  EXPECT_DOUBLE_EQ(t.Vertical[18], 0.2 / largest);

  // Without normalising the values stay as measured, and one pattern feeds both tables.
  const PatternTable same = ConvertPatterns(quiet, quiet, false, &scale);
  // The scale is written in this case too. It still held about 0.891 from the call before, so a
  // call that left it alone would be noticed.
  EXPECT_EQ(scale, 1);
  EXPECT_DOUBLE_EQ(same.Horizontal[0], 0.4);
  EXPECT_EQ(same.Horizontal, same.Vertical);

  // A loss table with one spot above its reference is read, and refused only unnormalised.
  const MeasuredPattern dip = ReadMeasuredPattern("0,-0.5\n90,3\n", "dip.csv", TableUnit::LossDb);
  EXPECT_THROW(ConvertPatterns(dip, dip, false), ImportError);
  // A loss of -0.5 dB is a field of about 1.059. It is the largest one in the table, so dividing
  // by it gives exactly 1 at the horizon.
  EXPECT_DOUBLE_EQ(ConvertPatterns(dip, dip, true).Vertical[0], 1);

  // With a largest field of 0 there is nothing to divide by, so normalising has to refuse the
  // pattern instead of filling the tables with values that are not numbers.
  const MeasuredPattern silent = Table("0,0\n90,0\n", "silent.csv");
  EXPECT_THROW(ConvertPatterns(silent, silent, true), ImportError);
}

TEST(PatternImport, DefaultTypeNameIsTheFirstMsiNameElseTheFileName) {
  MeasuredPattern named;
  // The byte C9 is a capital E with an acute accent in Windows-1252 and becomes the two bytes C3
  // 89 in UTF-8. The blanks at both ends are to be trimmed.
  named.name = " \xC9tude 4 ";  // Windows-1252, as read from the file
  MeasuredPattern blank;
  // A name made only of blanks counts as no name, so the search goes on to the next candidate.
  blank.name = " \t";
  MeasuredPattern other;
  other.name = "Other";
  // The horizontal pattern's name comes first, then the vertical one's, then the file name. A null
  // pointer is passed over like a blank name. Only the last extension is removed, so "beam.v2.msi"
  // gives "beam.v2", and the leading dot of ".tilt" starts no extension.
  const struct {
    const MeasuredPattern* horizontal;
    const MeasuredPattern* vertical;
    std::string path;
    std::string name;
  } cases[] = {
      {&named, &other, "h.msi", "\xC3\x89tude 4"},
      {&blank, &other, "h.msi", "Other"},
      {&blank, &blank, "/data/beam.v2.msi", "beam.v2"},
      {nullptr, nullptr, "tilt.csv", "tilt"},
      {nullptr, &named, "tilt.csv", "\xC3\x89tude 4"},
      {nullptr, nullptr, "dir/.tilt", ".tilt"},
      {nullptr, nullptr, "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DefaultTypeName(c.horizontal, c.vertical, c.path), c.name) << c.path;
  }
}

// --- appending ---

const std::string kTwoTypes =
    "; two types\r\n[A]\r\nHorizontal Data = 1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1\r\n"
    "Vertical Data = 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n\r\n[B]\r\n"
    "vertical data = .5,.5,.5,.5,.5,.5,.5,.5,.5,.5,.5,.5,.5,.5,.5,.5,.5,.5,.5\r\n"
    "horizontal data = .2,.2,.2,.2,.2,.2,.2,.2,.2,.2,.2,.2,.2,.2,.2,.2,.2,.2,.2\r\n";

// The two tables differ, so a mix-up of horizontal and vertical on writing or reading cannot go
// unnoticed.
PatternTable TiltTable() {
  PatternTable t;
  t.Horizontal = kTilt10;
  t.Vertical = kCoarse;
  t.Vertical[13] = 1.0 / 12;  // 0.08333...: written and read back as 0.0833
  return t;
}

PatternTable Read(std::string_view bytes, const std::string& name) {
  PatternTable t;
  // An expectation and not an assertion, because an assertion that ends the function cannot be
  // used where a value is returned. After a failure the caller goes on with the table as it
  // stands.
  EXPECT_TRUE(LoadPatternFromBytes(bytes, name, t)) << name;
  return t;
}

TEST(PatternAppend, NewTypeComesLastAndReadsBackWhileTheOthersStay) {
  // The old contents cover a file that ends with a line end, one whose last line lacks it, an
  // empty one and the data file from the source tree.
  const std::string existing[] = {kTwoTypes, kTwoTypes.substr(0, kTwoTypes.size() - 2),
                                  std::string(),
                                  Slurp(std::string(TOLVANE_SOURCE_DIR) + "/data/tolvane.ANT")};
  for (const auto& old : existing) {
    const std::string bytes = AppendedPatternFile(old, "x.ANT", "Tilted beam", TiltTable());
    // The old bytes must be an exact prefix of the result: appending may add to the end but may
    // not tidy up what is there.
    ASSERT_EQ(bytes.substr(0, old.size()), old);
    const auto oldTypes = ParseAntennaTypes(old);
    auto newTypes = ParseAntennaTypes(bytes);
    // An assertion, since back() and pop_back() below need a list that is not empty.
    ASSERT_EQ(newTypes.size(), oldTypes.size() + 1);
    EXPECT_EQ(newTypes.back(), "Tilted beam");
    newTypes.pop_back();
    EXPECT_EQ(newTypes, oldTypes);
    // Comparing the names is not enough. A section that lacks a data line takes it from the
    // section after it, so a new last section could change what an old type reads.
    for (const auto& type : oldTypes) {
      const PatternTable before = Read(old, type), after = Read(bytes, type);
      EXPECT_EQ(before.Horizontal, after.Horizontal) << type;
      EXPECT_EQ(before.Vertical, after.Vertical) << type;
    }
    const PatternTable back = Read(bytes, "Tilted beam");
    ExpectTable(back.Horizontal, kTilt10, "horizontal");
    ExpectTable(back.Vertical, kCoarse, "vertical");
    // Compared exactly, because the tolerance of ExpectTable would accept the unrounded 1/12 as
    // well. This shows that the value really went through four decimals.
    EXPECT_EQ(back.Vertical[13], 0.0833);
    // WrittenTable has to predict exactly what a reader gets back from the file, so equality is
    // asked for here without a tolerance.
    EXPECT_EQ(back.Horizontal, WrittenTable(TiltTable()).Horizontal);
  }
  // A last line without its end gets one, so the header starts a line of its own.
  const std::string cut = kTwoTypes.substr(0, kTwoTypes.size() - 2);
  // The first CR LF ends the cut line, and the second is the blank line with which each appended
  // section begins.
  EXPECT_EQ(AppendedPatternFile(cut, "x.ANT", "N", TiltTable()).substr(cut.size(), 4), "\r\n\r\n");
}

TEST(PatternAppend, SectionTextIsFourDecimalsWithCrLf) {
  PatternTable t;
  t.Vertical.fill(1);
  // The fifth decimal rounds the value up to 0.1235, so cutting off the digits instead would be
  // noticed.
  t.Horizontal[1] = 0.123456;
  const std::string text = PatternTypeText("Name", t);
  EXPECT_EQ(text.substr(0, 2), "\r\n");
  EXPECT_THAT(text, HasSubstr("\r\n[Name]\r\nHorizontal Data = 0.0000, 0.1235, 0.0000,"));
  EXPECT_THAT(text, HasSubstr("\r\nVertical Data = 1.0000, 1.0000,"));
  EXPECT_EQ(text.substr(text.size() - 10), ", 1.0000\r\n");
  // The line has 18 characters of label, 19 values of 6 characters, 18 separators of 2 and the CR
  // before the line feed: 18 + 114 + 36 + 1 = 169.
  EXPECT_EQ(text.find('\n', text.find("Horizontal")) - text.find("Horizontal"),
            std::string("Horizontal Data = ").size() + 19 * 6 + 18 * 2 + 1);
}

struct Refusal {
  std::string existing;
  std::string name;
  const char* reason;
};

TEST(PatternAppend, RefusesWhatWouldBreakTheFileOrTheNewType) {
  // The name is checked, and so is the existing file: "[A" has no closing bracket, so its types
  // cannot be listed and compared before and after. The type number in the message counts from 1,
  // so B is type 2.
  const Refusal cases[] = {
      {kTwoTypes, "B", "already has a type named \"B\" (type 2)"},
      {kTwoTypes, "a]b", "cannot contain \"]\""},
      {kTwoTypes, "  ", "the type name is empty"},
      {kTwoTypes, "tab\there", "control character"},
      {"[A\r\n", "N", "does not load as it is"},
      // B lacks its Vertical line: it would take the new type's.
      {"[A]\r\nHorizontal Data = 1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1\r\n"
       "Vertical Data = 1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1\r\n"
       "[B]\r\nHorizontal Data = 1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1\r\n",
       "N", "would change what the existing type \"B\" reads"},
      // "[N]" in a comment starts the new type's section early.
      {"; see [N] below\r\n" + kTwoTypes, "N", "already holds \"[N]\""},
  };
  for (const auto& c : cases) {
    try {
      // Works on text in memory, so "x.ANT" need not exist. It is only the name that the error
      // carries.
      AppendedPatternFile(c.existing, "x.ANT", c.name, TiltTable());
      ADD_FAILURE() << c.name;
    } catch (const ImportError& e) {
      EXPECT_EQ(e.file(), "x.ANT");
      EXPECT_THAT(e.reason(), HasSubstr(c.reason)) << c.name;
    }
  }
}

TEST(PatternAppend, WritesTheFileOnlyWhenNotADryRun) {
  test_support::TempDir dir;
  const std::string path = dir.File("t.ANT");
  test_support::Put(path, kTwoTypes);

  // The dry run goes first, while the file is still as it was put there. Its result must already
  // hold the text and the position that a real run would give.
  AppendResult r = AppendPatternType(path, "New", TiltTable(), /*dryRun=*/true);
  EXPECT_EQ(Slurp(path), kTwoTypes);
  // The position counts from 0: A is 0, B is 1 and the new type is 2.
  EXPECT_EQ(r.position, 2);
  // The old text ends with a line end, so nothing is added before the section's own text.
  EXPECT_EQ(r.appended, PatternTypeText("New", TiltTable()));

  r = AppendPatternType(path, "New", TiltTable(), false);
  // The returned text is exactly what was added, so a caller can show it as the change made to the
  // file.
  EXPECT_EQ(Slurp(path), kTwoTypes + r.appended);
  EXPECT_EQ(LoadAntennaTypes(path), (std::vector<std::string>{"A", "B", "New"}));
  PatternTable back;
  ASSERT_TRUE(LoadPatternForType(path, "New", back));
  ExpectTable(back.Horizontal, kTilt10, "horizontal");

  // Once more under the same name is refused and changes nothing.
  const std::string after = Slurp(path);
  // The second call meets the type that the first one wrote, so the check for duplicates has to
  // look at the file's present contents.
  EXPECT_THROW(AppendPatternType(path, "New", TiltTable(), false), ImportError);
  EXPECT_EQ(Slurp(path), after);

  // A missing target is never created.
  EXPECT_THROW(AppendPatternType(dir.File("none.ANT"), "N", TiltTable(), false), ImportError);
  // Listing the whole directory shows that no "none.ANT" was made, and also that the earlier
  // writes left no helper file behind.
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"t.ANT"}));
}

}  // namespace
}  // namespace tolvane
