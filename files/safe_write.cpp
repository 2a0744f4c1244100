#include "files/safe_write.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <vector>

#include "common/failure.hpp"
#include "common/text_lines.hpp"
#include "common/unique_fd.hpp"
#include "files/background_close.hpp"
#include "files/safe_write_temporaries.hpp"

namespace tolvane {

namespace {

SyncCalls gSystemCalls;
std::atomic<SyncCalls*> gCalls{&gSystemCalls};

SyncCalls& Calls() { return *gCalls.load(std::memory_order_acquire); }

[[noreturn]] void ThrowErrno(int err, const std::string& path) { throw SystemFailure(err, path); }

// Links followed for one path at most, as the kernel allows.
constexpr int kMaxLinks = 40;

bool IsSharedFolder(const struct stat& dir) {
  return (dir.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
}

// Where a path leads: the folder (an O_PATH descriptor) and the file's name in it.
struct Location {
  UniqueFd dir;
  std::string name;
  // The name is a link of /proc to an open file (/dev/stdout leads to one), which only the
  // kernel can follow: it may have no path at all (a pipe, a socket).
  bool kernelLink = false;
};

[[noreturn]] void ThrowPathNotFound(int err, const std::string& path) {
  throw SystemFailure(FailureKind::PathNotFound, err, path);
}

UniqueFd OpenFolder(int at, const char* name, const std::string& path) {
  UniqueFd fd(::openat(at, name, O_PATH | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
  if (!fd.valid()) {
    if (errno == ENOENT || errno == ENOTDIR) ThrowPathNotFound(errno, path);
    ThrowErrno(errno, path);
  }
  return fd;
}

bool InProc(int dir) {
  constexpr long kProcMagic = 0x9fa0;
  struct statfs fs;
  return ::fstatfs(dir, &fs) == 0 && fs.f_type == kProcMagic;
}

// One component of the path being walked, and whether a link's text brought it in.
struct Part {
  std::string name;
  bool fromLink = false;
};

void SplitInto(std::string_view text, bool fromLink, std::vector<Part>& parts) {
  std::vector<Part> added;
  std::size_t i = 0;
  while (i <= text.size()) {
    const std::size_t slash = std::min(text.find('/', i), text.size());
    if (slash > i) added.push_back(Part{std::string(text.substr(i, slash - i)), fromLink});
    i = slash + 1;
  }
  // parts is a stack: its back is the next component.
  parts.insert(parts.end(), added.rbegin(), added.rend());
}

// The link the walk stands on may be followed: the kernel's rule for sticky folders that all
// may write in, applied here because a resolved path would get round the kernel's own check.
void CheckMayFollow(int dir, const struct stat& link, const std::string& path) {
  if (link.st_uid == ::geteuid()) return;
  struct stat folder;
  if (::fstat(dir, &folder) != 0) ThrowErrno(errno, path);
  if (!IsSharedFolder(folder) || folder.st_uid == link.st_uid) return;
  throw Failure(FailureKind::UnsafeLink, path);
}

// Walks path one component at a time, following links only where they may be followed. The
// last component is not opened: it may not exist yet. With kernelLinks, a last component that
// is a link of /proc (/dev/stdout, /dev/fd/3) is left for the kernel.
Location Locate(const std::string& path, bool kernelLinks = false) {
  if (path.empty() || path.back() == '/') throw Failure(FailureKind::BadFileName, path);
  Location at;
  at.dir = OpenFolder(AT_FDCWD, path.front() == '/' ? "/" : ".", path);
  std::vector<Part> parts;
  SplitInto(path, false, parts);
  int links = 0;
  while (!parts.empty()) {
    const Part next = std::move(parts.back());
    const std::string& part = next.name;
    parts.pop_back();
    const bool last = parts.empty();
    if (part == "." || part == "..") {
      if (last) throw Failure(FailureKind::BadFileName, path);
      if (part == "..") at.dir = OpenFolder(at.dir.get(), "..", path);
      continue;
    }
    struct stat st;
    if (::fstatat(at.dir.get(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      // Missing where a link pointed: the link is what is wrong, not the path typed.
      if (errno == ENOENT && next.fromLink) throw Failure(FailureKind::BrokenLink, path);
      if (errno == ENOENT && last) {
        at.name = part;
        return at;
      }
      if (errno == ENOENT || errno == ENOTDIR) ThrowPathNotFound(errno, path);
      ThrowErrno(errno, path);
    }
    if (S_ISLNK(st.st_mode)) {
      if (++links > kMaxLinks) throw Failure(FailureKind::BrokenLink, path);
      CheckMayFollow(at.dir.get(), st, path);
      std::string text(PATH_MAX, '\0');
      const ssize_t n = ::readlinkat(at.dir.get(), part.c_str(), text.data(), text.size());
      if (n < 0) ThrowErrno(errno, path);
      text.resize(static_cast<std::size_t>(n));
      if (text.empty()) throw Failure(FailureKind::BrokenLink, path);
      // A link that names a folder ("x -> dir/") cannot be the file.
      if (last && text.back() == '/') throw Failure(FailureKind::BadFileName, path);
      if (last && kernelLinks && InProc(at.dir.get())) {
        at.name = part;
        at.kernelLink = true;
        return at;
      }
      if (text.front() == '/') at.dir = OpenFolder(AT_FDCWD, "/", path);
      SplitInto(text, true, parts);
      continue;
    }
    if (last) {
      at.name = part;
      return at;
    }
    if (!S_ISDIR(st.st_mode)) ThrowPathNotFound(ENOTDIR, path);
    at.dir = OpenFolder(at.dir.get(), part.c_str(), path);
  }
  throw Failure(FailureKind::BadFileName, path);
}

}  // namespace

WritableFile OpenForWriting(const std::string& path, int extraFlags, mode_t mode) {
  Location at = Locate(path);
  WritableFile out;
  out.file.reset(::openat(at.dir.get(), at.name.c_str(),
                          O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | extraFlags, mode));
  if (!out.file.valid()) {
    // A link put in its place after the walk is not followed.
    if (errno == ELOOP) throw Failure(FailureKind::UnsafeLink, path);
    ThrowErrno(errno, path);
  }
  struct stat st;
  struct stat folder;
  if (::fstat(out.file.get(), &st) != 0 || ::fstat(at.dir.get(), &folder) != 0) {
    ThrowErrno(errno, path);
  }
  if (S_ISREG(st.st_mode) && IsSharedFolder(folder) && st.st_uid != ::geteuid() &&
      st.st_uid != folder.st_uid) {
    throw Failure(FailureKind::PermissionDenied, path);
  }
  out.dir = std::move(at.dir);
  out.name = std::move(at.name);
  return out;
}

namespace {

void LockExclusive(int fd, const std::string& path) {
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) throw Failure(FailureKind::FileInUse, path);
    ThrowErrno(errno, path);
  }
}

void SyncDirectory(int dir) {
  // Makes the rename durable; the new file is already complete, so a failure here is ignored.
  const UniqueFd fd(::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.valid()) Calls().Fsync(fd.get());
}

class FdSink : public ContentSink {
 public:
  FdSink(int fd, const std::string& path) : fd_(fd), path_(path) {}
  void Append(std::string_view bytes) override {
    if (!WriteAll(fd_, bytes)) ThrowErrno(errno, path_);
    written_ += bytes.size();
  }
  void AppendPieces(std::span<const std::string_view> pieces) override {
    if (!WriteAll(fd_, pieces)) ThrowErrno(errno, path_);
    for (std::string_view piece : pieces) written_ += piece.size();
  }
  // Whole pages only: a page still being filled would be written twice, and where the disk
  // wants pages stable while they are written, the next append would wait for it.
  void StartWriteback() override {
    static const off_t kPage = std::max<long>(::sysconf(_SC_PAGESIZE), 4096);
    const off_t end = written() / kPage * kPage;
    if (end <= started_) return;
    ::sync_file_range(fd_, started_, end - started_, SYNC_FILE_RANGE_WRITE);
    started_ = end;
  }
  off_t written() const { return static_cast<off_t>(written_); }

 private:
  int fd_;
  const std::string& path_;
  std::size_t written_ = 0;
  off_t started_ = 0;  // the writeback asked for so far
};

// The target as found under its lock.
struct Target {
  Location at;
  UniqueFd lock;  // invalid while the file does not exist
  struct stat st {};
  struct stat folder {};
  bool special = false;  // a device or a fifo, written in place without a lock
  int descriptor = -1;   // for /dev/stdout and its kind: this process's own open file
};

// The descriptor of this process that a link of /proc/self/fd stands for, or -1.
int OwnDescriptor(const Location& at) {
  if (at.name.empty() || at.name.find_first_not_of("0123456789") != std::string::npos ||
      at.name.size() > 9) {
    return -1;
  }
  struct stat here;
  struct stat own;
  if (::fstat(at.dir.get(), &here) != 0 || ::stat("/proc/self/fd", &own) != 0 ||
      here.st_dev != own.st_dev || here.st_ino != own.st_ino) {
    return -1;
  }
  return std::stoi(at.name);
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens and locks the file path leads to, if there is one. False when the name changed
// under the walk (it became a link, or another file took its place): the caller walks again.
bool OpenTarget(const std::string& path, const ReplaceOptions& options, Target& t) {
  t.at = Locate(path, options.specialFilesInPlace);
  if (::fstat(t.at.dir.get(), &t.folder) != 0) ThrowErrno(errno, path);
  if (t.at.kernelLink) {
    // One of this process's own files, as the shell opened it: written where it stands, as a
    // shell writes /dev/stdout, so that ">>" appends and a pipe gets what it waits for.
    t.descriptor = OwnDescriptor(t.at);
    if (t.descriptor >= 0) {
      if (::fstat(t.descriptor, &t.st) != 0) ThrowErrno(errno, path);
      if (S_ISDIR(t.st.st_mode)) ThrowErrno(EISDIR, path);
      for (const FileIdentity& input : options.inputs) {
        if (input.device == t.st.st_dev && input.inode == t.st.st_ino) {
          throw Failure(FailureKind::TargetIsInput, input.path);
        }
      }
      t.special = true;
      return true;
    }
  }
  const int dir = t.at.dir.get();
  const char* name = t.at.name.c_str();
  // Never a controlling terminal, never a wait: a device or a pipe in its place is refused
  // below, or written in place where the caller asks for that.
  const int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (t.at.kernelLink ? 0 : O_NOFOLLOW);
  t.lock.reset(::openat(dir, name, O_RDONLY | flags));
  if (!t.lock.valid() && errno == EACCES) t.lock.reset(::openat(dir, name, O_WRONLY | flags));
  if (!t.lock.valid()) {
    if (errno == ENOENT) return true;  // a new file
    if (errno == ELOOP) return false;  // became a link after the walk
    ThrowErrno(errno, path);
  }
  if (::fstat(t.lock.get(), &t.st) != 0) ThrowErrno(errno, path);
  if (S_ISDIR(t.st.st_mode)) ThrowErrno(EISDIR, path);
  for (const FileIdentity& input : options.inputs) {
    if (input.device == t.st.st_dev && input.inode == t.st.st_ino) {
      throw Failure(FailureKind::TargetIsInput, input.path);
    }
  }
  if (!S_ISREG(t.st.st_mode)) {
    if (!options.specialFilesInPlace || !(S_ISCHR(t.st.st_mode) || S_ISFIFO(t.st.st_mode))) {
      throw Failure(FailureKind::BadFileName, path);
    }
    t.special = true;
    return true;
  }
  if (t.at.kernelLink) throw Failure(FailureKind::BadFileName, path);
  // Renaming over a file needs only the folder's permission: a file the user made read-only
  // is refused here as writing it in place would be.
  if (::faccessat(dir, name, W_OK, AT_EACCESS) != 0) ThrowErrno(errno, path);
  // Another user's file in a folder all may write in: not ours to replace or to fill.
  if (IsSharedFolder(t.folder) && t.st.st_uid != ::geteuid() && t.st.st_uid != t.folder.st_uid) {
    throw Failure(FailureKind::PermissionDenied, path);
  }
  LockExclusive(t.lock.get(), path);
  // The lock is on what was opened; the name must still lead there.
  struct stat now;
  return ::fstatat(dir, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(now, t.st);
}

// Reads the whole file open on fd from its start.
std::string ReadAllFrom(int fd, const std::string& path) {
  std::string bytes;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::pread(fd, buf, sizeof buf, static_cast<off_t>(bytes.size()));
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(errno, path);
    }
    if (n == 0) return bytes;
    bytes.append(buf, static_cast<std::size_t>(n));
  }
}

bool PutBack(int fd, const std::string& old) {
  if (::lseek(fd, 0, SEEK_SET) != 0 || !WriteAll(fd, old)) return false;
  return ::ftruncate(fd, static_cast<off_t>(old.size())) == 0 && Calls().Fsync(fd) == 0;
}

// Writes over the file itself, so that its inode, owner, group, mode and other links stay. The
// old bytes are kept and put back when any step fails.
void WriteInPlace(const std::string& path, Target& t, const ContentWriter& write) {
  UniqueFd fd(
      ::openat(t.at.dir.get(), t.at.name.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (!fd.valid()) ThrowErrno(errno, path);
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) ThrowErrno(errno, path);
  if (!SameFile(st, t.st)) throw Failure(FailureKind::FileInUse, path);
  std::string old;
  try {
    old = ReadAllFrom(fd.get(), path);
  } catch (const std::bad_alloc&) {
    throw Failure(FailureKind::OutOfMemory, path);
  }
  try {
    FdSink sink(fd.get(), path);
    write(sink);
    if (::ftruncate(fd.get(), sink.written()) != 0) ThrowErrno(errno, path);
    if (Calls().Fsync(fd.get()) != 0) ThrowErrno(errno, path);
  } catch (...) {
    const int saved = errno;
    PutBack(fd.get(), old);
    errno = saved;
    throw;
  }
  if (fd.Close() != 0) ThrowErrno(errno, path);
}

// Collects what a writer appends, so that a writer that fails writes nothing.
class BufferSink : public ContentSink {
 public:
  void Append(std::string_view bytes) override { bytes_.append(bytes); }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// A device or a fifo takes the bytes as they come, and nothing written can be taken back:
// they are written only once the writer has made them all.
void WriteSpecial(const std::string& path, Target& t, const ContentWriter& write) {
  BufferSink all;
  try {
    write(all);
  } catch (const std::bad_alloc&) {
    throw Failure(FailureKind::OutOfMemory, path);
  }
  if (t.descriptor >= 0) {
    if (!WriteAll(t.descriptor, all.bytes())) ThrowErrno(errno, path);
    return;
  }
  // Our own reading end of a fifo would take what is written, and hide that nobody reads it.
  t.lock.reset();
  const int follow = t.at.kernelLink ? 0 : O_NOFOLLOW;
  UniqueFd fd(::openat(t.at.dir.get(), t.at.name.c_str(),
                       O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | follow));
  if (!fd.valid() && errno == ENXIO && S_ISFIFO(t.st.st_mode)) {
    throw SystemFailure(FailureFromErrno(ENXIO), ENXIO, path, "no program reads the fifo");
  }
  if (!fd.valid()) ThrowErrno(errno, path);
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) ThrowErrno(errno, path);
  if (!SameFile(st, t.st)) throw Failure(FailureKind::FileInUse, path);
  // Opened without waiting for a reader; written as a reader takes it.
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) ThrowErrno(errno, path);
  if (!WriteAll(fd.get(), all.bytes())) ThrowErrno(errno, path);
  if (fd.Close() != 0) ThrowErrno(errno, path);
}

enum class Outcome { Done, InPlace, Retry };

// Writes a temporary beside the target and renames it into place. InPlace when a new file
// could not be made or could not keep the target's owner and group; Retry when a new file's
// name was taken meanwhile.
Outcome WriteAndRename(const std::string& path, Target& t, const ContentWriter& write) {
  const bool exists = t.lock.valid();
  const int dir = t.at.dir.get();
  // A new file has no lock of its own until it is complete: another writer at work on it
  // shows by the lock on its temporary.
  if (RemoveStaleTemporaries(dir, t.at.name) && !exists) {
    throw Failure(FailureKind::FileInUse, path);
  }
  std::string tempName;
  UniqueFd temp(CreateTemporary(dir, t.at.name, exists ? 0600 : 0666, tempName));
  if (!temp.valid()) {
    if (exists && (errno == EACCES || errno == EPERM)) return Outcome::InPlace;
    ThrowErrno(errno, path);
  }
  try {
    // Marks the temporary as in use until this call ends, so no other writer removes it, and
    // holds the lock on a new file once it is in place; the second descriptor keeps the lock
    // after the checked close below.
    ::flock(temp.get(), LOCK_EX | LOCK_NB);
    UniqueFd tempInUse(::dup(temp.get()));
    if (exists) {
      if (t.st.st_uid != ::geteuid() || t.st.st_gid != ::getegid()) {
        if (::fchown(temp.get(), t.st.st_uid, t.st.st_gid) != 0) {
          ::unlinkat(dir, tempName.c_str(), 0);
          return Outcome::InPlace;
        }
      }
      if (::fchmod(temp.get(), t.st.st_mode & 07777) != 0) ThrowErrno(errno, path);
    }
    FdSink sink(temp.get(), path);
    write(sink);
    if (Calls().Fsync(temp.get()) != 0) ThrowErrno(errno, path);
    if (temp.Close() != 0) ThrowErrno(errno, path);
    if (Calls().Rename(dir, tempName.c_str(), t.at.name.c_str(), !exists) != 0) {
      if (!exists && errno == EEXIST) {
        ::unlinkat(dir, tempName.c_str(), 0);
        return Outcome::Retry;
      }
      ThrowErrno(errno, path);
    }
  } catch (...) {
    const int saved = errno;
    ::unlinkat(dir, tempName.c_str(), 0);
    errno = saved;
    throw;
  }
  SyncDirectory(dir);
  // The replaced file's blocks are freed (and, on a disk mounted with discard, discarded)
  // when its last descriptor closes: on the closing thread, while the caller goes on.
  CloseInBackground(std::move(t.lock));
  return Outcome::Done;
}

}  // namespace

int RenameInFolder(int dirFd, const char* from, const char* to) {
  return Calls().Rename(dirFd, from, to, /*noReplace=*/false);
}

int SyncCalls::Fsync(int fd) { return ::fsync(fd); }

int SyncCalls::Rename(int dirFd, const char* from, const char* to, bool noReplace) {
  if (!noReplace) return ::renameat(dirFd, from, dirFd, to);
  const int r = ::renameat2(dirFd, from, dirFd, to, RENAME_NOREPLACE);
  if (r == 0 || (errno != EINVAL && errno != ENOSYS)) return r;
  // This file system has no rename that keeps an existing name; a hard link keeps it too.
  if (::linkat(dirFd, from, dirFd, to, 0) == 0) return ::unlinkat(dirFd, from, 0);
  if (errno == EEXIST) return -1;
  return ::renameat(dirFd, from, dirFd, to);
}

ScopedSyncCalls::ScopedSyncCalls(SyncCalls& calls) : previous_(gCalls.exchange(&calls)) {}
ScopedSyncCalls::~ScopedSyncCalls() { gCalls.store(previous_); }

bool WriteAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = EIO;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

bool WriteAll(int fd, std::span<const std::string_view> pieces) {
  constexpr int kMost = 256;  // well below any system's limit on one call
  iovec iov[kMost];
  std::size_t next = 0;    // the first piece not yet written whole
  std::size_t offset = 0;  // what of it is written
  while (next < pieces.size()) {
    int n = 0;
    for (std::size_t k = next; k < pieces.size() && n < kMost; ++k) {
      const std::string_view piece = k == next ? pieces[k].substr(offset) : pieces[k];
      if (piece.empty()) continue;
      iov[n].iov_base = const_cast<char*>(piece.data());
      iov[n].iov_len = piece.size();
      ++n;
    }
    if (n == 0) break;
    const ssize_t written = ::writev(fd, iov, n);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (written == 0) {
      errno = EIO;
      return false;
    }
    // Past what was written: whole pieces, then into the next one.
    std::size_t left = static_cast<std::size_t>(written);
    while (next < pieces.size()) {
      const std::size_t rest = pieces[next].size() - offset;
      if (left < rest) {
        offset += left;
        break;
      }
      left -= rest;
      ++next;
      offset = 0;
    }
  }
  return true;
}

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileIdentity{st.st_dev, st.st_ino, path};
}

std::optional<FileIdentity> IdentityOf(int fd, const std::string& path) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return std::nullopt;
  return FileIdentity{st.st_dev, st.st_ino, path};
}

void ReplaceFile(const std::string& path, const ContentWriter& write,
                 const ReplaceOptions& options) {
  for (int attempt = 0;; ++attempt) {
    // Another program swapping the name back and forth is a file in use.
    if (attempt == 5) throw Failure(FailureKind::FileInUse, path);
    Target t;
    if (!OpenTarget(path, options, t)) continue;
    if (t.special) {
      WriteSpecial(path, t, write);
      return;
    }
    const bool exists = t.lock.valid();
    // Other hard links would keep the old contents under their names; in a shared folder a
    // planted link is another matter, and the name gets a file of its own.
    const bool keepLinks = exists && t.st.st_nlink > 1 && !IsSharedFolder(t.folder);
    // Written in place, this writer makes no temporary; a killed one's may still be there.
    if (keepLinks) RemoveStaleTemporaries(t.at.dir.get(), t.at.name);
    Outcome outcome = keepLinks ? Outcome::InPlace : WriteAndRename(path, t, write);
    if (outcome == Outcome::InPlace) {
      WriteInPlace(path, t, write);
      outcome = Outcome::Done;
    }
    if (outcome == Outcome::Done) return;
  }
}

void ReplaceFileAtomically(const std::string& path, std::string_view bytes,
                           const ReplaceOptions& options) {
  ReplaceFile(
      path, [bytes](ContentSink& out) { out.Append(bytes); }, options);
}

void ReplaceFileAtomically(const std::string& path, std::span<const std::string_view> pieces,
                           const ReplaceOptions& options) {
  ReplaceFile(
      path, [pieces](ContentSink& out) { out.AppendPieces(pieces); }, options);
}

std::string FailureReason(const Failure& failure) {
  if (failure.systemError() == 0) return failure.description();
  std::string reason = std::strerror(failure.systemError());
  if (const auto* system = dynamic_cast<const SystemFailure*>(&failure)) {
    if (!system->note().empty()) reason += " (" + system->note() + ")";
  }
  return reason;
}

std::string ReadFileLocked(const std::string& path) {
  return ReadFileHead(path, kNoLimit, kNoLimit, /*sharedLock=*/true);
}

}  // namespace tolvane
