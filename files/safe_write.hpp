#pragma once
// Writing files so that a failure never costs the user the previous contents: a replacement
// goes to a temporary in the same directory and is renamed over the target only when every
// byte is on disk; where a rename cannot keep the file what it is (a folder the user may not
// write in, other hard links, an owner or group a new file could not keep) the file is
// written in place with its old bytes kept to put back. Exclusive access is an advisory
// flock on the target.

#include <sys/types.h>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/failure.hpp"
#include "common/unique_fd.hpp"

namespace tolvane {

// A system call that failed: the failure its errno stands for, and the errno (kept by the
// base, whose text says why in the system's own words), with a note where that text is not
// plain.
class SystemFailure : public Failure {
 public:
  SystemFailure(int error, std::string path)
      : SystemFailure(FailureFromErrno(error), error, std::move(path)) {}
  // note: what the system's text means here, where it is not plain.
  SystemFailure(FailureKind kind, int error, std::string path, std::string note = {})
      : Failure(kind, std::move(path), error), note_(std::move(note)) {}
  int error() const { return systemError(); }
  const std::string& note() const { return note_; }

 private:
  std::string note_;
};

// Why an operation failed, for a tool's message: the system's text (strerror) and its note
// where a system call said it, else the failure's description.
std::string FailureReason(const Failure& failure);

// The calls that put a written file on disk and in place: fsync of the new file, rename over
// the target, fsync of the folder. A test puts its own in place to see their order or to make
// one of them fail; the program uses the system's.
class SyncCalls {
 public:
  virtual ~SyncCalls() = default;
  virtual int Fsync(int fd);
  // Renames within the folder dirFd. With noReplace an existing `to` is kept and the call
  // fails with EEXIST (where the file system cannot tell, the rename is a plain one).
  virtual int Rename(int dirFd, const char* from, const char* to, bool noReplace);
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

// A file that is read while another is written: the written one must not be it.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  std::string path;  // as the user named it, for messages
};
// The file at path (links followed); nothing when there is none.
std::optional<FileIdentity> IdentityOf(const std::string& path);
// The file open on fd, named path.
std::optional<FileIdentity> IdentityOf(int fd, const std::string& path);

// Where a writer puts the new contents, piece by piece. Append writes every byte or throws.
class ContentSink {
 public:
  virtual void Append(std::string_view bytes) = 0;
  // The pieces in order; a file's sink writes them with one gathering write.
  virtual void AppendPieces(std::span<const std::string_view> pieces) {
    for (std::string_view piece : pieces) Append(piece);
  }
  // Lets the system start putting what was appended so far on disk, so that the sync at the
  // end has less left to wait for. Only a matter of speed; a failure shows at that sync.
  virtual void StartWriteback() {}

 protected:
  ~ContentSink() = default;
};
using ContentWriter = std::function<void(ContentSink&)>;

struct ReplaceOptions {
  // Refused as the target before anything is written: Failure(TargetIsInput), detail the
  // input's path.
  std::vector<FileIdentity> inputs;
  // A character device or a fifo as the target (/dev/null, /dev/full, a named pipe) is
  // written in place, as the kernel lets the user write it, instead of refused as
  // BadFileName: nothing can be renamed over it. So is one of the process's own open files
  // named through /proc (/dev/stdout, /dev/fd/N), whatever it is: written where it stands,
  // so that a shell's ">>" appends. The bytes go out only once the writer has made them all.
  // A fifo that nobody reads fails at once (ENXIO) rather than waiting for a reader.
  bool specialFilesInPlace = false;
};

// Replaces the file at path with what write appends. Holds flock(LOCK_EX | LOCK_NB) on the
// target while writing; a lock held elsewhere is Failure(FileInUse). Every other failure is
// the Failure of its errno (detail: the path), or what write threw. On failure the previous
// file is unchanged and no temporary is left behind; a new file appears only once complete.
// The temporaries of a writer that was killed are removed by the next replacement of the same
// file, written in place or not: those of the user's own, not in use, whose writer is gone or
// that are older than a minute. A replaced file is closed on the background closing thread
// (WaitForBackgroundCloses).
//
// Symbolic links are followed, in the folders and as the file itself, only where the kernel's
// rule for shared folders would follow them: the link is the writer's own, or its folder is
// not both sticky and writable by all, or the link's owner owns that folder. Any other link
// is Failure(UnsafeLink) and nothing is written. A link that leads to no file is
// Failure(BrokenLink). In such a shared folder a file that belongs neither to the writer nor
// to the folder's owner is not written either (PermissionDenied).
void ReplaceFile(const std::string& path, const ContentWriter& write,
                 const ReplaceOptions& options = {});

// ReplaceFile with these bytes.
void ReplaceFileAtomically(const std::string& path, std::string_view bytes,
                           const ReplaceOptions& options = {});
// ReplaceFile with these pieces, one after the other.
void ReplaceFileAtomically(const std::string& path, std::span<const std::string_view> pieces,
                           const ReplaceOptions& options = {});

// Reads a whole regular file under a shared advisory lock, so that a writer that locks the
// file cannot change it meanwhile. Throws Failure (FileInUse while a writer holds the lock).
std::string ReadFileLocked(const std::string& path);

// Writes all bytes to fd, retrying short writes and EINTR. False with errno set on failure.
bool WriteAll(int fd, std::string_view bytes);
// The pieces one after the other, gathered into as few writes as the system allows.
bool WriteAll(int fd, std::span<const std::string_view> pieces);

// ---- For a writer of its own that replaces a file by renaming ----

// Creates a temporary for the file `name` in the folder dirFd (a name the clean-up below
// knows), open for writing with mode and locked as in use. -1 with errno set on failure.
int CreateTemporaryBeside(int dirFd, const std::string& name, mode_t mode, std::string& tempName);
// Removes the temporaries of `name` in dirFd that writers which were killed left behind.
void RemoveStaleTemporariesOf(int dirFd, const std::string& name);
// Renames within dirFd through the calls in place (see SyncCalls).
int RenameInFolder(int dirFd, const char* from, const char* to);

// A file opened for writing where ReplaceFile would reach it, with its folder (an O_PATH
// descriptor) and its name there.
struct WritableFile {
  UniqueFd file;
  UniqueFd dir;
  std::string name;
};
// Opens path with O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | extraFlags (created with mode
// when missing). Links are followed as ReplaceFile follows them, and in a shared folder another
// user's file is refused as there. Throws Failure (detail: the path).
WritableFile OpenForWriting(const std::string& path, int extraFlags, mode_t mode);

}  // namespace tolvane
