// Every file the program reads comes from outside. Each case here gets the behaviour it
// must have: the reader's own failure or a sensible reading, never a crash or a hang, and
// nothing changed beyond what the file says.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "calc/sweep.hpp"
#include "common/failure.hpp"
#include "common/text_lines.hpp"
#include "files/curve_file.hpp"
#include "files/model_file.hpp"
#include "files/pattern_file.hpp"
#include "tests/hostile/hostile_support.hpp"
#include "tests/support/file_refusals.hpp"
#include "tests/support/recording_sink.hpp"

namespace tolvane {
namespace {

using namespace hostile;
using Names = std::vector<std::string>;

std::string Repeat(std::string_view piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

std::string Values(std::string_view value, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    if (i > 0) out += ',';
    out += value;
  }
  return out;
}

const std::string kUnitySection = "[Unity]\r\nHorizontal Data = " + Values("1", 19) +
                                  "\r\nVertical Data   = " + Values("1", 19) + "\r\n";

// ---------------------------------------------------------------------------------------
// Pattern file

TEST(HostilePatternFile, TypeListOfOddFiles) {
  struct Case {
    const char* what;
    std::string bytes;
    Names names;                           // when the list loads
    std::optional<FailureKind> failure{};  // the start-up's fatal path otherwise
  };
  const std::string longName(kLongLine, 'n');
  const Case cases[] = {
      {"empty", "", {}},
      {"binary", BinaryBytes(64 * 1024), {}},
      {"only NUL bytes", std::string(4096, '\0'), {}},
      {"data lines without sections", "Horizontal Data = " + Values("1", 19) + "\r\n", {}},
      {"10 MB junk line before a section",
       std::string(kLongLine, 'j') + "\r\n" + kUnitySection,
       {"Unity"}},
      {"10 MB section name", "[" + longName + "]\r\n" + kUnitySection, {longName, "Unity"}},
      {"bracket alone", kUnitySection + "[\r\n", {}, FailureKind::MissingCloseBracket},
      {"no closing bracket", "[Unity\r\n", {}, FailureKind::MissingCloseBracket},
      {"closing bracket on the next line", "[Unity\r\n]\r\n", {}, FailureKind::MissingCloseBracket},
      {"UTF-8 with a byte order mark", Slurp(Fixture("bom.ANT")), {"First", "Second"}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.File("TOLVANE.ANT");
    Put(path, c.bytes);
    try {
      const Names names = LoadAntennaTypes(path);
      EXPECT_FALSE(c.failure.has_value());
      EXPECT_TRUE(names == c.names) << names.size() << " names";
    } catch (const Failure& f) {
      ASSERT_TRUE(c.failure.has_value()) << f.what();
      EXPECT_EQ(f.kind(), *c.failure);
    }
  }
}

// Loads each section of the fixture into a table filled with 7s, so that what a failed
// load keeps shows.
TEST(HostilePatternFile, ValueCountsAndOddValues) {
  const PatternValues seven = [] {
    PatternValues v;
    v.fill(7);
    return v;
  }();
  auto filled = [](double value) {
    PatternValues v;
    v.fill(value);
    return v;
  };
  PatternValues eighteen = filled(0.25);
  eighteen[17] = eighteen[18] = 7;
  PatternValues huge = filled(1);
  huge[0] = 1e308;
  PatternValues beyond = filled(1);
  beyond[0] = -DBL_MAX;
  struct Case {
    const char* type;
    bool loaded;
    PatternValues horizontal;
    PatternValues vertical;
  };
  const Case cases[] = {
      // No comma at all: nothing is stored and the Vertical line is not reached.
      {"No values", false, seven, seven},
      {"Empty values", true, filled(0), filled(0.5)},
      // 17 commas: the first 17 values are replaced, the rest and the Vertical line stay.
      {"Eighteen", false, eighteen, seven},
      {"Nineteen", true, filled(0.5), filled(0.5)},
      {"Forty", true, filled(0.5), filled(0.5)},
      {"Huge", true, huge, filled(1)},
      {"Beyond double", true, beyond, filled(1)},
      // Words, "inf" and "nan" read as 0: no infinity or NaN gets into the table.
      {"Letters", true, filled(0), filled(0)},
      {"Not in the file", false, seven, seven},
  };
  const std::string path = Fixture("value_counts.ANT");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    PatternTable table{seven, seven};
    EXPECT_EQ(LoadPatternForType(path, c.type, table), c.loaded);
    EXPECT_EQ(table.Horizontal, c.horizontal);
    EXPECT_EQ(table.Vertical, c.vertical);
  }
}

TEST(HostilePatternFile, TenMegabyteValueLines) {
  PatternTable table;
  // 2.6 million values: the first 19 are used.
  const std::string many = "[Many]\r\nHorizontal Data = " + Repeat("0.5,", kLongLine / 4) +
                           "\r\nVertical Data = " + Values("2", 19) + "\r\n";
  EXPECT_TRUE(LoadPatternFromBytes(many, "Many", table));
  EXPECT_EQ(table.Horizontal[0], 0.5);
  EXPECT_EQ(table.Horizontal[18], 0.5);
  EXPECT_EQ(table.Vertical[18], 2);

  // One number of ten million digits reads as the largest double, never as infinity.
  const std::string digits = "[Digits]\r\nHorizontal Data = " + std::string(kLongLine, '9') + "," +
                             Values("1", 18) + "\r\nVertical Data = " + Values("1", 19);
  EXPECT_TRUE(LoadPatternFromBytes(digits, "Digits", table));
  EXPECT_EQ(table.Horizontal[0], DBL_MAX);
  EXPECT_EQ(table.Horizontal[1], 1);
}

// The sweep writes what it computes as curve lines; this collects them like the window does.
class CurveCollector : public SweepSink {
 public:
  void Point(int, const PointResult& point) override {
    AppendCurveLine(text, point.x, point.P);
    ++points;
  }
  std::string text;
  int points = 0;
};

void ExpectOnlyFiniteNumbers(const std::string& curve) {
  EXPECT_EQ(curve.find("inf"), std::string::npos);
  EXPECT_EQ(curve.find("nan"), std::string::npos);
  for (const CurvePoint& p : ParseCurveFile(curve)) {
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.p)) << p.x << " " << p.p;
  }
}

