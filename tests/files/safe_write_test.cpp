#include "files/safe_write.hpp"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/failure.hpp"
#include "tests/support/failure_kind.hpp"
#include "tests/support/test_files.hpp"

namespace tolvane {
namespace {

namespace fs = std::filesystem;

using test_support::Put;
using test_support::Slurp;
using test_support::TempDir;

// Runs body in a forked child; returns its exit code (the failure number it caught, 0 when
// nothing failed), or -1 when it died.
int InChild(const std::function<void()>& setUp, const std::function<void()>& body) {
  pid_t pid = ::fork();
  // The body runs in a separate process so that a dropped user, a hard resource limit or a SIGKILL
  // does not outlast the case. The child leaves by _exit, so the parent's local objects are not
  // destroyed a second time and gtest's exit handlers do not run there.
  if (pid == 0) {
    setUp();
    int code = 0;
    try {
      body();
    } catch (const Failure& f) {
      // An exit status carries eight bits, so a larger number is cut: 412 comes back as 156. An
      // expectation for a number above 255 must be masked the same way.
      code = f.number() & 0xFF;
    } catch (...) {
      code = 255;
    }
    ::_exit(code);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Death by a signal is not a normal exit and gives -1, which no exit code from 0 to 255 can be
  // mistaken for.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Falls back to 65534 where the user database has no entry for nobody, so the ownership cases
// still have an unprivileged id to use.
uid_t NobodyUid() {
  const passwd* nobody = ::getpwnam("nobody");
  return nobody ? nobody->pw_uid : 65534;
}
gid_t NobodyGid() {
  const passwd* nobody = ::getpwnam("nobody");
  return nobody ? nobody->pw_gid : 65534;
}
// A user that is neither root nor nobody, for what another user planted.
constexpr uid_t kOtherUid = 4321;

// For a child that must not have root's power over permission bits.
void DropToNobody() {
  // Without root there is no power to shed, and the calls below would fail for an ordinary user.
  if (::geteuid() != 0) return;
  // The order matters: clearing the supplementary groups and setting the group need root, so the
  // user id goes last. A failure exits with 254 rather than running the body with root's rights
  // still in place.
  if (::setgroups(0, nullptr) != 0 || ::setgid(NobodyGid()) != 0 || ::setuid(NobodyUid()) != 0) {
    ::_exit(254);
  }
}

// Uses lstat, so a link would be described itself and not its target. If the call fails, the
// zeroed structure is returned.
struct stat StatOf(const fs::path& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st;
}

using test_support::KindOf;

TEST(ReplaceFileAtomically, ReplacesKeepingModeAndLeavesNoTemporary) {
  TempDir dir;
  const std::string path = dir.File("model.TOL");
  // The old content is far longer than the five new bytes, so a write that forgot to cut the file
  // would leave a visible tail.
  Put(path, std::string(1000, 'x'));
  ::chmod(path.c_str(), 0640);
  ReplaceFileAtomically(path, "new\r\n");
  EXPECT_EQ(Slurp(path), "new\r\n");
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"model.TOL"});

  // Empty content for a name that does not exist must still create a regular file of zero bytes.
  const std::string fresh = dir.File("fresh.ini");
  ReplaceFileAtomically(fresh, "");
  EXPECT_TRUE(fs::is_regular_file(fresh));
  EXPECT_EQ(fs::file_size(fresh), 0u);
}

// More pieces than one gathering write takes, empty ones among them, each of another length.
TEST(ReplaceFileAtomically, PiecesAreWrittenInTheirOrder) {
  TempDir dir;
  const std::string path = dir.File("curve.OUT");
  Put(path, "previous");
  std::vector<std::string> texts;
  std::string whole;
  for (int i = 0; i < 600; ++i) {
    // Every seventh piece is empty and the others grow by position: piece 8 is 24 times 'i', piece
    // 599 is 1797 times 'b'. A lost, repeated or swapped piece therefore changes the joined text.
    texts.push_back(i % 7 == 0 ? "" : std::string(static_cast<std::size_t>(i) * 3, 'a' + i % 26));
    whole += texts.back();
  }
  // The views are taken only once texts is full, because growing the vector moves its strings and
  // would leave earlier views dangling.
  const std::vector<std::string_view> pieces(texts.begin(), texts.end());
  ReplaceFileAtomically(path, pieces);
  // Compared inside EXPECT_TRUE so that a mismatch does not print two texts of some 460,000
  // characters.
  EXPECT_TRUE(Slurp(path) == whole);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"curve.OUT"});
}

