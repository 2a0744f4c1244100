// The station list's reader: fields, strict numbers, the header and each column's rule.
#include "files/station_list_reader.hpp"

#include <gtest/gtest.h>

#include "calc/station_screen.hpp"
#include "common/failure.hpp"

namespace tolvane {
namespace {

// Blanks around a field are dropped, those inside quotes are kept, and a doubled quote inside
// quotes stands for one. Each separator opens another field, so "a,," has three, and an empty line
// still has one empty field.
TEST(StationList, SplitsQuotedAndPlainFields) {
  const struct {
    const char* line;
    std::vector<std::string> fields;
  } cases[] = {
      {"a,b,c", {"a", "b", "c"}},
      {" a , b ,c ", {"a", "b", "c"}},
      {"a,,", {"a", "", ""}},
      {"", {""}},
      {"\"Radio, North\",2", {"Radio, North", "2"}},
      {"\"say \"\"hi\"\"\" , x", {"say \"hi\"", "x"}},
      {"\"\"", {""}},
      {"\" kept \"", {" kept "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> fields;
    std::string error;
    ASSERT_TRUE(SplitCsvFields(c.line, fields, error)) << error;
    EXPECT_EQ(fields, c.fields);
  }
  std::vector<std::string> fields;
  std::string error;
  EXPECT_FALSE(SplitCsvFields("a,\"open", fields, error));
  // Columns count from 1: the open quote is the third character of its line, and in the next case
  // the stray b is the fourth.
  EXPECT_EQ(error, "the quote at column 3 is not closed");
  EXPECT_FALSE(SplitCsvFields("\"a\"b,c", fields, error));
  EXPECT_EQ(error, "text after the closing quote at column 4");
}

// A row gives a type by name or by its position from 1, while Station holds the index from 0:
// "Loop" is position 3 and index 2. The comma in the second name means a row has to quote it.
const std::vector<std::string> kTypes = {"Isotropic", "Dipole, broadside", "Loop"};
// The last two columns may be left out of a header, but once they are named here a row needs all
// eleven fields, if only as empty ones.
constexpr const char* kHeader =
    "id,name,frequency_mhz,horizontal_erp_w,vertical_erp_w,height_m,antenna_type,elements,"
    "spacing_wavelengths,distance_m,points";

TEST(StationList, HeaderColumnsInAnyOrderAndOptionalOnesLeftOut) {
  StationListReader reader(kTypes);
  std::string error;
  // A spreadsheet's byte order mark, capitals, another order, no distance or points.
  ASSERT_TRUE(reader.ReadHeader(
      "\xEF\xBB\xBFName,ID,antenna_type,height_m,frequency_mhz,vertical_erp_w,horizontal_erp_w,"
      "spacing_wavelengths,elements",
      error))
      << error;
  Station s;
  // The fields follow the header just read. It has the vertical ERP before the horizontal one, so
  // a reader going by a fixed order would mix up 200 and 1000.
  ASSERT_TRUE(reader.ReadRow("Radio,A1,Loop,30,98,200,1000,0.9,4", 5, s, error)) << error;
  EXPECT_EQ(s.id, "A1");
  EXPECT_EQ(s.name, "Radio");
  EXPECT_EQ(s.antennaType, 2);
  EXPECT_EQ(s.height, 30);
  EXPECT_EQ(s.verticalErp, 200);
  EXPECT_EQ(s.horizontalErp, 1000);
  EXPECT_EQ(s.elements, 4);
  EXPECT_EQ(s.spacing, 0.9);
  EXPECT_EQ(s.distance, 300);  // 10 x the height
  EXPECT_EQ(s.points, 1000);
  EXPECT_EQ(s.line, 5u);

  // An unknown name is reported ahead of missing columns: the header with "freq" lacks several
  // others too. A list that starts with a data row is therefore refused at its first field, here
  // "ST1".
  const struct {
    const char* header;
    const char* error;
  } bad[] = {
      {"id,name,frequency_mhz,horizontal_erp_w,vertical_erp_w,height_m,antenna_type,elements",
       "the header has no column spacing_wavelengths; the columns are "},
      {"id,name,freq,horizontal_erp_w", "the header has no column \"freq\"; the columns are "},
      {"id,id", "the header names \"id\" twice"},
      {"ST1,Radio,98,1000,0,30,1,1,1", "the header has no column \"ST1\""},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.header);
    EXPECT_FALSE(reader.ReadHeader(c.header, error));
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
  }
}

TEST(StationList, RowsAreReadStrictly) {
  StationListReader reader(kTypes);
  std::string error;
  ASSERT_TRUE(reader.ReadHeader(kHeader, error));
  // Each refused row names its column and value; a row is never read as zeros.
  const struct {
    // An empty spacing is refused for 2 elements, though a single element may leave it out. Text
    // that is not a number is refused even for a single element, where the spacing has no effect.
    const char* row;
    // Null marks a row that has to be read. The other messages are compared whole, so a change of
    // wording in the reader has to be made here too.
    const char* error;
  } cases[] = {
      {"A,R,98,1000,0,30,1,2,1,,", nullptr},
      {",R,98,1000,0,30,1,2,1,,", "id is empty"},
      {"A,R,98,1000,0,30,1,2,1", "the row has 9 fields where the header has 11"},
      {"A,R,,1000,0,30,1,2,1,,", "frequency_mhz is empty"},
      {"A,R,98 MHz,1000,0,30,1,2,1,,", "frequency_mhz \"98 MHz\" is not a number"},
      {"A,R,0.2,1000,0,30,1,2,1,,", "frequency_mhz \"0.2\" is outside 0.3 to 300000 MHz"},
      {"A,R,98,1 kW,0,30,1,2,1,,", "horizontal_erp_w \"1 kW\" is not a number"},
      {"A,R,98,-1,0,30,1,2,1,,", "horizontal_erp_w \"-1\" is below 0 W"},
      {"A,R,98,1000,-0.5,30,1,2,1,,", "vertical_erp_w \"-0.5\" is below 0 W"},
      {"A,R,98,1000,0,2,1,2,1,,", "height_m \"2\" is not above 2 m, the height of the field point"},
      {"A,R,98,1000,0,30,,2,1,,", "antenna_type is empty"},
      {"A,R,98,1000,0,30,Dipole,2,1,,",
       "antenna_type \"Dipole\" is not a type of the pattern file"},
      {"A,R,98,1000,0,30,4,2,1,,",
       "antenna_type \"4\" is not a position in the pattern file, which has 3 types"},
      {"A,R,98,1000,0,30,0,2,1,,",
       "antenna_type \"0\" is not a position in the pattern file, which has 3 types"},
      {"A,R,98,1000,0,30,1,2.5,1,,", "elements \"2.5\" is not a whole number of 1 or more"},
      {"A,R,98,1000,0,30,1,0,1,,", "elements \"0\" is not a whole number of 1 or more"},
      // A terminal's escape sequence is shown, not passed on to the terminal.
      {"A,R,98,1000,0,30,1,\x1b[2J,1,,", "elements \"\\x1b[2J\" is not a number"},
      {"A,R,98,1000,0,30,1,2,0,,", "spacing_wavelengths \"0\" is not above 0 wavelengths"},
      {"A,R,98,1000,0,30,1,2,,,", "spacing_wavelengths is empty"},
      {"A,R,98,1000,0,30,1,1,x,,", "spacing_wavelengths \"x\" is not a number"},
      {"A,R,98,1000,0,30,1,2,1,-5,", "distance_m \"-5\" is below 0 m"},
      {"A,R,98,1000,0,30,1,2,1,,0", "points \"0\" is not a whole number from 1 to 32767"},
      {"A,R,98,1000,0,30,1,2,1,,32768", "points \"32768\" is not a whole number from 1 to 32767"},
      {"A,R,98,1000,0,30,1,2,1,,10.5", "points \"10.5\" is not a whole number from 1 to 32767"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    Station s;
    const bool read = reader.ReadRow(c.row, 9, s, error);
    if (!c.error) {
      EXPECT_TRUE(read) << error;
    } else {
      EXPECT_FALSE(read);
      EXPECT_EQ(error, c.error);
    }
  }
}

// A name takes a kilobyte, any other field a quarter of one; a longer field refuses its row
// before anything is made of it, and its message shows only its start.
TEST(StationList, FieldsAreBounded) {
  StationListReader reader(kTypes);
  std::string error;
  ASSERT_TRUE(reader.ReadHeader(kHeader, error));
  // Builds the eleven fields of kHeader. The name is quoted, so quotes in it have to come doubled,
  // and the one element lets the spacing stay empty.
  const auto row = [](const std::string& id, const std::string& name, const std::string& height,
                      const std::string& type) {
    return id + ",\"" + name + "\",98,1000,0," + height + "," + type + ",1,,,";
  };
  const std::string a40(40, 'A');
  const struct {
    // The limits are inclusive: 254 zeros and "30" are 256 bytes and pass as a height, and one
    // more zero is refused. A type of 1000 ones is within its 1024 bytes, so it fails as a
    // position and not for its length.
    std::string row;
    // A message shows up to 40 bytes of the value, then "...". In the last case 39 x and a
    // two-byte character make 41 bytes; a cut at 40 would split the character, so only the 39 x
    // are shown.
    const char* error;
  } cases[] = {
      {row("A", std::string(1024, 'A'), "30", "1"), nullptr},
      {row("A", std::string(1025, 'A'), "30", "1"),
       "name \"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA...\" is longer than 1024 bytes"},
      // Doubled quotes count once: the field is what the row holds.
      {row("A", std::string(1024, '"') + std::string(1024, '"'), "30", "1"), nullptr},
      {row(std::string(256, 'I'), "R", "30", "1"), nullptr},
      {row(std::string(257, 'I'), "R", "30", "1"),
       "id \"IIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIII...\" is longer than 256 bytes"},
      {row("A", "R", std::string(254, '0') + "30", "1"), nullptr},
      {row("A", "R", std::string(255, '0') + "30", "1"),
       "height_m \"0000000000000000000000000000000000000000...\" is longer than 256 bytes"},
      // A type is named as a station is: up to a kilobyte.
      {row("A", "R", "30", std::string(1000, '1')),
       "antenna_type \"1111111111111111111111111111111111111111...\" is not a position in the "
       "pattern file, which has 3 types"},
      {row("A", "R", "30", std::string(1025, 'L')),
       "antenna_type \"LLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL...\" is longer than 1024 bytes"},
      // A value cut short for its message is cut where a character starts.
      {row("A", "R", "30", std::string(39, 'x') + "\xC3\xA4"),
       "antenna_type \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\" is not a type of the "
       "pattern file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row.substr(0, 60));
    Station s;
    const bool read = reader.ReadRow(c.row, 9, s, error);
    if (!c.error) {
      EXPECT_TRUE(read) << error;
    } else {
      EXPECT_FALSE(read);
      EXPECT_EQ(error, c.error);
    }
  }
}

TEST(StationList, TypesByNameOrPositionAndTheDefaults) {
  StationListReader reader(kTypes);
  std::string error;
  ASSERT_TRUE(reader.ReadHeader(kHeader, error));
  Station s;
  // A distance of 0 is a value of its own and is kept; only an empty one becomes ten times the
  // height. The 32767 points here and the 1 in the next row are the two ends of the allowed range.
  ASSERT_TRUE(reader.ReadRow("A,R,98,1000,0,30,\"Dipole, broadside\",1,,0,32767", 3, s, error))
      << error;
  EXPECT_EQ(s.antennaType, 1);
  EXPECT_EQ(s.spacing, 1);  // a single element's spacing, as the window sets it
  EXPECT_EQ(s.distance, 0);
  EXPECT_EQ(s.points, 32767);
  // Reads into the same Station, so each value checked below has to replace the first row's. The
  // spacing of 0.25 is accepted but set to 1, as there is one element.
  ASSERT_TRUE(reader.ReadRow("A,R,98,1000,0,30,3,1,0.25,1e3,1", 3, s, error)) << error;
  EXPECT_EQ(s.antennaType, 2);
  EXPECT_EQ(s.spacing, 1);
  EXPECT_EQ(s.distance, 1000);
  EXPECT_EQ(s.points, 1);
}

TEST(StationList, TextThatIsNotUtf8IsWindows1252) {
  StationListReader reader({"Typ \xC3\xA4"});  // the pattern file's name, as UTF-8
  std::string error;
  ASSERT_TRUE(reader.ReadHeader(kHeader, error));
  Station s;
  // The byte FC is U+00FC, which is C3 BC in UTF-8. The row is converted before its type is looked
  // up; otherwise the E4 here would not match the C3 A4 in the type's name.
  ASSERT_TRUE(reader.ReadRow("M\xFCnchen,Radio \xB5,98,1,0,30,Typ \xE4,1,,,", 3, s, error))
      << error;
  EXPECT_EQ(s.id, "M\xC3\xBCnchen");
  EXPECT_EQ(s.name, "Radio \xC2\xB5");
  EXPECT_EQ(s.antennaType, 0);
  EXPECT_EQ(AsUtf8("Gr\xC3\xBC\xC3\x9F"), "Gr\xC3\xBC\xC3\x9F");  // valid UTF-8 stays
  // Each byte is then converted by itself: C0 is U+00C0, or C3 80 in UTF-8, and AF is U+00AF, or
  // C2 AF.
  EXPECT_EQ(AsUtf8("\xC0\xAF"), "\xC3\x80\xC2\xAF");              // an overlong form is not UTF-8
}

TEST(StationList, CommentsAndBlankLines) {
  for (const char* line : {"", "   ", "# note", "  # indented"}) {
    EXPECT_TRUE(IsStationListComment(line)) << line;
  }
  // A # makes a comment only as the first character after any blanks; here it is part of the id.
  EXPECT_FALSE(IsStationListComment("A#1,R"));
}

TEST(StationList, InputsAreTheWindowsNumbers) {
  Station s;
  s.horizontalErp = 1000;
  s.verticalErp = 250;
  s.height = 30;
  s.distance = 300;
  s.elements = 4;
  s.spacing = 0.9;
  s.points = 700;
  const SweepInputs in = s.Inputs();
  // Takes the same values as text: distance, horizontal and vertical ERP, height, elements,
  // spacing, then the points. The results have to be equal to the last bit, so a station gives the
  // window's curve.
  const SweepInputs window = ReadSweepInputs("300", "1000", "250", "30", "4", "0.9", 700);
  EXPECT_EQ(in.H, window.H);
  EXPECT_EQ(in.Eh, window.Eh);
  EXPECT_EQ(in.Ev, window.Ev);
  EXPECT_EQ(in.D, window.D);
  EXPECT_EQ(in.S, window.S);
  EXPECT_EQ(in.M, window.M);
  EXPECT_EQ(in.N, window.N);
  // Finite in itself, but 1.64 times it is past the largest double, about 1.8e308. Inputs has to
  // throw then, not hand an infinity to the sweep.
  s.horizontalErp = 1.5e308;
  EXPECT_THROW(s.Inputs(), Failure);
}

// With limits, the clear distance is where the curve last comes down through the general-public
// limit: an isotropic element 10 m up, 2 x 2000 W, is above 200 uW/cm^2 out to about 24.58 m.
TEST(StationScreen, ClearDistanceAndVerdicts) {
  // With 1 at every angle only the distance counts. The element is 8 m above the field point at 2
  // m, so the density falls as 64 / (64 + x * x): 2088.11 * 64 / (64 + 604.2) is 200 at x = 24.58.
  PatternTable iso;
  iso.Horizontal.fill(1.0);
  iso.Vertical.fill(1.0);
  Station s;
  s.frequencyMHz = 98;
  s.horizontalErp = 2000;
  s.verticalErp = 2000;
  s.height = 10;
  s.distance = 100;
  s.points = 1000;
  StationScreen us(LimitStandard::Us, {});
  StationResult r = us.Screen(s.Inputs(), s.frequencyMHz, iso);
  EXPECT_NEAR(r.maxPowerDensity, 2088.1128533656, 1e-6);
  EXPECT_EQ(r.maxDistance, 0.0);
  ASSERT_TRUE(r.clearBeyond);
  // The samples are 0.1 m apart and the tolerance is 0.001 m, so the crossing has to be worked out
  // between two samples.
  EXPECT_NEAR(*r.clearBeyond, 24.5805, 1e-3);
  EXPECT_FALSE(r.aboveAtEnd);
  EXPECT_STREQ(VerdictWord(r.generalPublic), "exceeds");
  // 2088.11 is 208.8 % of 1000 uW/cm^2, the occupational limit, which is five times the
  // general-public one.
  EXPECT_NEAR(*r.occupational.percent, 208.81128533656, 1e-6);

  s.distance = 15;  // still above the limit at the last sample
  r = us.Screen(s.Inputs(), s.frequencyMHz, iso);
  // At 15 m the density is still 2088.11 * 64 / 289, about 462. The clear distance is also empty
  // where no limit applies, and aboveAtEnd tells the two apart.
  EXPECT_FALSE(r.clearBeyond);
  EXPECT_TRUE(r.aboveAtEnd);

  s.horizontalErp = s.verticalErp = 100;  // 104 uW/cm^2 at most: within everywhere
  r = us.Screen(s.Inputs(), s.frequencyMHz, iso);
  // Zero means clear from the first sample on, which is not the same as an empty value.
  EXPECT_EQ(r.clearBeyond, 0.0);
  EXPECT_STREQ(VerdictWord(r.generalPublic), "within");

  s.frequencyMHz = 10;  // no ICNIRP 2020 limit defined down there
  StationScreen icnirp(LimitStandard::Icnirp2020, {});
  // The frequency stays at 10 MHz for the two screens after this one as well.
  r = icnirp.Screen(s.Inputs(), s.frequencyMHz, iso);
  EXPECT_FALSE(r.clearBeyond);
  EXPECT_FALSE(r.aboveAtEnd);
  EXPECT_STREQ(VerdictWord(r.generalPublic), "not defined");

  StationScreen none(LimitStandard::None, {});
  r = none.Screen(s.Inputs(), s.frequencyMHz, iso);
  EXPECT_FALSE(r.generalPublic.percent);
  EXPECT_FALSE(r.clearBeyond);

  StationScreen custom(LimitStandard::Custom, LimitPair{50.0, 100.0});
  r = custom.Screen(s.Inputs(), s.frequencyMHz, iso);
  // The pair's first limit is the general public's: 104.4 of 50 is about 209 %. The second, 100,
  // is the occupational one and is exceeded by little.
  EXPECT_NEAR(*r.generalPublic.percent, 100 * r.maxPowerDensity / 50, 1e-9);
  EXPECT_TRUE(r.occupational.exceeded);
}

}  // namespace
}  // namespace tolvane
