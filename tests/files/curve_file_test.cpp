#include "files/curve_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "common/failure.hpp"
#include "common/number_format.hpp"
#include "tests/support/test_files.hpp"

namespace tolvane {
namespace {

TEST(CurveLine, BlankOrMinusBeforeEachNumberAndABlankAfter) {
  struct {
    double x, p;
    const char* line;
  } cases[] = {
      {4, 12, " 4  12 \r\n"},
      {0, 104.40638884726, " 0  104.40638884726 \r\n"},
      {2.5, -3, " 2.5 -3 \r\n"},
      {-1, -0.25, "-1 -0.25 \r\n"},
      {-0.0, -0.0, " 0  0 \r\n"},  // -0 is not negative
      {1.0 / 3.0, 1e-7, " 0.333333333333333  1E-07 \r\n"},
      {123456, -1.5e20, " 123456 -1.5E+20 \r\n"},
      {std::nan(""), -HUGE_VAL, " 0 -1.79769313486232E+308 \r\n"},  // never "nan" or "inf"
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CurveLine(c.x, c.p), c.line);
    std::string out = "prefix";
    AppendCurveLine(out, c.x, c.p);
    EXPECT_EQ(out, std::string("prefix") + c.line);
  }
}

TEST(ParseCurveLine, TwoNumbersSeparatedByBlanksTabsOrComma) {
  struct {
    const char* line;
    std::optional<CurvePoint> point;
  } cases[] = {
      {" 4  12 ", CurvePoint{4, 12}},
      {"-3 -0.5 ", CurvePoint{-3, -0.5}},
      {"4\t12", CurvePoint{4, 12}},
      {"4,12", CurvePoint{4, 12}},
      {"4, -1E-07", CurvePoint{4, -1e-7}},
      {" 1 2 3 ", CurvePoint{1, 2}},
      {"", std::nullopt},
      {"   \t ", std::nullopt},
      {" 4 ", std::nullopt},
      {",,4,,", std::nullopt},
  };
  for (const auto& c : cases) {
    auto got = ParseCurveLine(c.line);
    ASSERT_EQ(got.has_value(), c.point.has_value()) << c.line;
    if (got) {
      EXPECT_EQ(got->x, c.point->x) << c.line;
      EXPECT_EQ(got->p, c.point->p) << c.line;
    }
  }
}

TEST(ParseCurveFile, ReadsBackWhatWasWritten) {
  std::string bytes;
  for (int i = 0; i <= 4; ++i) AppendCurveLine(bytes, i * 0.25, 100.0 / (i + 1) - 30);
  bytes += "\r\n";     // a blank line is skipped
  bytes += " 9  8\n";  // LF only
  bytes += " 7  6\r";  // lone CR
  bytes += " 5  4";    // no final line end
  auto points = ParseCurveFile(bytes);
  ASSERT_EQ(points.size(), 8u);
  for (int i = 0; i <= 4; ++i) {
    EXPECT_EQ(points[i].x, i * 0.25);
    EXPECT_NEAR(points[i].p, 100.0 / (i + 1) - 30, 1e-12);
  }
  EXPECT_EQ(points[5].x, 9);
  EXPECT_EQ(points[6].p, 6);
  EXPECT_EQ(points[7].x, 5);
  EXPECT_EQ(points[7].p, 4);
  EXPECT_TRUE(ParseCurveFile("").empty());
}

using test_support::Put;
using test_support::Slurp;
using test_support::TempDir;

FailureKind KindOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const Failure& f) {
    return f.kind();
  }
  ADD_FAILURE() << "no failure";
  return FailureKind::ArgumentOutOfRange;
}

TEST(CurveFilePath, BaseNameWithTheCurveExtension) {
  EXPECT_EQ(CurveFilePath("/work/", "TOLVANE"), "/work/TOLVANE.OUT");
}