TEST(ReplaceFileAtomically, FollowsASymbolicLink) {
  TempDir dir;
  Put(dir.File("real.ini"), "old");
  // The link text is relative and is resolved from the folder holding the link, not from the
  // working directory of the test.
  fs::create_symlink("real.ini", dir.path() / "link.ini");
  ReplaceFileAtomically(dir.File("link.ini"), "new");
  EXPECT_TRUE(fs::is_symlink(dir.path() / "link.ini"));
  EXPECT_EQ(Slurp(dir.File("real.ini")), "new");
}

TEST(ReplaceFileAtomically, LockHeldElsewhereIsFileInUse) {
  TempDir dir;
  const std::string path = dir.File("tolvane.ini");
  Put(path, "previous");
  // flock belongs to the open file description, so this separate open conflicts with the writer's
  // even inside one process. Read-only access is enough for an exclusive flock, and closing the
  // descriptor releases it.
  int holder = ::open(path.c_str(), O_RDONLY);
  ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(KindOf([&] { ReplaceFileAtomically(path, "new"); }), FailureKind::FileInUse);
  ::close(holder);
  EXPECT_EQ(Slurp(path), "previous");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"tolvane.ini"});
}

TEST(ReplaceFileAtomically, PathThroughARegularFileFails) {
  TempDir dir;
  Put(dir.File("plain"), "x");
  // Three unusable targets: a regular file used as a folder, a folder that does not exist, and a
  // folder given as the file itself. The first two count as a missing path, the last as a bad
  // name.
  EXPECT_EQ(KindOf([&] { ReplaceFileAtomically(dir.File("plain/model.TOL"), "new"); }),
            FailureKind::PathNotFound);
  EXPECT_EQ(KindOf([&] { ReplaceFileAtomically(dir.File("absent/model.TOL"), "new"); }),
            FailureKind::PathNotFound);
  EXPECT_EQ(KindOf([&] { ReplaceFileAtomically(dir.path().string(), "new"); }),
            FailureKind::BadFileName);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"plain"});
}

TEST(ReplaceFileAtomically, FileSizeLimitKeepsThePreviousFile) {
  TempDir dir;
  const std::string path = dir.File("model.TOL");
  Put(path, "previous contents");
  auto limit = [] {
    // With SIGXFSZ ignored, a write past the limit returns an error the writer can handle; by
    // default the signal would kill the child and InChild would return -1.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit rl{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &rl);
  };
  // 100000 bytes cannot fit under the 4096 byte limit, so the write has to fail part way, after
  // some bytes may already have been stored.
  int code = InChild(limit, [&] { ReplaceFileAtomically(path, std::string(100000, 'y')); });
  EXPECT_EQ(code, FailureNumber(FailureKind::DiskFull));
  EXPECT_EQ(Slurp(path), "previous contents");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"model.TOL"});

  // A new file that cannot be written completely is not left behind empty.
  const std::string fresh = dir.File("fresh.TOL");
  code = InChild(limit, [&] { ReplaceFileAtomically(fresh, std::string(100000, 'y')); });
  EXPECT_EQ(code, FailureNumber(FailureKind::DiskFull));
  EXPECT_FALSE(fs::exists(fresh));
}

// A temporary's name with its random tag shown as "#".
std::string Tagless(std::string name) {
  const std::size_t tag = name.find(".tmp");
  // Names without a tag, such as the folder's or the final file's, pass through unchanged.
  if (tag == std::string::npos) return name;
  const std::size_t digits = tag + 4;
  // Turns ".model.TOL.tmp123" into ".model.TOL.tmp#". When the digits end the name, the search
  // gives npos and the count becomes huge, which replace cuts to the end of the string.
  name.replace(digits, name.find_first_not_of("0123456789", digits) - digits, "#");
  return name;
}

// What fd is open on: a folder's name and "/", or a file's name and its size then, so that the
// log shows what was on disk when each call came.
std::string Described(int fd) {
  char link[PATH_MAX] = {};
  // The kernel shows each open descriptor as a link under /proc/self/fd. readlink adds no
  // terminator, so the string is built from the returned length, and a failure gives an empty
  // name.
  const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, sizeof link);
  const std::string name = Tagless(fs::path(std::string(link, n > 0 ? n : 0)).filename());
  struct stat st {};
  ::fstat(fd, &st);
  return S_ISDIR(st.st_mode) ? name + "/" : name + " " + std::to_string(st.st_size);
}