TEST(HostilePatternFile, SweepOverHostileValuesFailsWithOverflowNeverWritesInfinity) {
  struct Case {
    const char* type;
    const char* erp;
    const char* distance;
    std::optional<FailureKind> failure;
    int pointsBefore;  // curve lines written before the failure, or all of them
  };
  // H = 10 m: the depression angle falls below 5 degrees past x = 91.4 m, where the first
  // table value takes part.
  const Case cases[] = {
      {"Huge", "100", "200", FailureKind::Overflow, 92},
      {"Beyond double", "100", "200", FailureKind::Overflow, 92},
      {"Letters", "100", "200", std::nullopt, 201},
      {"Unity", "1e308", "200", FailureKind::Overflow, 0},  // 1.64 x ERP is infinite
      {"Unity", "1e999", "200", FailureKind::Overflow, 0},
      {"Unity", "100", "1e308", FailureKind::Overflow, 1},  // x * x is infinite from point 1
      {"Unity", "100", "-1e308", FailureKind::Overflow, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.erp + " " + c.distance);
    PatternTable table;
    ASSERT_TRUE(LoadPatternForType(Fixture("value_counts.ANT"), c.type, table));
    CurveCollector sink;
    SweepMaximum maximum;
    try {
      const SweepInputs in = ReadSweepInputs(c.distance, c.erp, c.erp, "10", "1", "1", 200);
      RunSweep(in, table, sink, maximum);
      EXPECT_FALSE(c.failure.has_value());
    } catch (const Failure& f) {
      ASSERT_TRUE(c.failure.has_value()) << f.what();
      EXPECT_EQ(f.kind(), *c.failure);
    }
    EXPECT_EQ(sink.points, c.pointsBefore);
    EXPECT_TRUE(std::isfinite(maximum.maxPowerDensity));
    ExpectOnlyFiniteNumbers(sink.text);
  }
}

