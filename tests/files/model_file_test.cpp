/*
 * Checks how a model is written as nine labelled lines and how such lines are read back. The
 * reader reports what it finds as calls on a sink, so the reading tests pass a RecordingSink to
 * RefusedFile or RefusedBytes and compare the ordered list of calls, then the returned failure
 * with its step and kind. Bad input stops the reading at that point, and the calls made before it
 * remain. Input comes from hand-edited fixtures, from text built by WithLine9, or from files
 * written into a temporary folder.
 */
#include "files/model_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "common/text_lines.hpp"
#include "tests/support/file_refusals.hpp"
#include "tests/support/recording_sink.hpp"
#include "tests/support/test_files.hpp"

namespace tolvane {
namespace {

namespace fs = std::filesystem;

using test_support::Calls;
using test_support::RecordingSink;
using test_support::Slurp;
using test_support::TempDir;

// TOLVANE_FIXTURES has to be defined when this file is compiled. Pass a bare file name, since the
// model folder is added here.
std::string Fixture(const std::string& name) {
  return std::string(TOLVANE_FIXTURES) + "/model/" + name;
}

TEST(ModelFileText, WritesTheNineLabelledLines) {
  ModelValues m;
  m.distance = "150.50";
  m.horizontalErp = "1000";
  m.verticalErp = "";
  // Values are text and are written as they stand: the unit stays in "12 m", and the empty
  // vertical ERP leaves nothing after "= ".
  m.antennaHeight = "12 m";
  // The selection counts from 0 but the file counts from 1, so 2 is written as 3. No selection is
  // written as 0.
  m.antennaType = 2;
  m.antennaName = "Ring \xE9l\xE9ment";  // Windows-1252 bytes pass through
  m.numberOfElements = "4";
  m.elementSpacing = "0.9";
  m.yAxisLinear = false;
  m.onePerMeter = true;
  m.numberOfSamplePoints = 10000;
  EXPECT_EQ(ModelFileText(m),
            "Distance (meters)  = 150.50\r\n"
            "Horizontal ERP (W) = 1000\r\n"
            "Vertical ERP (W)   = \r\n"
            "Antenna Height (m) = 12 m\r\n"
            "Antenna Type       = 3     'Ring \xE9l\xE9ment\r\n"
            "Number of Elements = 4\r\n"
            "Element Spacing    = 0.9\r\n"
            "Y-axis (Linear)    = 0\r\n"
            "X-axis Setup       = -1, 10000\r\n");

  ModelValues none;  // nothing selected, initial flags
  none.antennaName = "ignored";
  const auto lines = SplitLines(ModelFileText(none));
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[4], "Antenna Type       = 0     '");
  // True is written as -1 and false as 0, so an untouched model is linear, not one per metre, with
  // 500 points.
  EXPECT_EQ(lines[7], "Y-axis (Linear)    = -1");
  EXPECT_EQ(lines[8], "X-axis Setup       = 0, 500");
}

// Values come back as numbers, not as the text that was written: "1.50" returns as 1.5 and "30.0"
// as 30. The type returns as the same zero-based 1, although the file holds 2.
TEST(ModelFile, RoundTripKeepsValuesTypeAndCount) {
  TempDir dir;
  const std::string path = dir.File("model.TOL");
  ModelValues m;
  m.distance = "1.50";
  m.horizontalErp = "2500";
  m.verticalErp = "0.25";
  m.antennaHeight = "30.0";
  m.antennaType = 1;
  m.antennaName = "Type B";
  m.numberOfElements = "6";
  m.elementSpacing = "1";
  m.yAxisLinear = false;
  m.onePerMeter = true;
  m.numberOfSamplePoints = 1234;
  WriteModelFile(path, m);

  RecordingSink sink;
  EXPECT_FALSE(RefusedFile(path, sink).has_value());
  EXPECT_EQ(sink.calls, (Calls{"Dist 1.5", "HERP 2500", "VERP 0.25", "AntHT 30", "Type 1", "Ele 6",
                               "Spc 1", "Log", "OnePerMeter", "N 1234"}));

  // Writing again replaces the whole file, also when the new one is shorter.
  m.distance = "2";
  // With the name gone and "1.50" cut to "2" the new text is shorter, so bytes left over from the
  // first write would show in the comparison. The type stays selected.
  m.antennaName.clear();
  WriteModelFile(path, m);
  EXPECT_EQ(Slurp(path), ModelFileText(m));
}

// One fixture and what reading it must give. The step decides whether a failure is expected; when
// it is null, the failure kind is not looked at.
struct LayoutCase {
  const char* fixture;
  Calls calls;
  const char* step;  // nullptr: read completely
  FailureKind failure;
};

class ModelLayout : public ::testing::TestWithParam<LayoutCase> {};

// The calls are compared for failing files as well, because lines applied before the bad one are
// not taken back.
TEST_P(ModelLayout, AppliesWhatTheLinesSay) {
  const LayoutCase& c = GetParam();
  RecordingSink sink;
  const auto error = RefusedFile(Fixture(c.fixture), sink);
  EXPECT_EQ(sink.calls, c.calls);
  if (c.step == nullptr) {
    // The message reads the error only when the check fails, which is exactly when there is one,
    // so the empty optional is not dereferenced.
    EXPECT_FALSE(error.has_value()) << error->step() << " " << error->what();
  } else {
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->step(), c.step);
    EXPECT_EQ(error->kind(), c.failure);
  }
}