// Records the sync calls in order and passes them on, or fails the rename with renameError.
class RecordingSyncCalls : public SyncCalls {
 public:
  int Fsync(int fd) override {
    log.push_back("fsync " + Described(fd));
    return SyncCalls::Fsync(fd);
  }
  int Rename(int dirFd, const char* from, const char* to, bool noReplace) override {
    // Logged before the error is considered, so a rename made to fail still appears as attempted.
    log.push_back("rename " + Tagless(from) + " -> " + to);
    if (renameError != 0) {
      // Imitates a failed system call, with -1 returned and the reason in errno, so the caller's
      // own error handling is what gets tested.
      errno = renameError;
      return -1;
    }
    return SyncCalls::Rename(dirFd, from, to, noReplace);
  }
  std::vector<std::string> log;
  // Zero lets the rename through; any other value is the errno it fails with.
  int renameError = 0;
};

TEST(ReplaceFileAtomically, SyncsTheWholeFileThenRenamesThenSyncsTheFolder) {
  TempDir dir;
  const std::string path = dir.File("model.TOL");
  Put(path, "previous");
  RecordingSyncCalls calls;
  {
    // The inner block ends the replacement of the calls before the log is checked. The recorder is
    // declared outside it and so outlives its use.
    const ScopedSyncCalls scoped(calls);
    ReplaceFileAtomically(path, "new\r\n");
  }
  const std::string folder = dir.path().filename().string() + "/";
  // The 5 is the size of "new\r\n" at the moment of the sync, showing the content was complete by
  // then. Syncing the file before the rename keeps a crash from leaving the name on unfinished
  // data; syncing the folder afterwards makes the rename itself durable.
  EXPECT_EQ(calls.log,
            (std::vector<std::string>{"fsync .model.TOL.tmp# 5",
                                      "rename .model.TOL.tmp# -> model.TOL", "fsync " + folder}));
  EXPECT_EQ(Slurp(path), "new\r\n");
}

TEST(ReplaceFileAtomically, AFailedRenameIsAFailureThatKeepsTheOldFile) {
  struct Case {
    const char* name;
    bool exists;
  } cases[] = {{"existing file", true}, {"new file", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.File("model.TOL");
    if (c.exists) Put(path, "previous");
    RecordingSyncCalls calls;
    calls.renameError = EIO;
    const ScopedSyncCalls scoped(calls);
    EXPECT_EQ(KindOf([&] { ReplaceFileAtomically(path, "new"); }), FailureKind::DeviceIoError);
    ASSERT_FALSE(calls.log.empty());
    EXPECT_EQ(calls.log.back(), "rename .model.TOL.tmp# -> model.TOL");  // the folder is not synced
    // The temporary must be gone in both cases: the old file is the sole entry, or the folder is
    // empty when there was none.
    EXPECT_EQ(dir.Entries(),
              c.exists ? std::vector<std::string>{"model.TOL"} : std::vector<std::string>{});
    if (c.exists) {
      EXPECT_EQ(Slurp(path), "previous");
    }
  }
}

// Where a rename cannot keep the file what it is, the file is written over in place: inode,
// owner, group, mode and other links stay. Run as nobody, as a user without root's power.
TEST(ReplaceFileAtomically, WritesInPlaceWhereARenameCannotKeepTheFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand files to another user";
  struct Case {
    const char* name;
    mode_t folderMode;
    uid_t folderOwner, fileOwner;
    gid_t fileGroup;
    bool hardLink;
  };
  const uid_t nobody = NobodyUid();
  const gid_t nogroup = NobodyGid();
  // Each row blocks the rename differently: no write permission on the folder, a second name that
  // would keep the old inode, and an owner or a group that nobody cannot give to a new file. Mode
  // 0666, set below, leaves writing in place possible in each row.
  const Case cases[] = {
      {"folder the user may not write in", 0755, 0, nobody, nogroup, false},
      {"file with another hard link", 0755, nobody, nobody, nogroup, true},
      {"owner a new file could not keep", 01777, 0, 0, 0, false},
      {"group a new file could not keep", 0755, nobody, nobody, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    // The case's owner and mode go on an inner folder, while the outer one is opened to 0755 so
    // that nobody can reach it.
    const fs::path folder = dir.path() / "f";
    fs::create_directory(folder);
    const fs::path path = folder / "model.TOL";
    Put(path, "previous contents");
    if (c.hardLink) fs::create_hard_link(path, folder / "other.TOL");
    ASSERT_EQ(::chown(path.c_str(), c.fileOwner, c.fileGroup), 0);
    ::chmod(path.c_str(), 0666);
    ASSERT_EQ(::chown(folder.c_str(), c.folderOwner, 0), 0);
    ::chmod(folder.c_str(), c.folderMode);
    const struct stat before = StatOf(path);

    EXPECT_EQ(InChild(DropToNobody, [&] { ReplaceFileAtomically(path, "new"); }), 0);
    EXPECT_EQ(Slurp(path), "new");
    const struct stat after = StatOf(path);
    // An unchanged inode is the proof that the file was written over; a rename would have brought
    // in the temporary's inode.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, c.fileOwner);
    EXPECT_EQ(after.st_gid, c.fileGroup);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_nlink, before.st_nlink);
    if (c.hardLink) {
      EXPECT_EQ(Slurp(folder / "other.TOL"), "new");
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()),
              c.hardLink ? 2 : 1);

    // A write that fails in place puts the old bytes back.
    Put(path, "previous contents");
    // Past 4096 bytes the write fails with the old content already being overwritten. The 17 old
    // bytes fit under the limit, so they can be put back into the same inode.
    const int code = InChild(
        [] {
          DropToNobody();
          std::signal(SIGXFSZ, SIG_IGN);
          rlimit rl{4096, 4096};
          ::setrlimit(RLIMIT_FSIZE, &rl);
        },
        [&] { ReplaceFileAtomically(path, std::string(100000, 'y')); });
    EXPECT_EQ(code, FailureNumber(FailureKind::DiskFull));
    EXPECT_EQ(Slurp(path), "previous contents");
    EXPECT_EQ(StatOf(path).st_ino, before.st_ino);
  }
}