// A pattern file of one header followed by NULs up to size, sparse so it costs no disk.
std::string SparsePatternFile(const TempDir& dir, std::uintmax_t size) {
  std::string path = dir.File("big" + std::to_string(size) + ".ANT");
  Put(path, "[A]\r\n");
  fs::resize_file(path, size);
  return path;
}

TEST(HostilePatternFile, FilesPastTheLimitAreRefusedWithoutReadingThemWhole) {
  TempDir dir;
  const struct {
    std::uintmax_t size;
    bool refused;
  } cases[] = {{kMaxPatternFileBytes, false},
               {kMaxPatternFileBytes + 1, true},
               {std::uintmax_t{2} << 30, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    const std::string path = SparsePatternFile(dir, c.size);
    PatternTable table;
    if (!c.refused) {
      EXPECT_EQ(LoadAntennaTypes(path), Names{"A"});
      EXPECT_FALSE(LoadPatternForType(path, "A", table));  // the section has no lines
      continue;
    }
    try {
      LoadAntennaTypes(path);
      ADD_FAILURE() << "no failure";
    } catch (const Failure& f) {
      EXPECT_EQ(f.kind(), FailureKind::OutOfMemory);
      EXPECT_NE(f.detail().find(path), std::string::npos) << f.detail();
    }
    // Reported as running out of memory is, never taken for a missing pattern.
    EXPECT_THROW(LoadPatternForType(path, "A", table), std::bad_alloc);
  }
}

// Not in the AddressSanitizer build: it aborts on a failed allocation instead of throwing.
#if !defined(__SANITIZE_ADDRESS__)
enum ReadOutcome { kOutOfMemory = 0, kOtherFailure = 1, kBadAlloc = 2, kRead = 3, kLoaded = 4 };

// The type list, then the type's load, of the file at path.
int ReadUnderTheLimit(const std::string& path) {
  try {
    LoadAntennaTypes(path);
    return kRead;
  } catch (const Failure& f) {
    if (f.kind() != FailureKind::OutOfMemory) return kOtherFailure;
  } catch (const std::bad_alloc&) {
    return kBadAlloc;
  }
  // A type's load leaves running out of memory to its caller.
  PatternTable table;
  try {
    return LoadPatternForType(path, "A", table) ? kLoaded : kOtherFailure;
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
}

TEST(HostilePatternFile, OutOfMemoryIsTheReadersFailureNeverAnAbort) {
  TempDir dir;
  // Past the limit: refused before anything is held.
  const std::string huge = SparsePatternFile(dir, std::uintmax_t{2} << 30);
  EXPECT_EQ(test_support::ExitCodeWithLittleMemory([&] { return ReadUnderTheLimit(huge); },
                                                   rlim_t{64} << 20),
            kOutOfMemory);

  // Within the limit, with 4 MB to spare for a file of 15 MB: in a fresh process (the death
  // test runs this test again in one), so that no heap freed by earlier tests holds it.
  const std::string large = SparsePatternFile(dir, std::uintmax_t{15} << 20);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        if (!test_support::LimitAddressSpace(rlim_t{4} << 20)) ::_exit(90);
        ::_exit(ReadUnderTheLimit(large));
      },
      ::testing::ExitedWithCode(kOutOfMemory), "");
}
#endif