// Stands for "no failure" in the case tables. The tables further down choose their branch by
// comparing with it, so a case there cannot expect a real ArgumentOutOfRange.
const FailureKind kNone = FailureKind::ArgumentOutOfRange;

INSTANTIATE_TEST_SUITE_P(
    HandEdited, ModelLayout,
    ::testing::Values(
        // The column comes from line 1: the third line's value is cut off and reads 0.
        LayoutCase{
            "equals_in_other_column.tol",
            {"Dist 150", "HERP 1000", "VERP 0", "AntHT 12", "Type 1", "Ele 4", "Spc 0.9", "N 800"},
            nullptr,
            kNone},
        // Without "=" every line is read from its start: words read 0, no type, log axis; the
        // flag before the comma reads 0 but the count after it is still used.
        LayoutCase{
            "no_equals_in_first_line.tol",
            {"Dist 0", "HERP 0", "VERP 0", "AntHT 0", "Type -1", "Ele 0", "Spc 0", "Log", "N 700"},
            nullptr,
            kNone},
        LayoutCase{"type_comment_names_other_type.tol",
                   {"Dist 150", "HERP 1000", "VERP 500", "AntHT 12", "Type 2", "Ele 4", "Spc 0.9",
                    "Log", "N 1200"},
                   nullptr,
                   kNone},
        LayoutCase{"type_past_end_of_list.tol",
                   {"Dist 150", "HERP 1000", "VERP 500", "AntHT 12"},
                   "AntType",
                   FailureKind::ValueRefused},
        LayoutCase{
            "no_comma_in_line_9.tol",
            {"Dist 150", "HERP 1000", "VERP 500", "AntHT 12", "Type 0", "Ele 4", "Spc 0.9", "Log"},
            "Yaxis",
            FailureKind::MissingComma},
        LayoutCase{
            "eight_lines.tol",
            {"Dist 150", "HERP 1000", "VERP 500", "AntHT 12", "Type 0", "Ele 4", "Spc 0.9", "Log"},
            "Yaxis",
            FailureKind::ReadPastEnd},
        LayoutCase{"mixed_line_ends_no_final_end.tol",
                   {"Dist 150", "HERP 1000", "VERP 500", "AntHT 12", "Type 0", "Ele 4", "Spc 0.9",
                    "OnePerMeter", "N 250"},
                   nullptr,
                   kNone},
        // The appended curve of a Save As file is never read.
        LayoutCase{"saved_with_curve.tol",
                   {"Dist 150", "HERP 1000", "VERP 500", "AntHT 12", "Type 1", "Ele 4", "Spc 0.9",
                    "N 500"},
                   nullptr,
                   kNone},
        // Lines shorter than the value column read as 0; "'" right after the number.
        LayoutCase{"line_shorter_than_column.tol",
                   {"Dist 150", "HERP 1000", "VERP 0", "AntHT 12", "Type 1", "Ele 0", "Spc 0.9",
                    "Log", "OnePerMeter", "N 7"},
                   nullptr,
                   kNone}));