// In a sticky folder all may write in, a link is followed only where the kernel would follow
// it: the link is the writer's own or the folder owner's. Planted by anyone else it is
// refused, also for root, and nothing is written; the same for a link among the folders.
TEST(ReplaceFileAtomically, LinksInASharedFolderAreFollowedOnlyWhereTheKernelWould) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to plant links as other users";
  const uid_t nobody = NobodyUid();
  struct Case {
    const char* name;
    bool asNobody;
    uid_t linkOwner;
    mode_t folderMode;
    const char* target;  // written through the link named "link" in the folder
    int expected;
  };
  const int refused = FailureNumber(FailureKind::UnsafeLink);
  // The shared folder is made by root, so an owner of 0 is the folder owner's link. In the last
  // row only the sticky bit is missing, and the same foreign link is followed.
  const Case cases[] = {
      {"another user's link, nobody writing", true, kOtherUid, 01777, "link", refused},
      {"another user's link, root writing", false, kOtherUid, 01777, "link", refused},
      {"another user's link to a folder", true, kOtherUid, 01777, "link/victim.ini", refused},
      {"the writer's own link", true, nobody, 01777, "link", 0},
      {"the folder owner's link", true, 0, 01777, "link", 0},
      {"another user's link, folder not sticky", true, kOtherUid, 0777, "link", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    const fs::path victim = dir.path() / "private";
    fs::create_directory(victim);
    Put(victim / "victim.ini", "private");
    ASSERT_EQ(::chown(victim.c_str(), nobody, 0), 0);
    ASSERT_EQ(::chown((victim / "victim.ini").c_str(), nobody, 0), 0);
    ::chmod((victim / "victim.ini").c_str(), 0600);
    const fs::path shared = dir.path() / "shared";
    fs::create_directory(shared);
    ::chmod(shared.c_str(), c.folderMode);
    // Compares the text through string_view; two const char pointers would compare addresses. A
    // target with more path after "link" needs the link to lead to the folder instead of the file.
    const bool toFolder = std::string_view(c.target) != "link";
    fs::create_symlink(toFolder ? victim : victim / "victim.ini", shared / "link");
    // lchown changes the link itself, where chown would follow it and hand the victim to the
    // link's owner.
    ASSERT_EQ(::lchown((shared / "link").c_str(), c.linkOwner, 0), 0);

    const int code = InChild(
        c.asNobody ? DropToNobody : [] {},
        [&] { ReplaceFileAtomically((shared / c.target).string(), "curve"); });
    EXPECT_EQ(code, c.expected & 0xFF);  // an exit status holds the low byte
    EXPECT_EQ(Slurp(victim / "victim.ini"), c.expected == 0 ? "curve" : "private");
    EXPECT_TRUE(fs::is_symlink(shared / "link"));
    EXPECT_EQ(std::distance(fs::directory_iterator(victim), fs::directory_iterator()), 1);
  }
}