// A data file replaced by a directory, a named pipe or a device gives the reader's failure at
// once; nothing blocks waiting for a writer.
TEST(HostileFiles, NonRegularFilesAreRefusedNotWaitedOn) {
  TempDir dir;
  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ::mkdir(dir.File("folder").c_str(), 0700);
  for (const std::string& path : {fifo, dir.File("folder"), std::string("/dev/zero")}) {
    SCOPED_TRACE(path);
    EXPECT_THROW(LoadAntennaTypes(path), Failure);
    PatternTable table;
    EXPECT_FALSE(LoadPatternForType(path, "Unity", table));
    EXPECT_THROW(ReadFileBytes(path), Failure);

    class NoCalls : public ModelSink {
      void SetDistance(const std::string&) override { ADD_FAILURE(); }
      void SetHorizontalErp(const std::string&) override { ADD_FAILURE(); }
      void SetVerticalErp(const std::string&) override { ADD_FAILURE(); }
      void SetAntennaHeight(const std::string&) override { ADD_FAILURE(); }
      void SelectAntennaType(int) override { ADD_FAILURE(); }
      void SetNumberOfElements(const std::string&) override { ADD_FAILURE(); }
      void SetElementSpacing(const std::string&) override { ADD_FAILURE(); }
      void RunLogarithmic() override { ADD_FAILURE(); }
      void RunOnePerMeter() override { ADD_FAILURE(); }
      void SetNumberOfSamplePoints(std::int16_t) override { ADD_FAILURE(); }
    } sink;
    const auto error = RefusedFile(path, sink);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->step(), " PreOpen " + path);
    EXPECT_EQ(error->kind(), FailureKind::BadFileName);
  }
}

// ---------------------------------------------------------------------------------------
// Model file

using test_support::Calls;

// A list of two antenna types.
class RecordingSink : public test_support::RecordingSink {
 public:
  RecordingSink() : test_support::RecordingSink(2) {}
};

std::string Kind(const std::string& call) { return call.substr(0, call.find(' ')); }

// A file cut after any byte: the reader fails under the step of the last line it got, and
// what it applied is the start of what the whole file applies, in order.
TEST(HostileModelFile, CutAfterEveryByte) {
  std::string full = Slurp(Fixture("saved_by_program.tol"));
  // Line 9 switches to one per metre, so that every sink call takes part.
  full.replace(full.find("0, 1200"), 7, "-1, 1200");
  RecordingSink whole;
  ASSERT_FALSE(RefusedBytes(full, whole).has_value());
  const Calls kinds = [&] {
    Calls k;
    for (const auto& c : whole.calls) k.push_back(Kind(c));
    return k;
  }();
  ASSERT_EQ(kinds, (Calls{"Dist", "HERP", "VERP", "AntHT", "Type", "Ele", "Spc", "Log",
                          "OnePerMeter", "N"}));
  const char* steps[] = {"Open",    "Dist", "HERP",     "VERP", "AntHT",
                         "AntType", "#ele", "EleSpace", "Yaxis"};
  // Calls made once k lines have been read (line 8 adds "Log", line 9 "OnePerMeter" and "N").
  const std::size_t callsAfterLines[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10};

  for (std::size_t cut = 0; cut < full.size(); ++cut) {
    SCOPED_TRACE(cut);
    const std::string head = full.substr(0, cut);
    const std::size_t lines = SplitLines(head).size();
    RecordingSink sink;
    const auto error = RefusedBytes(head, sink);
    Calls got;
    for (const auto& c : sink.calls) got.push_back(Kind(c));
    if (lines < 9) {
      ASSERT_TRUE(error.has_value());
      EXPECT_EQ(error->step(), steps[lines]);
      EXPECT_EQ(error->kind(), FailureKind::ReadPastEnd);
      EXPECT_EQ(got, Calls(kinds.begin(), kinds.begin() + callsAfterLines[lines]));
    } else if (error) {
      // Cut before the comma of line 9.
      EXPECT_EQ(error->step(), "Yaxis");
      EXPECT_EQ(error->kind(), FailureKind::MissingComma);
      EXPECT_EQ(got, Calls(kinds.begin(), kinds.begin() + 8));
    } else {
      EXPECT_EQ(got, kinds);
    }
  }
}

struct ModelCase {
  const char* what;
  std::string bytes;
  Calls calls;
  const char* step = nullptr;  // nothing when the whole file was applied
  std::optional<FailureKind> failure{};
};

void ExpectRead(const ModelCase& c) {
  SCOPED_TRACE(c.what);
  RecordingSink sink;
  const auto error = RefusedBytes(c.bytes, sink);
  EXPECT_EQ(sink.calls, c.calls);
  if (c.step == nullptr) {
    EXPECT_FALSE(error.has_value()) << error->step() << " " << error->what();
  } else {
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->step(), c.step);
    EXPECT_EQ(error->kind(), *c.failure);
  }
}

