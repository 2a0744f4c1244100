#include "files/safe_write_temporaries.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <limits>
#include <string>
#include <string_view>

#include "common/unique_fd.hpp"
#include "files/safe_write.hpp"

namespace tolvane {

namespace {

// The longest name most file systems take; a temporary's name must fit it too.
constexpr std::size_t kMaxName = 255;

// The start of every temporary's name for the file `name`, short enough that the tag after
// it still fits a name.
std::string TemporaryPrefix(const std::string& name) {
  constexpr std::size_t kRoom = kMaxName - std::char_traits<char>::length("..tmp") - 20;
  return "." + name.substr(0, kRoom) + ".tmp";
}

// A temporary's tag is its writer's process id and then kTagCount digits of its own, so that
// the next writer can tell whether the one that made it is still there.
constexpr unsigned kTagCount = 1000000;
constexpr std::size_t kTagDigits = 7;  // the count's digits after a leading 1

// Whether the writer that made the temporary of this tag may still be at work on it: it may
// not have locked it yet. A tag without a process id is an old one's.
bool WriterMayBeAlive(std::string_view tag, const struct stat& st) {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  if (now.tv_sec - st.st_mtim.tv_sec > 60) return false;
  if (tag.size() <= kTagDigits || tag.size() > kTagDigits + 10) return false;
  const long long id = std::stoll(std::string(tag.substr(0, tag.size() - kTagDigits)));
  if (id <= 0 || id > std::numeric_limits<pid_t>::max()) return false;
  return ::kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM;
}

}  // namespace

int CreateTemporary(int dir, const std::string& name, mode_t mode, std::string& tempName) {
  static std::atomic<unsigned> counter{static_cast<unsigned>(std::time(nullptr))};
  const std::string prefix = TemporaryPrefix(name);
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempName =
        prefix + std::to_string(::getpid()) + std::to_string(kTagCount + counter++ % kTagCount);
    int fd = ::openat(dir, tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// A writer killed half-way (power cut, SIGKILL) leaves its temporary behind. The next writer
// of the same file removes those whose writer is gone: a live writer holds a lock on its own,
// from just after it made it; so an unlocked one younger than a minute is kept while a
// process of its writer's id runs. Only the user's own are removed: in a folder others write
// in, theirs are not ours to judge. True when a live writer was seen.
bool RemoveStaleTemporaries(int dir, const std::string& name) {
  const std::string prefix = TemporaryPrefix(name);
  const int listFd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listFd < 0) return false;
  DIR* d = ::fdopendir(listFd);
  if (d == nullptr) {
    ::close(listFd);
    return false;
  }
  bool inUse = false;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view entry = e->d_name;
    if (!entry.starts_with(prefix) || entry.size() == prefix.size() ||
        entry.find_first_not_of("0123456789", prefix.size()) != std::string_view::npos) {
      continue;
    }
    UniqueFd fd(::openat(dir, e->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat st;
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (st.st_uid != ::geteuid()) continue;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
      inUse = true;
    } else if (!WriterMayBeAlive(entry.substr(prefix.size()), st)) {
      ::unlinkat(dir, e->d_name, 0);
    }
  }
  ::closedir(d);
  return inUse;
}

int CreateTemporaryBeside(int dirFd, const std::string& name, mode_t mode, std::string& tempName) {
  const int fd = CreateTemporary(dirFd, name, mode, tempName);
  if (fd >= 0) ::flock(fd, LOCK_EX | LOCK_NB);  // in use until its writer lets go
  return fd;
}

void RemoveStaleTemporariesOf(int dirFd, const std::string& name) {
  RemoveStaleTemporaries(dirFd, name);
}

}  // namespace tolvane