// Another user's file in a shared folder is not the writer's to replace or to fill.
TEST(ReplaceFileAtomically, AnotherUsersFileInASharedFolderIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand files to another user";
  TempDir dir;
  ::chmod(dir.path().c_str(), 0755);
  const fs::path shared = dir.path() / "shared";
  fs::create_directory(shared);
  ::chmod(shared.c_str(), 01777);
  const fs::path path = shared / "out.OUT";
  Put(path, "planted");
  ::chmod(path.c_str(), 0666);
  // Mode 0666 would let anyone write, so the refusal has to come from who owns the file in a
  // sticky folder, not from its permission bits.
  ASSERT_EQ(::chown(path.c_str(), kOtherUid, 0), 0);
  for (const auto& setUp : {std::function<void()>(DropToNobody), std::function<void()>([] {})}) {
    EXPECT_EQ(InChild(setUp, [&] { ReplaceFileAtomically(path, "curve"); }),
              FailureNumber(FailureKind::PermissionDenied));
    EXPECT_EQ(Slurp(path), "planted");
    EXPECT_EQ(std::distance(fs::directory_iterator(shared), fs::directory_iterator()), 1);
  }
}

TEST(ReplaceFileAtomically, ALinkToNoFileIsABrokenLinkAndCreatesNothing) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> links;  // name -> text
  } cases[] = {
      {"dangling", {{"tolvane.ini", "gone/tolvane.ini"}}},
      {"dangling in the same folder", {{"tolvane.ini", "missing.ini"}}},
      {"dangling through a missing folder", {{"tolvane.ini", "absent/tolvane.ini"}}},
      {"loop", {{"tolvane.ini", "other.ini"}, {"other.ini", "tolvane.ini"}}},
      {"to itself", {{"tolvane.ini", "tolvane.ini"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // This folder exists but is empty, so the first case has a place where following the link
    // could create a file; it must still be empty afterwards.
    fs::create_directory(dir.path() / "gone");
    for (const auto& [name, text] : c.links) fs::create_symlink(text, dir.path() / name);
    const std::vector<std::string> before = dir.Entries();
    EXPECT_EQ(KindOf([&] { ReplaceFileAtomically(dir.File("tolvane.ini"), "new"); }),
              FailureKind::BrokenLink);
    EXPECT_EQ(dir.Entries(), before);
    EXPECT_TRUE(fs::is_empty(dir.path() / "gone"));
  }
}

// The temporary's name fits the 255 bytes a name may have, whatever the target's length.
TEST(ReplaceFileAtomically, NamesUpToTheLongestTheFolderTakes) {
  // For 254 and 255 a leading dot and ".tmp" added to the full name would already pass 255 bytes,
  // so the temporary's name has to be shortened.
  for (const std::size_t length : {240u, 254u, 255u}) {
    SCOPED_TRACE(length);
    TempDir dir;
    const std::string name = std::string(length - 4, 'n') + ".OUT";
    ReplaceFileAtomically(dir.File(name), "first");
    // The first call creates the file and the second replaces it, so both routes are tried at each
    // length.
    ReplaceFileAtomically(dir.File(name), "second");
    EXPECT_EQ(Slurp(dir.File(name)), "second");
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{name});
  }
  TempDir dir;
  EXPECT_EQ(KindOf([&] { ReplaceFileAtomically(dir.File(std::string(256, 'n')), "x"); }),
            FailureKind::BadFileName);
}

// A new file appears only complete: a writer killed half-way leaves no file of its name, and
// while one writes it a second writer finds it in use.
TEST(ReplaceFileAtomically, ANewFileAppearsOnlyComplete) {
  TempDir dir;
  const std::string path = dir.File("fresh.TOL");
  const int code = InChild([] {},
                           [&] {
                             // SIGKILL cannot be caught, so the writer gets no chance to clean up
                             // after its partial content.
                             ReplaceFile(path, [](ContentSink& out) {
                               out.Append("half a fi");
                               ::raise(SIGKILL);
                             });
                           });
  EXPECT_EQ(code, -1);
  EXPECT_FALSE(fs::exists(path));

  // The two pipes hold the writer at a known point: started reports that it is inside its
  // callback, release keeps it there until the parent has made its checks.
  int started[2], release[2];
  ASSERT_EQ(::pipe(started), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t writer = ::fork();
  if (writer == 0) {
    ReplaceFile(path, [&](ContentSink& out) {
      out.Append("first ");
      char c = 0;
      [[maybe_unused]] ssize_t n = ::write(started[1], "s", 1);
      n = ::read(release[0], &c, 1);
      out.Append("writer");
    });
    ::_exit(0);
  }
  char c = 0;
  // Blocks until the child has appended its first piece, so the checks below meet a write that is
  // really under way.
  ASSERT_EQ(::read(started[0], &c, 1), 1);
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(KindOf([&] { ReplaceFileAtomically(path, "second writer"); }), FailureKind::FileInUse);
  ASSERT_EQ(::write(release[1], "r", 1), 1);
  int status = 0;
  ::waitpid(writer, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The complete text shows that the refused second writer did not disturb the first one's
  // content.
  EXPECT_EQ(Slurp(path), "first writer");
  for (int fd : {started[0], started[1], release[0], release[1]}) ::close(fd);

  // The next writer removes the temporary the killed one left.
  ReplaceFileAtomically(path, "third");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"fresh.TOL"});
}

// Other hard links keep their share of the file: it is written in place, every piece of it,
// and both names hold the whole text.
TEST(ReplaceFileAtomically, AFileWithAnotherLinkIsWrittenInPlaceInPieces) {
  TempDir dir;
  const std::string path = dir.File("model.TOL");
  Put(path, std::string(5000, 'o'));
  fs::create_hard_link(path, dir.path() / "other.TOL");
  const ino_t inode = StatOf(path).st_ino;
  const std::vector<std::string_view> pieces = {"first line\r\n", "", "second\r\n", "end"};
  ReplaceFileAtomically(path, pieces);
  EXPECT_EQ(Slurp(path), "first line\r\nsecond\r\nend");
  EXPECT_EQ(Slurp(dir.File("other.TOL")), "first line\r\nsecond\r\nend");
  EXPECT_EQ(StatOf(path).st_ino, inode);
}

// The temporaries a killed writer left are removed by the next write of the same file, by
// either path; what may still be a live writer's, or is another file's or user's, stays.
TEST(ReplaceFileAtomically, TemporariesOfAKilledWriterAreRemovedByTheNextWrite) {
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  int status = 0;
  ::waitpid(gone, &status, 0);  // its id now belongs to no process
  const std::string self = std::to_string(::getpid());
  struct Leftover {
    std::string name;
    bool old;  // last written more than a minute ago
    bool removed;
  };
  const std::vector<Leftover> leftovers = {
      {".model.TOL.tmp" + std::to_string(gone) + "1000001", false, true},
      {".model.TOL.tmp123", false, true},                   // a tag without a process id
      {".model.TOL.tmp" + self + "1000002", false, false},  // its writer may lock it yet
      {".model.TOL.tmp" + self + "1000003", true, true},
      {".model.TOL.tmp" + self + "1000004", true, false},  // locked below: in use
      {".other.TOL.tmp123", true, false},
      {".model.TOL.tmp12x", true, false},
      {".model.TOL.tmp", true, false},
  };
  for (const bool otherLink : {false, true}) {
    SCOPED_TRACE(otherLink ? "in place" : "renamed");
    TempDir dir;
    const std::string path = dir.File("model.TOL");
    Put(path, "previous");
    if (otherLink) fs::create_hard_link(path, dir.path() / "link.TOL");
    std::vector<std::string> expected = {"model.TOL"};
    if (otherLink) expected.push_back("link.TOL");
    for (const Leftover& l : leftovers) {
      Put(dir.File(l.name), "half a file");
      if (l.old) {
        const timespec times[2] = {{std::time(nullptr) - 90, 0}, {std::time(nullptr) - 90, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, dir.File(l.name).c_str(), times, 0), 0);
      }
      if (!l.removed) expected.push_back(l.name);
    }
    const int inUse = ::open(dir.File(leftovers[4].name).c_str(), O_RDONLY);
    ASSERT_EQ(::flock(inUse, LOCK_EX | LOCK_NB), 0);
    ReplaceFileAtomically(path, "new");
    ::close(inUse);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(dir.Entries(), expected);
    EXPECT_EQ(Slurp(path), "new");
  }
}

// Another user's temporary in a folder all may write in is theirs, however old.
TEST(ReplaceFileAtomically, AnotherUsersTemporaryStays) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand files to another user";
  TempDir dir;
  ::chmod(dir.path().c_str(), 01777);
  const std::string theirs = dir.File(".model.TOL.tmp123");
  Put(theirs, "their half file");
  ASSERT_EQ(::chown(theirs.c_str(), kOtherUid, kOtherUid), 0);
  const timespec old[2] = {{std::time(nullptr) - 90, 0}, {std::time(nullptr) - 90, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, theirs.c_str(), old, 0), 0);
  ReplaceFileAtomically(dir.File("model.TOL"), "new");
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{".model.TOL.tmp123", "model.TOL"}));
}

