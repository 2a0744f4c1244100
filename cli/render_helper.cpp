#include "cli/render_helper.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "common/own_folder.hpp"
#include "common/unique_fd.hpp"

extern char** environ;

namespace tolvane {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The helper's messages kept for the user, and the most it may write of them: Qt's warnings
// take a few lines, a flood of them is a helper gone wrong.
constexpr std::size_t kKeptMessages = std::size_t{16} << 10;
constexpr std::size_t kMostMessages = std::size_t{1} << 20;

std::string Seconds(milliseconds ms) {
  const long long n = ms.count();
  std::string s = std::to_string(n / 1000);
  // Appended piece by piece: GCC 12 warns falsely of overlap in "." + std::to_string(...).
  if (n % 1000 != 0) {
    s += '.';
    s += std::to_string(n % 1000 / 100);
  }
  s += " s";
  return s;
}

// Both ends above the standard descriptors, so that dup2 onto 0, 1 and 2 always copies.
bool Pipe(UniqueFd& readEnd, UniqueFd& writeEnd) {
  int fds[2];
  // Close-on-exec keeps these descriptors out of the helper, which gets only the copies dup2
  // makes. If it inherited inWrite, its standard input would never end.
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  UniqueFd ends[2] = {UniqueFd(fds[0]), UniqueFd(fds[1])};
  for (UniqueFd& end : ends) {
    if (end.get() > 2) continue;
    const int moved = ::fcntl(end.get(), F_DUPFD_CLOEXEC, 3);
    if (moved < 0) return false;
    end = UniqueFd(moved);
  }
  readEnd = std::move(ends[0]);
  writeEnd = std::move(ends[1]);
  return true;
}

class SpawnAttributes {
 public:
  SpawnAttributes() { ::posix_spawnattr_init(&attributes_); }
  ~SpawnAttributes() { ::posix_spawnattr_destroy(&attributes_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  // The child leads a new process group, whose id is its pid.
  bool OwnGroup() {
    return ::posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETPGROUP) == 0 &&
           ::posix_spawnattr_setpgroup(&attributes_, 0) == 0;
  }
  posix_spawnattr_t* get() { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

// While a helper runs, what it starts and leaves when it ends becomes this process's child
// rather than init's, so that the whole group can be reaped before the tool goes on. Set
// with the first helper and unset with the last, unless a caller of this process's own had
// set it already.
int subreaperHolders = 0;
bool subreaperOurs = false;

void HoldSubreaper() {
  if (subreaperHolders++ > 0) return;
  int was = 0;
  subreaperOurs = ::prctl(PR_GET_CHILD_SUBREAPER, &was) == 0 && was == 0 &&
                  ::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
}

void ReleaseSubreaper() {
  if (--subreaperHolders > 0) return;
  if (subreaperOurs) ::prctl(PR_SET_CHILD_SUBREAPER, 0);
  subreaperOurs = false;
}

// Kills the group led by `pid` and reaps its leader and whatever else of it is this
// process's; false, with errno, when the leader cannot be waited for.
bool KillAndReap(pid_t pid, int& status) {
  ::kill(-pid, SIGKILL);
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  while (::waitpid(-pid, nullptr, 0) > 0 || errno == EINTR) {
  }
  return true;
}

class SpawnActions {
 public:
  SpawnActions() { ::posix_spawn_file_actions_init(&actions_); }
  ~SpawnActions() { ::posix_spawn_file_actions_destroy(&actions_); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  // Only records the copy, which is made in the new process when it starts.
  bool Dup(int from, int to) {
    return ::posix_spawn_file_actions_adddup2(&actions_, from, to) == 0;
  }
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

// A write to a helper that has ended gives EPIPE instead of ending the tool.
class NoBrokenPipeSignal {
 public:
  NoBrokenPipeSignal() { previous_ = std::signal(SIGPIPE, SIG_IGN); }
  ~NoBrokenPipeSignal() { std::signal(SIGPIPE, previous_); }
  NoBrokenPipeSignal(const NoBrokenPipeSignal&) = delete;
  NoBrokenPipeSignal& operator=(const NoBrokenPipeSignal&) = delete;

 private:
  void (*previous_)(int) = SIG_DFL;
};

}  // namespace

std::vector<std::string> RenderHelperPlaces() {
  const std::string folder = OwnFolder();
  // With no folder, the names below would be looked up from the current directory.
  if (folder.empty()) return {};
  return {folder + kRenderHelperName, folder + TOLVANE_RENDER_HELPER_PLACE + kRenderHelperName};
}

std::optional<std::string> FindRenderHelper(std::string* unusable) {
  std::string problem;
  for (const std::string& place : RenderHelperPlaces()) {
    struct stat st {};
    if (::stat(place.c_str(), &st) != 0) {
      if (errno != ENOENT && errno != ENOTDIR && problem.empty()) {
        problem = place + " cannot be looked at: " + std::strerror(errno);
      }
      continue;
    }
    if (!S_ISREG(st.st_mode)) {
      if (problem.empty()) {
        problem = place + " is not executable: " +
                  (S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "it is not a regular file");
      }
      continue;
    }
    if (::access(place.c_str(), X_OK) == 0) return place;
    if (problem.empty()) problem = place + " is not executable: " + std::strerror(errno);
  }
  if (unusable) *unusable = problem;
  return std::nullopt;
}

std::vector<std::string> HelperEnvironment(char** environment) {
  std::vector<std::string> env;
  bool platform = false;
  for (char** e = environment; e && *e; ++e) {
    const std::string_view entry(*e);
    if (entry.starts_with("QT_QPA_PLATFORM=")) {
      if (entry.size() == std::strlen("QT_QPA_PLATFORM=")) continue;  // empty: none chosen
      platform = true;
    }
    env.emplace_back(entry);
  }
  if (!platform) env.emplace_back("QT_QPA_PLATFORM=offscreen");
  return env;
}

std::unique_ptr<StartedHelper> StartedHelper::Start(const std::string& helper,
                                                    std::string& failure) {
  UniqueFd inRead, inWrite, outRead, outWrite, errRead, errWrite;
  if (!Pipe(inRead, inWrite) || !Pipe(outRead, outWrite) || !Pipe(errRead, errWrite)) {
    failure = std::string("no pipe to it: ") + std::strerror(errno);
    return nullptr;
  }
  SpawnActions actions;
  if (!actions.Dup(inRead.get(), 0) || !actions.Dup(outWrite.get(), 1) ||
      !actions.Dup(errWrite.get(), 2)) {
    failure = "cannot set up its standard input and output";
    return nullptr;
  }
  SpawnAttributes attributes;
  if (!attributes.OwnGroup()) {
    failure = "cannot give it a process group of its own";
    return nullptr;
  }
  std::vector<std::string> env = HelperEnvironment(environ);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = helper;
  char* argv[] = {program.data(), nullptr};

  std::unique_ptr<StartedHelper> started(new StartedHelper);
  started->path_ = helper;
  HoldSubreaper();
  started->subreaper_ = true;
  if (const int e = ::posix_spawn(&started->pid_, helper.c_str(), actions.get(), attributes.get(),
                                  argv, envp.data());
      e != 0) {
    started->pid_ = -1;
    failure = std::string("cannot start it: ") + std::strerror(e);
    return nullptr;
  }
  ::fcntl(inWrite.get(), F_SETFL, ::fcntl(inWrite.get(), F_GETFL) | O_NONBLOCK);
  started->inWrite_ = std::move(inWrite);
  started->outRead_ = std::move(outRead);
  started->errRead_ = std::move(errRead);
  return started;
}

StartedHelper::~StartedHelper() { End(); }

void StartedHelper::End() {
  inWrite_.reset();
  outRead_.reset();
  errRead_.reset();
  if (pid_ > 0) {
    int status = 0;
    KillAndReap(pid_, status);
    pid_ = -1;
  }
  if (subreaper_) ReleaseSubreaper();
  subreaper_ = false;
}

HelperRun StartedHelper::Run(std::string_view request, const HelperLimits& limits,
                             const HelperWatch& watch) {
  HelperRun run;
  if (pid_ <= 0) {
    run.failure = "it was given a picture to draw already";
    return run;
  }
  run.started = true;
  const NoBrokenPipeSignal noSignal;
  UniqueFd& inWrite = inWrite_;
  UniqueFd& outRead = outRead_;
  UniqueFd& errRead = errRead_;
  const pid_t pid = pid_;

  const Clock::time_point start = Clock::now();
  Clock::time_point heard = start;
  // Past a limit, the reason; the helper is then killed.
  const auto overdue = [&](Clock::time_point now) -> std::string {
    if (now >= start + limits.total) {
      return std::string(kRenderHelperName) + " took longer than " + Seconds(limits.total) +
             " and was stopped";
    }
    if (now >= heard + limits.silence) {
      return std::string(kRenderHelperName) + " was silent for " + Seconds(limits.silence) +
             " and was stopped";
    }
    return {};
  };
  const auto waitMs = [&](Clock::time_point now) {
    const Clock::time_point until = std::min(start + limits.total, heard + limits.silence);
    return static_cast<int>(
        std::chrono::ceil<milliseconds>(std::max(until - now, Clock::duration::zero())).count());
  };

  std::size_t sent = 0;
  std::size_t messages = 0;
  bool stopped = false;
  if (request.empty()) inWrite.reset();
  char buf[65536];
  while (!stopped && (inWrite.valid() || outRead.valid() || errRead.valid())) {
    if (std::string why = overdue(Clock::now()); !why.empty()) {
      run.failure = std::move(why);
      stopped = true;
      break;
    }
    pollfd fds[3] = {
        {inWrite.get(), POLLOUT, 0}, {outRead.get(), POLLIN, 0}, {errRead.get(), POLLIN, 0}};
    const int ready = ::poll(fds, 3, waitMs(Clock::now()));
    if (ready == 0) continue;
    if (ready < 0) {
      if (errno == EINTR) continue;
      run.failure = std::string("cannot wait for it: ") + std::strerror(errno);
      stopped = true;
      break;
    }
    if (fds[0].revents & (POLLOUT | POLLERR | POLLHUP)) {
      const ssize_t n = ::write(inWrite.get(), request.data() + sent, request.size() - sent);
      if (n > 0) {
        sent += static_cast<std::size_t>(n);
        heard = Clock::now();
      }
      // A helper that stopped reading has said why on its standard error.
      if ((n < 0 && errno != EAGAIN && errno != EINTR) || sent == request.size()) inWrite.reset();
    }
    for (int i = 1; i < 3 && !stopped; ++i) {
      if (!(fds[i].revents & (POLLIN | POLLERR | POLLHUP))) continue;
      UniqueFd& fd = i == 1 ? outRead : errRead;
      const ssize_t n = ::read(fd.get(), buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        fd.reset();
        continue;
      }
      heard = Clock::now();
      const auto got = static_cast<std::size_t>(n);
      std::string why;
      if (i == 1) {
        if (got > limits.mostOutput - std::min(run.out.size(), limits.mostOutput)) {
          why = std::string(kRenderHelperName) + "'s answer is larger than the " +
                std::to_string(limits.mostOutput) + " bytes this picture can take; it was stopped";
        } else {
          run.out.append(buf, got);
          if (watch) why = watch(run.out);
        }
      } else {
        run.err.append(buf, std::min(got, kKeptMessages - std::min(run.err.size(), kKeptMessages)));
        messages += got;
        if (messages > kMostMessages) {
          run.err.clear();  // a flood says nothing worth repeating
          why = std::string(kRenderHelperName) + " wrote more than " +
                std::to_string(kMostMessages >> 20) + " MiB of messages and was stopped";
        }
      }
      if (!why.empty()) {
        run.failure = std::move(why);
        stopped = true;
      }
    }
  }
  inWrite.reset();
  outRead.reset();
  errRead.reset();

  // Its outputs are closed: wait, within the limits, for it to end, without reaping it yet, so
  // that its pid still names its group. Its end is seen at once through a descriptor of the
  // process where the kernel gives one, else within a short sleep.
  const UniqueFd ended(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
  while (!stopped) {
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
      if (errno == EINTR) continue;
      run.failure = std::string("cannot wait for it: ") + std::strerror(errno);
      stopped = true;
      break;
    }
    if (info.si_pid == pid) break;
    if (std::string why = overdue(Clock::now()); !why.empty()) {
      run.failure = std::move(why);
      stopped = true;
      break;
    }
    if (ended.valid()) {
      pollfd end{ended.get(), POLLIN, 0};
      ::poll(&end, 1, waitMs(Clock::now()));
    } else {
      ::poll(nullptr, 0, std::min(waitMs(Clock::now()), 10));
    }
  }
  // Whatever it started goes with it, whether it ended or is ended.
  int status = 0;
  const bool reaped = KillAndReap(pid, status);
  const int waitError = errno;
  pid_ = -1;
  End();
  if (!reaped) {
    run.failure = std::string("cannot wait for it: ") + std::strerror(waitError);
    return run;
  }
  if (WIFEXITED(status)) {
    run.exitStatus = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    run.signal = WTERMSIG(status);
  }
  return run;
}

}  // namespace tolvane
