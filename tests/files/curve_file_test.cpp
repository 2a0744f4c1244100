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
#include "files/background_close.hpp"
#include "files/safe_write.hpp"
#include "tests/support/failure_kind.hpp"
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

using test_support::KindOf;

TEST(CurveFilePath, BaseNameWithTheCurveExtension) {
  EXPECT_EQ(CurveFilePath("/work/", "TOLVANE"), "/work/TOLVANE.OUT");
}

ino_t InodeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// How many descriptors of this process refer to a file that has been removed.
int OpenRemovedFiles() {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const std::string target = std::filesystem::read_symlink(e.path(), ec).string();
    n += !ec && target.ends_with(" (deleted)");
  }
  return n;
}

// A previous curve is replaced whole: readers see it unchanged until Finish, the new curve
// after it, and the old file's pages are let go off the writer's thread.
TEST(CurveFileWriter, ReplacesThePreviousCurveWhole) {
  TempDir dir;
  const std::string path = dir.File("TOLVANE.OUT");
  const std::string previous = CurveLine(0, 7) + CurveLine(1, 6);
  Put(path, previous);
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  const ino_t before = InodeOf(path);
  const UniqueFd reader(::open(path.c_str(), O_RDONLY));
  ASSERT_TRUE(reader.valid());
  WaitForBackgroundCloses();
  const int removedBefore = OpenRemovedFiles();
  {
    CurveFileWriter writer(path);
    EXPECT_TRUE(writer.replacing());
    EXPECT_EQ(Slurp(path), previous);  // nothing of the new curve yet, nothing lost
    const std::string_view pieces[] = {" 0  1 \r\n", "", " 0.5 -2 \r\n"};
    writer.Write(pieces);
    EXPECT_EQ(Slurp(path), previous);
    writer.Finish();
    writer.Finish();  // once finished, nothing more happens
  }
  EXPECT_EQ(Slurp(path), " 0  1 \r\n 0.5 -2 \r\n");
  EXPECT_NE(InodeOf(path), before);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"TOLVANE.OUT"});
  // A reader that had the previous curve open reads it whole.
  char buf[64];
  EXPECT_EQ(std::string(buf, static_cast<std::size_t>(::pread(reader.get(), buf, sizeof buf, 0))),
            previous);
  // The writer's hold on the old file is given up; only the reader's is left.
  WaitForBackgroundCloses();
  EXPECT_EQ(OpenRemovedFiles(), removedBefore + 1);
}

// A new curve that is not finished, or whose write or rename fails, leaves the previous one
// whole and no temporary behind.
TEST(CurveFileWriter, AFailedReplacementKeepsThePreviousCurve) {
  struct RefusingRename : SyncCalls {
    int Rename(int, const char*, const char*, bool) override {
      errno = EACCES;
      return -1;
    }
  };
  TempDir dir;
  const std::string path = dir.File("TOLVANE.OUT");
  const std::string previous = CurveLine(0, 7);
  for (bool refuseRename : {false, true}) {
    SCOPED_TRACE(refuseRename);
    Put(path, previous);
    RefusingRename refusing;
    {
      CurveFileWriter writer(path);
      ASSERT_TRUE(writer.replacing());
      writer.Write(CurveLine(0, 1));
      if (refuseRename) {
        ScopedSyncCalls calls(refusing);
        EXPECT_EQ(KindOf([&] { writer.Finish(); }), FailureKind::PermissionDenied);
        EXPECT_THROW(writer.Write(CurveLine(1, 1)), Failure);
        writer.Finish();
      }
    }  // left unfinished when the rename is not refused
    EXPECT_EQ(Slurp(path), previous);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"TOLVANE.OUT"});
  }
}