// Pieces larger than a pipe holds, into a pipe read slowly while signals keep interrupting
// the writer: every short write goes on from the byte where it stopped.
TEST(WriteAll, PiecesArriveWholeThroughShortWritesIntoAPipe) {
  struct sigaction action {};
  action.sa_handler = [](int) {};
  struct sigaction previous {};
  ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous), 0);  // no SA_RESTART
  std::vector<std::string> texts;
  std::string whole;
  for (int i = 0; i < 6; ++i) {
    std::string text(200 * 1024, '\0');
    for (std::size_t k = 0; k < text.size(); ++k)
      text[k] = static_cast<char>('a' + (k * 7 + i) % 26);
    texts.push_back(std::move(text));
    whole += texts.back();
  }
  const std::vector<std::string_view> pieces(texts.begin(), texts.end());
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  std::atomic<bool> done{false};
  bool written = false;
  std::thread writer([&] {
    written = WriteAll(fds[1], pieces);
    ::close(fds[1]);
    done = true;
  });
  std::string got;
  char buf[4096];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) {
    got.append(buf, static_cast<std::size_t>(n));
    if (!done) ::pthread_kill(writer.native_handle(), SIGUSR1);
  }
  writer.join();
  ::close(fds[0]);
  ::sigaction(SIGUSR1, &previous, nullptr);
  EXPECT_TRUE(written);
  EXPECT_EQ(got.size(), whole.size());
  EXPECT_TRUE(got == whole);
}

