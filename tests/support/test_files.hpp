#pragma once
// Test helpers for files and child processes: a private temporary directory, whole-file reads
// and writes, and the built program started as a child with an environment of its own.

#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

namespace tolvane::test_support {

namespace fs = std::filesystem;

// A fresh directory (mode 0700), removed with everything in it at the end, also when a test
// took the write or search bits away from parts of it.
class TempDir {
 public:
  // The directory is made in parent, named prefix and six random characters.
  explicit TempDir(std::string_view prefix = "tolvane_test_",
                   const fs::path& parent = fs::temp_directory_path()) {
    std::string tmpl = (parent / (std::string(prefix) + "XXXXXX")).string();
    if (::mkdtemp(tmpl.data()) == nullptr) {
      throw std::system_error(errno, std::generic_category(), "mkdtemp " + tmpl);
    }
    path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    // Each directory gets its bits back before the iterator goes into it. Links are skipped:
    // the bits would land on whatever they point at.
    fs::recursive_directory_iterator it(path_, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      std::error_code ignored;
      if (!it->is_symlink(ignored)) {
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
      }
    }
    fs::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const fs::path& path() const { return path_; }
  // Ends in "/", as the program's working directory does.
  std::string Dir() const { return path_.string() + "/"; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  // Every name in the directory, sorted, so a leftover temporary shows up.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(path_)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  fs::path path_;
};

// The whole file as bytes; empty when it cannot be read.
inline std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the file with exactly these bytes.
inline void Put(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// This process's environment less every entry that one of own ("NAME=value") names.
inline std::vector<std::string> InheritedEnvironment(const std::vector<std::string>& own) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    for (const std::string& o : own) {
      replaced = replaced || entry.rfind(o.substr(0, o.find('=') + 1), 0) == 0;
    }
    if (!replaced) env.push_back(entry);
  }
  return env;
}

// Starts program with arguments in workingDirectory, with this process's environment where
// each "NAME=value" of environment replaces NAME. Its output and errors go to the end of log.
// In the child, 126 means the directory could not be entered, 127 that the program would not
// start. inChild, when given, runs in the child just before the program starts (a limit).
inline pid_t StartProgram(std::string program, const fs::path& workingDirectory,
                          const std::vector<std::string>& environment, const fs::path& log,
                          const std::function<void()>& inChild = {},
                          std::vector<std::string> arguments = {}) {
  std::vector<std::string> env = InheritedEnvironment(environment);
  env.insert(env.end(), environment.begin(), environment.end());
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(workingDirectory.c_str()) != 0) ::_exit(126);
    if (std::FILE* out = std::fopen(log.c_str(), "a")) {
      ::dup2(fileno(out), 1);
      ::dup2(fileno(out), 2);
    }
    if (inChild) inChild();
    std::vector<char*> argv{program.data()};
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  return pid;
}

// Waits for the child to end, through signals that interrupt the wait; its wait status.
inline int WaitFor(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// The wait status once the child has ended, nothing if it still runs after timeout.
inline std::optional<int> WaitFor(pid_t pid, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return status;
    if (std::chrono::steady_clock::now() > end) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

inline bool ExitedWith(const std::optional<int>& status, int code) {
  return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
}

// Makes path a sparse file of that size (a file of no blocks that a reader must hold whole).
inline bool MakeSparseFile(const std::string& path, off_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool ok = ::ftruncate(fd, size) == 0;
  return ::close(fd) == 0 && ok;
}

// Lets this process use only headroom bytes more address space than it has now, so that a
// larger allocation throws std::bad_alloc. False when the limit could not be set.
inline bool LimitAddressSpace(rlim_t headroom) {
  // Heap that was freed before would otherwise still be there to use.
  ::malloc_trim(0);
  long pages = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  const rlim_t limit = static_cast<rlim_t>(pages) * ::sysconf(_SC_PAGESIZE) + headroom;
  const rlimit rl{limit, limit};
  return pages != 0 && ::setrlimit(RLIMIT_AS, &rl) == 0;
}

// Runs body in a child that may use only a little more address space than it has (headroom),
// so that a large allocation throws std::bad_alloc; the child's exit code, or -1 when it did
// not end normally. body returns the exit code; 90 means the limit could not be set.
template <typename Body>
int ExitCodeWithLittleMemory(Body body, rlim_t headroom = rlim_t{1} << 30) {
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (!LimitAddressSpace(headroom)) ::_exit(90);
    ::_exit(body());
  }
  const int status = WaitFor(pid);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace tolvane::test_support