// Where a renamed file could not stand in for the old one, or there is nothing to free, the
// file is emptied on opening and written in place, as it always was.
TEST(CurveFileWriter, WritesInPlaceWhereARenameWouldChangeTheFile) {
  struct Case {
    const char* what;
    std::function<std::string(const TempDir&)> prepare;  // the path the writer gets
    std::vector<std::string> entries;
  };
  const Case cases[] = {
      {"absent", [](const TempDir& d) { return d.File("TOLVANE.OUT"); }, {"TOLVANE.OUT"}},
      {"empty",
       [](const TempDir& d) {
         Put(d.File("TOLVANE.OUT"), "");
         return d.File("TOLVANE.OUT");
       },
       {"TOLVANE.OUT"}},
      {"symbolic link",
       [](const TempDir& d) {
         Put(d.File("real.OUT"), std::string(5000, 'o'));
         std::filesystem::create_symlink("real.OUT", d.File("TOLVANE.OUT"));
         return d.File("TOLVANE.OUT");
       },
       {"TOLVANE.OUT", "real.OUT"}},
      {"second hard link",
       [](const TempDir& d) {
         Put(d.File("TOLVANE.OUT"), std::string(5000, 'o'));
         std::filesystem::create_hard_link(d.File("TOLVANE.OUT"), d.File("copy.OUT"));
         return d.File("TOLVANE.OUT");
       },
       {"TOLVANE.OUT", "copy.OUT"}},
      // A new file would be root's, not the user's.
      {"another owner",
       [](const TempDir& d) {
         Put(d.File("TOLVANE.OUT"), std::string(5000, 'o'));
         EXPECT_EQ(::chown(d.File("TOLVANE.OUT").c_str(), 65534, 65534), 0);
         return d.File("TOLVANE.OUT");
       },
       {"TOLVANE.OUT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (std::string_view(c.what) == "another owner" && ::geteuid() != 0) continue;
    TempDir dir;
    const std::string path = c.prepare(dir);
    const ino_t before = InodeOf(path);
    {
      CurveFileWriter writer(path);
      EXPECT_FALSE(writer.replacing());
      EXPECT_EQ(Slurp(path), "");  // emptied on opening, before any line is computed
      writer.Write(CurveLine(0, 1));
      writer.Write(CurveLine(0.5, -2));
      writer.Finish();
    }
    EXPECT_EQ(Slurp(path), " 0  1 \r\n 0.5 -2 \r\n");
    if (before != 0) {
      EXPECT_EQ(InodeOf(path), before);
    }
    EXPECT_EQ(dir.Entries(), c.entries);
    for (const std::string& name : c.entries) {
      EXPECT_EQ(Slurp(dir.File(name)), " 0  1 \r\n 0.5 -2 \r\n") << name;
    }
  }
}

// A working folder all may write in (sticky, like /tmp): a curve-file link that another user
// planted there is refused rather than followed to the user's own file, which stays whole;
// the folder owner's link is followed as the kernel would.
TEST(CurveFileWriter, AnotherUsersLinkInASharedFolderIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to plant a link as another user";
  struct Case {
    uid_t linkOwner;
    bool followed;
  } cases[] = {{4321, false}, {0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.linkOwner);
    TempDir dir;
    const std::string victim = dir.File("private.ini");
    Put(victim, "private");
    ::chmod(victim.c_str(), 0600);
    const std::string shared = dir.File("shared");
    std::filesystem::create_directory(shared);
    ::chmod(shared.c_str(), 01777);
    const std::string link = shared + "/TOLVANE.OUT";
    std::filesystem::create_symlink(victim, link);
    ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, 0), 0);
    try {
      CurveFileWriter writer(link);
      writer.Write(CurveLine(0, 1));
      writer.Finish();
      EXPECT_TRUE(c.followed);
    } catch (const Failure& f) {
      EXPECT_FALSE(c.followed);
      EXPECT_EQ(f.kind(), FailureKind::UnsafeLink);
    }
    EXPECT_EQ(Slurp(victim), c.followed ? " 0  1 \r\n" : "private");
  }
}

// A temporary that a killed program left beside the curve file goes with the next sweep; one
// still in use by a live writer stays.
TEST(CurveFileWriter, RemovesTemporariesLeftBehind) {
  TempDir dir;
  const std::string path = dir.File("TOLVANE.OUT");
  Put(path, CurveLine(0, 7));
  Put(dir.File(".TOLVANE.OUT.tmp123"), "half a curve");
  Put(dir.File(".TOLVANE.OUT.tmp456"), "in use");
  const UniqueFd inUse(::open(dir.File(".TOLVANE.OUT.tmp456").c_str(), O_RDONLY));
  ASSERT_EQ(::flock(inUse.get(), LOCK_EX | LOCK_NB), 0);
  CurveFileWriter writer(path);
  writer.Finish();
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{".TOLVANE.OUT.tmp456", "TOLVANE.OUT"}));
  EXPECT_EQ(Slurp(path), "");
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