// A file being read is refused as the target before anything is written, also by a link.
TEST(ReplaceFileAtomically, AnInputIsRefusedAsTheTarget) {
  TempDir dir;
  const std::string input = dir.File("m.TOL");
  Put(input, "model");
  fs::create_symlink("m.TOL", dir.path() / "link.TOL");
  // The identity is taken from the existing file, so the input must be written before the options
  // are built.
  const ReplaceOptions options{{*IdentityOf(input)}};
  for (const std::string& target : {input, dir.File("link.TOL")}) {
    SCOPED_TRACE(target);
    try {
      ReplaceFileAtomically(target, "curve", options);
      ADD_FAILURE() << "written";
    } catch (const Failure& f) {
      EXPECT_EQ(f.kind(), FailureKind::TargetIsInput);
      // The failure names the input as it was first given, even when the target was the link to
      // it.
      EXPECT_EQ(f.detail(), input);
    }
    EXPECT_EQ(Slurp(input), "model");
  }
  // The same options do not stand in the way of a target that is a different file.
  ReplaceFileAtomically(dir.File("other.OUT"), "curve", options);
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"link.TOL", "m.TOL", "other.OUT"}));
}

TEST(ReadFileLocked, ReadsWholeFileAndRefusesWhileLocked) {
  TempDir dir;
  const std::string path = dir.File("TOLVANE.OUT");
  const std::string big(200000, 'z');
  Put(path, big);
  EXPECT_EQ(ReadFileLocked(path), big);
  int holder = ::open(path.c_str(), O_RDONLY);
  ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
  // A reader meets the exclusive lock with an immediate failure instead of waiting; a missing file
  // is reported as a different kind below.
  EXPECT_EQ(KindOf([&] { ReadFileLocked(path); }), FailureKind::FileInUse);
  ::close(holder);
  EXPECT_EQ(KindOf([&] { ReadFileLocked(dir.File("missing.OUT")); }), FailureKind::FileNotFound);
}

}  // namespace
}  // namespace tolvane