const Calls kSavedCalls = {"Dist 150", "HERP 1000", "VERP 500", "AntHT 30", "Type 1",
                           "Ele 4",    "Spc 0.9",   "Log",      "N 1200"};

TEST(HostileModelFile, OddLayoutsAndEncodings) {
  const ModelCase cases[] = {
      {"as the program writes it", Slurp(Fixture("saved_by_program.tol")), kSavedCalls},
      // An editor's byte order mark is not part of the first label: the file reads as written.
      {"UTF-8 with a byte order mark", Slurp(Fixture("bom_utf8.tol")), kSavedCalls},
      // Every line is read from the column after line 1's "=".
      {"= in column 1",
       Slurp(Fixture("equals_col1.tol")),
       {"Dist 150", "HERP 0", "VERP 0", "AntHT 0", "Type -1", "Ele 0", "Spc 0", "Log", "N 1200"}},
      {"= in column 200",
       Slurp(Fixture("equals_col200.tol")),
       {"Dist 150", "HERP 0", "VERP 0", "AntHT 0", "Type -1", "Ele 0", "Spc 0", "Log"},
       "Yaxis",
       FailureKind::MissingComma},
      // Reading a number stops at a NUL byte.
      {"NUL bytes in values and labels",
       Slurp(Fixture("nul_bytes.tol")),
       {"Dist 15", "HERP 1000", "VERP 500", "AntHT 30", "Type 1", "Ele 4", "Spc 0.9", "Log",
        "N 500"}},
      // A file of zeros (what a crash can leave of a file) has one line and no "=".
      {"only NUL bytes", std::string(4096, '\0'), {"Dist 0"}, "Dist", FailureKind::ReadPastEnd},
      // Every other byte is NUL: no number is read, and line 9 has no comma.
      {"UTF-16",
       Slurp(Fixture("utf16.tol")),
       {"Dist 0", "HERP 0", "VERP 0", "AntHT 0", "Type -1", "Ele 0", "Spc 0", "Log"},
       "Yaxis",
       FailureKind::MissingComma},
  };
  for (const ModelCase& c : cases) ExpectRead(c);

  // Whatever a binary file makes of the fields, they are numbers and the reader returns.
  RecordingSink sink;
  (void)RefusedBytes(BinaryBytes(4096), sink);
  for (const std::string& call : sink.calls) {
    EXPECT_EQ(call.find("inf"), std::string::npos) << call;
    EXPECT_EQ(call.find("nan"), std::string::npos) << call;
  }
}

Calls SavedCallsUpTo(std::size_t count, std::vector<std::string> tail = {}) {
  Calls c(kSavedCalls.begin(), kSavedCalls.begin() + count);
  c.insert(c.end(), tail.begin(), tail.end());
  return c;
}

TEST(HostileModelFile, HugeAndNegativeNumbers) {
  const ModelCase cases[] = {
      {"distance beyond double", SavedWith(1, "1e999"),
       [] {
         Calls c = kSavedCalls;
         c[0] = "Dist 1.79769313486232E+308";
         return c;
       }()},
      {"negative distance", SavedWith(1, "-1e999"),
       [] {
         Calls c = kSavedCalls;
         c[0] = "Dist -1.79769313486232E+308";
         return c;
       }()},
      {"position beyond 16 bits", SavedWith(5, "1e10     'Half"), SavedCallsUpTo(4), "AntType",
       FailureKind::Overflow},
      {"position 32768", SavedWith(5, "32768"), SavedCallsUpTo(4), "AntType",
       FailureKind::Overflow},
      {"position 32767 past the list", SavedWith(5, "32767"), SavedCallsUpTo(4), "AntType",
       FailureKind::ValueRefused},
      {"negative position", SavedWith(5, "-5     'Half"), SavedCallsUpTo(4), "AntType",
       FailureKind::ValueRefused},
      {"position -32768", SavedWith(5, "-32768"), SavedCallsUpTo(4), "AntType",
       FailureKind::ValueRefused},
      {"axis flag beyond 16 bits: logarithmic", SavedWith(8, "1e10"),
       SavedCallsUpTo(7, {"Log", "N 1200"})},
      {"one-per-metre flag beyond 16 bits: one per metre", SavedWith(9, "1e10, 1200"),
       SavedCallsUpTo(8, {"OnePerMeter", "N 1200"})},
      {"count beyond double", SavedWith(9, "0, 1e999"), SavedCallsUpTo(8), "Yaxis",
       FailureKind::Overflow},
      {"count 32768", SavedWith(9, "0, 32768"), SavedCallsUpTo(8), "Yaxis", FailureKind::Overflow},
      {"count 32767", SavedWith(9, "0, 32767"), SavedCallsUpTo(8, {"N 500"})},
      {"count -32768", SavedWith(9, "0, -32768"), SavedCallsUpTo(8, {"N 500"})},
      {"count -32769", SavedWith(9, "0, -32769"), SavedCallsUpTo(8), "Yaxis",
       FailureKind::Overflow},
  };
  for (const ModelCase& c : cases) ExpectRead(c);
}