std::string WithLine9(std::string_view line9, std::string_view line5 = "1     'A") {
  std::string s =
      "Distance (meters)  = 150\r\nHorizontal ERP (W) = 1\r\nVertical ERP (W)   = 1\r\n"
      "Antenna Height (m) = 12\r\nAntenna Type       = ";
  s += line5;
  s += "\r\nNumber of Elements = 1\r\nElement Spacing    = 1\r\nY-axis (Linear)    = -1\r\n";
  s += "X-axis Setup       = ";
  s += line9;
  s += "\r\n";
  return s;
}

TEST(ModelReader, SamplePointCountAndFlag) {
  struct Case {
    const char* line9;
    Calls tail;  // calls after the element spacing
    FailureKind failure = kNone;
  };
  // The count is rounded half to even before its range is checked: 4.5 becomes 4 and falls back to
  // 500, while 10000.5 becomes 10000 and is kept. A count outside the signed 16-bit range, such as
  // 40000 or -32769, fails instead of falling back. The flag is only compared with 0 and not
  // rounded, so 0.4 counts as set and 1e9 does not overflow.
  const Case cases[] = {
      {"0, 1200", {"N 1200"}},
      {"-1, 1200", {"OnePerMeter", "N 1200"}},
      {"0, 3", {"N 500"}},
      {"0, 20000", {"N 500"}},
      {"0, 4.5", {"N 500"}},  // half to even: 4
      {"0, 5", {"N 5"}},
      {"0, 10000", {"N 10000"}},
      {"0, 10000.5", {"N 10000"}},
      {"0, 600.5", {"N 600"}},
      {"0, -7", {"N 500"}},
      {"0, abc", {"N 500"}},
      {"0.4, 700", {"OnePerMeter", "N 700"}},  // any flag but 0 is one per metre
      {"2, 700", {"OnePerMeter", "N 700"}},
      {"0, 40000", {}, FailureKind::Overflow},
      {"0, -32769", {}, FailureKind::Overflow},
      {"1e9, 700", {"OnePerMeter", "N 700"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line9);
    RecordingSink sink;
    const auto error = RefusedBytes(WithLine9(c.line9), sink);
    Calls expected{"Dist 150", "HERP 1", "VERP 1", "AntHT 12", "Type 0", "Ele 1", "Spc 1"};
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(sink.calls, expected);
    if (c.failure == kNone) {
      EXPECT_FALSE(error.has_value());
    } else {
      ASSERT_TRUE(error.has_value());
      EXPECT_EQ(error->step(), "Yaxis");
      EXPECT_EQ(error->kind(), c.failure);
    }
  }
}

TEST(ModelReader, OnlyAnAxisValueThatRoundsToMinusOneStaysLinear) {
  // -0.6 rounds to -1 and stays linear, while -1.5 rounds to the even -2 and turns logarithmic.
  // Huge values such as 40000 or -1e300 do not overflow here, unlike in the point count.
  const struct {
    const char* line8;
    bool logarithmic;
  } cases[] = {{"-1", false}, {"-0.6", false}, {"0", true},     {"-1.5", true},
               {"1", true},   {"40000", true}, {"-1e300", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line8);
    std::string file = WithLine9("0, 700");
    // 23 is the length of the searched text, label and "-1" together, so the line end after it
    // stays in place.
    file.replace(file.find("Y-axis (Linear)    = -1"), 23,
                 std::string("Y-axis (Linear)    = ") + c.line8);
    RecordingSink sink;
    EXPECT_FALSE(RefusedBytes(file, sink).has_value());
    const bool log = std::find(sink.calls.begin(), sink.calls.end(), "Log") != sink.calls.end();
    EXPECT_EQ(log, c.logarithmic);
    EXPECT_EQ(sink.calls.back(), "N 700");
  }
}

TEST(ModelReader, TypePositionRoundsAndOverflows) {
  struct Case {
    const char* line5;
    const char* call;  // nullptr: the failure
    FailureKind failure = kNone;
  };
  // The position is rounded half to even and then lowered by one: 2.5 gives 2 and type 1, while
  // 3.5 gives 4 and type 3, which is refused. 0 is valid and means no type, but -1 is refused.
  // 40000 fails as an overflow, not as a refused value.
  const Case cases[] = {
      {"0     '", "Type -1"},
      {"2.5     'x", "Type 1"},  // half to even: 2
      {"3.5", nullptr, FailureKind::ValueRefused},
      {"-1", nullptr, FailureKind::ValueRefused},
      {"40000     'x", nullptr, FailureKind::Overflow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line5);
    RecordingSink sink;
    const auto error = RefusedBytes(WithLine9("0, 500", c.line5), sink);
    if (c.call != nullptr) {
      ASSERT_FALSE(error.has_value());
      // The type is the fifth call, after distance, both ERP values and antenna height.
      EXPECT_EQ(sink.calls.at(4), c.call);
    } else {
      ASSERT_TRUE(error.has_value());
      EXPECT_EQ(error->step(), "AntType");
      EXPECT_EQ(error->kind(), c.failure);
      // Only the four calls before the type are recorded: the refused type leaves no entry and
      // nothing after it is read.
      EXPECT_EQ(sink.calls.size(), 4u);
    }
  }
}

TEST(ModelReader, StepNamesWhenTheFileEndsEarly) {
  // The step changes only after its line was read: a file ending after line k fails under the
  // step of line k.
  const std::string full = WithLine9("0, 500");
  const auto lines = SplitLines(full);
  // Indexed by the number of complete lines in the file: an empty file fails under "Open", one
  // with eight lines under "Yaxis".
  const char* steps[] = {"Open",    "Dist", "HERP",     "VERP", "AntHT",
                         "AntType", "#ele", "EleSpace", "Yaxis"};
  for (std::size_t k = 0; k < 9; ++k) {
    std::string head;
    // SplitLines removed the line ends, so they are put back to make each kept line complete.
    for (std::size_t i = 0; i < k; ++i) head += lines[i] + "\r\n";
    RecordingSink sink;
    const auto error = RefusedBytes(head, sink);
    ASSERT_TRUE(error.has_value()) << k;
    EXPECT_EQ(error->step(), steps[k]);
    EXPECT_EQ(error->kind(), FailureKind::ReadPastEnd);
  }
}

TEST(ModelReader, OpenFailuresAndMessages) {
  TempDir dir;
  RecordingSink sink;
  const std::string missing = dir.File("missing.ini");
  auto error = RefusedFile(missing, sink);
  ASSERT_TRUE(error.has_value());
  // A file that cannot be opened fails under a step that holds its path, unlike an empty file,
  // which fails under "Open". The leading space is part of the step and shows in the message.
  EXPECT_EQ(error->step(), " PreOpen " + missing);
  EXPECT_EQ(error->kind(), FailureKind::FileNotFound);
  EXPECT_EQ(LoadingErrorText(*error),
            "Loading Error:\r PreOpen " + missing + "\r53\rFile not found");

  error = RefusedFile(dir.File(""), sink);  // a directory
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->kind(), FailureKind::BadFileName);
  // Both attempts share this sink, so neither of them may have applied a value.
  EXPECT_TRUE(sink.calls.empty());
}

