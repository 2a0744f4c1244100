#pragma once
// Writing files so that a failure never costs the user the previous contents: a replacement
// goes to a temporary in the same directory and is renamed over the target only when every
// byte is on disk. Exclusive access is an advisory flock on the target.

#include <string>
#include <string_view>

#include "common/unique_fd.hpp"

namespace tolvane {

// The calls that put a written file on disk and in place: fsync of the new file, rename over
// the target, fsync of the folder. A test puts its own in place to see their order or to make
// one of them fail; the program uses the system's.
class SyncCalls {
 public:
  virtual ~SyncCalls() = default;
  virtual int Fsync(int fd);
  virtual int Rename(const char* from, const char* to);
};

// Puts calls in place of the system's for as long as it lives (one at a time, tests only).
class ScopedSyncCalls {
 public:
  explicit ScopedSyncCalls(SyncCalls& calls);
  ~ScopedSyncCalls();
  ScopedSyncCalls(const ScopedSyncCalls&) = delete;
  ScopedSyncCalls& operator=(const ScopedSyncCalls&) = delete;

 private:
  SyncCalls* previous_;
};

// Replaces the file at path with bytes. Holds flock(LOCK_EX | LOCK_NB) on the target while
// writing and renaming; a lock held elsewhere is Failure(FileInUse). Every other failure is
// the Failure of its errno (detail: the path). On failure the previous file is unchanged and
// no temporary is left behind; the temporaries of a writer that was killed are removed by the
// next replacement of the same file. A symbolic link is followed: the file it names is replaced.
void ReplaceFileAtomically(const std::string& path, std::string_view bytes);

// An existing file opened for appending under an exclusive advisory lock. Throws Failure.
class LockedAppendFile {
 public:
  // FileNotFound when the file does not exist (it is never created here), FileInUse when it
  // is locked elsewhere.
  explicit LockedAppendFile(const std::string& path);
  ~LockedAppendFile();
  LockedAppendFile(const LockedAppendFile&) = delete;
  LockedAppendFile& operator=(const LockedAppendFile&) = delete;

  // Appends all bytes or throws; what was written before a failure stays in the file.
  void Append(std::string_view bytes);
  // Flushes to disk and closes; throws when the data may not have reached the disk.
  void Close();

 private:
  std::string path_;
  UniqueFd fd_;
};

// Reads a whole regular file under a shared advisory lock, so that a writer that locks the
// file cannot change it meanwhile. Throws Failure (FileInUse while a writer holds the lock).
std::string ReadFileLocked(const std::string& path);

// Writes all bytes to fd, retrying short writes and EINTR. False with errno set on failure.
bool WriteAll(int fd, std::string_view bytes);

}  // namespace tolvane