TEST(HostileModelFile, LongLines) {
  TempDir dir;
  const std::string path = dir.File("TOLVANE.ini");
  RecordingSink sink;

  // Ten million digits in line 1 read as the largest double.
  Put(path, SavedWith(1, std::string(kLongLine, '9')));
  EXPECT_FALSE(RefusedFile(path, sink).has_value());
  ASSERT_FALSE(sink.calls.empty());
  EXPECT_EQ(sink.calls[0], "Dist 1.79769313486232E+308");

  // 10 MB of blanks and words after a value do not change it.
  sink.calls.clear();
  Put(path, SavedWith(3, "500" + std::string(kLongLine, ' ') + "W"));
  EXPECT_FALSE(RefusedFile(path, sink).has_value());
  EXPECT_EQ(sink.calls, kSavedCalls);

  // A 20 MB file without any line end is not read whole: one line, then the end.
  sink.calls.clear();
  Put(path, std::string(2 * kLongLine, 'x'));
  const auto error = RefusedFile(path, sink);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->step(), "Dist");
  EXPECT_EQ(error->kind(), FailureKind::ReadPastEnd);
  EXPECT_EQ(sink.calls, (Calls{"Dist 0"}));
}

// ---------------------------------------------------------------------------------------
// Curve file

TEST(HostileCurveFile, OddBlanksAndLineEnds) {
  const std::vector<CurvePoint> points = ParseCurveFile(Slurp(Fixture("odd_blanks.OUT")));
  // Lines without two numbers are skipped; a word reads as 0; a value beyond double as the
  // largest double.
  const std::vector<std::pair<double, double>> expected = {
      {0, 104.4}, {1, 102.8}, {2, 98.1}, {3, 97}, {0, 6}, {DBL_MAX, DBL_MAX}, {-7, -1.5e-07}};
  ASSERT_EQ(points.size(), expected.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    EXPECT_EQ(points[i].x, expected[i].first) << i;
    EXPECT_EQ(points[i].p, expected[i].second) << i;
  }
}

TEST(HostileCurveFile, FortyThousandLinesLongLinesAndBinary) {
  std::string curve;
  for (int i = 0; i < 40000; ++i) AppendCurveLine(curve, i * 0.5, 1000.0 / (i + 1));
  const std::vector<CurvePoint> points = ParseCurveFile(curve);
  ASSERT_EQ(points.size(), 40000u);
  EXPECT_EQ(points[39999].x, 19999.5);
  EXPECT_EQ(points[39999].p, 1000.0 / 40000);

  EXPECT_TRUE(ParseCurveFile(std::string(kLongLine, ' ')).empty());
  const std::vector<CurvePoint> one = ParseCurveFile(" 1  " + std::string(kLongLine, '7'));
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].p, DBL_MAX);

  for (const CurvePoint& p : ParseCurveFile(BinaryBytes(1 << 20))) {
    ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.p));
  }
}

}  // namespace
}  // namespace tolvane