TEST(ModelWriter, LockedFileGivesDiskErrorAndStaysWhole) {
  TempDir dir;
  const std::string path = dir.File("tolvane.ini");
  ModelValues m;
  m.distance = "100";
  WriteModelFile(path, m);
  const std::string before = Slurp(path);

  int holder = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(holder, 0);
  // A flock lock belongs to the open file, not to the process, so it also blocks the writer's own
  // open of the same path in this test. LOCK_NB makes a lock that is already taken fail the test
  // instead of hanging it.
  ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
  m.distance = "200";
  try {
    WriteModelFile(path, m);
    // Does not leave the test as FAIL would, so the descriptor is still closed and the checks
    // below still run.
    ADD_FAILURE() << "a locked file was written";
  } catch (const Failure& f) {
    EXPECT_EQ(f.kind(), FailureKind::FileInUse);
    EXPECT_EQ(DiskErrorText(path, f),
              path +
                  " Disk Error!\r\nFile is in use by another program\r\n"
                  "The file is not being shared Correctly for this program.");
  }
  ::close(holder);
  // Catches a writer that empties the file before it finds the lock.
  EXPECT_EQ(Slurp(path), before);
  // Closing the only descriptor released the lock, so the write of "200" that was refused above
  // now goes through.
  WriteModelFile(path, m);  // free again
  EXPECT_NE(Slurp(path), before);
}

}  // namespace
}  // namespace tolvane
