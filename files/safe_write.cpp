#include "files/safe_write.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "common/failure.hpp"
#include "common/text_lines.hpp"
#include "common/unique_fd.hpp"

namespace tolvane {

namespace {

SyncCalls gSystemCalls;
std::atomic<SyncCalls*> gCalls{&gSystemCalls};

SyncCalls& Calls() { return *gCalls.load(std::memory_order_acquire); }

[[noreturn]] void ThrowErrno(int err, const std::string& path) {
  throw Failure(FailureFromErrno(err), path);
}

std::string DirectoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a symbolic link points at, so that replacing keeps the link intact.
std::string ResolveTarget(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) != nullptr) return resolved;
  }
  return path;
}

// Opens the target for locking without truncating it; creates it when absent.
int OpenForLock(const std::string& path, bool& created) {
  created = false;
  for (int attempt = 0; attempt < 3; ++attempt) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0 || errno != ENOENT) return fd;
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      created = true;
      return fd;
    }
    if (errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

void LockExclusive(int fd, const std::string& path) {
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) throw Failure(FailureKind::FileInUse, path);
    ThrowErrno(errno, path);
  }
}

int CreateTemporary(const std::string& target, std::string& tempPath) {
  static std::atomic<unsigned> counter{0};
  const std::string stem = DirectoryOf(target) + "/." + BaseNameOf(target) + ".tmp";
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned long tag = (static_cast<unsigned long>(::getpid()) << 20) ^
                        (static_cast<unsigned long>(std::time(nullptr)) << 8) ^ counter++;
    tempPath = stem + std::to_string(tag);
    int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// A writer killed half-way (power cut, SIGKILL) leaves its temporary behind. The next writer
// of the same file removes those whose writer is gone: a live writer holds a lock on its own.
void RemoveStaleTemporaries(const std::string& target) {
  const std::string prefix = "." + BaseNameOf(target) + ".tmp";
  const std::string dir = DirectoryOf(target);
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name = e->d_name;
    if (!name.starts_with(prefix) || name.size() == prefix.size() ||
        name.find_first_not_of("0123456789", prefix.size()) != std::string_view::npos) {
      continue;
    }
    const std::string path = dir + "/" + std::string(name);
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat st;
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) ::unlink(path.c_str());
  }
  ::closedir(d);
}

void SyncDirectory(const std::string& dir) {
  // Makes the rename durable; the new file is already complete, so a failure here is ignored.
  const UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.valid()) Calls().Fsync(fd.get());
}

}  // namespace

int SyncCalls::Fsync(int fd) { return ::fsync(fd); }
int SyncCalls::Rename(const char* from, const char* to) { return ::rename(from, to); }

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

void ReplaceFileAtomically(const std::string& path, std::string_view bytes) {
  if (path.empty()) throw Failure(FailureKind::BadFileName, path);
  const std::string target = ResolveTarget(path);

  bool created = false;
  UniqueFd lock(OpenForLock(target, created));
  if (lock.get() < 0) {
    // Not even creating the file found its directory.
    if (errno == ENOENT) throw Failure(FailureKind::PathNotFound, path);
    ThrowErrno(errno, path);
  }

  std::string tempPath;
  // Removes what this call left behind when it fails part way.
  auto cleanUp = [&] {
    int saved = errno;
    if (!tempPath.empty()) ::unlink(tempPath.c_str());
    if (created) {
      struct stat a, b;
      if (::fstat(lock.get(), &a) == 0 && ::stat(target.c_str(), &b) == 0 && a.st_ino == b.st_ino &&
          a.st_dev == b.st_dev && b.st_size == 0) {
        ::unlink(target.c_str());
      }
    }
    errno = saved;
  };

  try {
    struct stat st;
    if (::fstat(lock.get(), &st) != 0) ThrowErrno(errno, path);
    if (S_ISDIR(st.st_mode)) ThrowErrno(EISDIR, path);
    if (!S_ISREG(st.st_mode)) throw Failure(FailureKind::BadFileName, path);
    // Renaming over a file needs only the folder's permission: a file the user made read-only
    // is refused here as writing it in place would be.
    if (!created && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
      ThrowErrno(errno, path);
    }
    LockExclusive(lock.get(), path);

    RemoveStaleTemporaries(target);
    UniqueFd temp(CreateTemporary(target, tempPath));
    if (temp.get() < 0) {
      tempPath.clear();
      ThrowErrno(errno, path);
    }
    // Marks the temporary as in use until this call ends, so no other writer removes it; the
    // second descriptor keeps the lock after the checked close below.
    ::flock(temp.get(), LOCK_EX | LOCK_NB);
    UniqueFd tempInUse(::dup(temp.get()));
    // The replacement keeps the permissions (and, where allowed, the owner) of the file.
    if (::fchmod(temp.get(), st.st_mode & 07777) != 0) ThrowErrno(errno, path);
    if (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) {
      [[maybe_unused]] int ignored = ::fchown(temp.get(), st.st_uid, st.st_gid);
    }
    if (!WriteAll(temp.get(), bytes)) ThrowErrno(errno, path);
    if (Calls().Fsync(temp.get()) != 0) ThrowErrno(errno, path);
    if (temp.Close() != 0) ThrowErrno(errno, path);
    if (Calls().Rename(tempPath.c_str(), target.c_str()) != 0) ThrowErrno(errno, path);
    tempPath.clear();
    created = false;
  } catch (...) {
    cleanUp();
    throw;
  }
  SyncDirectory(DirectoryOf(target));
}

LockedAppendFile::LockedAppendFile(const std::string& path)
    : path_(path), fd_(::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK)) {
  if (!fd_.valid()) ThrowErrno(errno, path);
  struct stat st;
  if (::fstat(fd_.get(), &st) != 0) ThrowErrno(errno, path);
  if (!S_ISREG(st.st_mode)) throw Failure(FailureKind::BadFileName, path);
  LockExclusive(fd_.get(), path);
}

LockedAppendFile::~LockedAppendFile() = default;

void LockedAppendFile::Append(std::string_view bytes) {
  if (!fd_.valid()) throw Failure(FailureKind::DeviceIoError, path_);
  if (!WriteAll(fd_.get(), bytes)) ThrowErrno(errno, path_);
}

void LockedAppendFile::Close() {
  if (!fd_.valid()) return;
  if (Calls().Fsync(fd_.get()) != 0) {
    const int err = errno;
    fd_.reset();
    ThrowErrno(err, path_);
  }
  if (fd_.Close() != 0) ThrowErrno(errno, path_);
}

std::string ReadFileLocked(const std::string& path) {
  return ReadFileHead(path, kNoLimit, kNoLimit, /*sharedLock=*/true);
}

}  // namespace tolvane