TEST(CurveFileWriter, EmptiesTheFileInPlaceAndWritesWhatItIsGiven) {
  TempDir dir;
  const std::string path = dir.File("TOLVANE.OUT");
  Put(path, std::string(5000, 'o'));
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  {
    CurveFileWriter writer(path);
    EXPECT_EQ(Slurp(path), "");  // emptied on opening, before any line is computed
    writer.Write(CurveLine(0, 1));
    writer.Write(CurveLine(0.5, -2));
    writer.Finish();
  }
  EXPECT_EQ(Slurp(path), " 0  1 \r\n 0.5 -2 \r\n");
  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);  // written in place, never replaced

  const std::string fresh = dir.File("NEW.OUT");
  CurveFileWriter(fresh).Finish();
  EXPECT_TRUE(std::filesystem::is_regular_file(fresh));
}

TEST(CurveFileWriter, RefusesWhatIsNotARegularFileWithoutWaiting) {
  TempDir dir;
  const std::string fifo = dir.File("fifo.OUT");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // With a reader the open succeeds, so only the file-type check stands between the sweep and
  // a pipe that would fill up.
  const UniqueFd reader(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK));
  ASSERT_TRUE(reader.valid());
  EXPECT_EQ(KindOf([&] { CurveFileWriter writer(fifo); }), FailureKind::BadFileName);
  EXPECT_EQ(KindOf([&] { CurveFileWriter writer(dir.File("absent/TOLVANE.OUT")); }),
            FailureKind::FileNotFound);
}

TEST(CurveFileWriter, WritingAfterFinishFails) {
  TempDir dir;
  CurveFileWriter writer(dir.File("TOLVANE.OUT"));
  writer.Finish();
  EXPECT_THROW(writer.Write(CurveLine(1, 1)), Failure);
}

TEST(ReadCurvePoints, StopsAtTheLineLimit) {
  TempDir dir;
  const std::string path = dir.File("TOLVANE.OUT");
  std::string bytes;
  for (int i = 0; i < 10; ++i) AppendCurveLine(bytes, i, 10 - i);
  Put(path, bytes);
  EXPECT_EQ(ReadCurvePoints(path).size(), 10u);
  const std::vector<CurvePoint> head = ReadCurvePoints(path, 4);
  ASSERT_EQ(head.size(), 4u);
  EXPECT_EQ(head[3].x, 3);
  EXPECT_EQ(head[3].p, 7);
  EXPECT_EQ(KindOf([&] { ReadCurvePoints(dir.File("missing.OUT")); }), FailureKind::FileNotFound);
  EXPECT_EQ(KindOf([&] { ReadCurvePoints(dir.path().string()); }), FailureKind::BadFileName);
}

TEST(ReadCurveFileBytes, ReadsWholeFileAndRefusesWhileLocked) {
  TempDir dir;
  const std::string path = dir.File("TOLVANE.OUT");
  const std::string big(200000, 'z');
  Put(path, big);
  EXPECT_EQ(ReadCurveFileBytes(path), big);
  const UniqueFd holder(::open(path.c_str(), O_RDONLY));
  ASSERT_EQ(::flock(holder.get(), LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(KindOf([&] { ReadCurveFileBytes(path); }), FailureKind::FileInUse);
  EXPECT_EQ(KindOf([&] { ReadCurveFileBytes(dir.File("missing.OUT")); }),
            FailureKind::FileNotFound);
}

TEST(ReadCurveFileBytes, AFileBeyondTheBoundIsRefusedNotCut) {
  TempDir dir;
  const std::string path = dir.File("TOLVANE.OUT");
  Put(path, "");
  // Sparse, so the test costs no disk space.
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(kMaxCurveFileBytes)), 0);
  EXPECT_EQ(ReadCurveFileBytes(path).size(), kMaxCurveFileBytes);
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(kMaxCurveFileBytes) + 1), 0);
  EXPECT_EQ(KindOf([&] { ReadCurveFileBytes(path); }), FailureKind::OutOfMemory);
}

}  // namespace
}  // namespace tolvane
