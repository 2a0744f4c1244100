/*
 * Finds the picture helper from the running program's own folder, starts it and trades one request
 * for one picture. RunRenderHelper makes three pipes, closes the helper's ends once it has
 * started, and serves its own three ends from one poll loop, so a full pipe in one direction does
 * not hold up the others. The loop ends when all three are closed, or on a timeout or poll error,
 * and the helper is then waited for. A helper that exits with an error does not set failure, so
 * callers have to look at exitStatus and signal too.
 */
#include "cli/render_helper.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "common/unique_fd.hpp"

extern char** environ;

namespace tolvane {
namespace {

// The most a picture may take; past it the helper is taken to have gone wrong.
constexpr std::size_t kMostOutput = std::size_t{1} << 30;
// The largest map is drawn in a few seconds: a helper silent for this long hangs.
constexpr int kMostSilenceMs = 5 * 60 * 1000;

std::string OwnFolder() {
  std::string path(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  // readlink cuts a long path without an error, so a result that fills the whole buffer may be
  // incomplete and is refused.
  if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) return {};
  path.resize(static_cast<std::size_t>(n));
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return path.substr(0, slash + 1);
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

std::optional<std::string> FindRenderHelper() {
  for (const std::string& place : RenderHelperPlaces()) {
    if (::access(place.c_str(), X_OK) == 0) return place;
  }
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

HelperRun RunRenderHelper(const std::string& helper, std::string_view request) {
  HelperRun run;
  UniqueFd inRead, inWrite, outRead, outWrite, errRead, errWrite;
  if (!Pipe(inRead, inWrite) || !Pipe(outRead, outWrite) || !Pipe(errRead, errWrite)) {
    run.failure = std::string("no pipe to it: ") + std::strerror(errno);
    return run;
  }
  SpawnActions actions;
  if (!actions.Dup(inRead.get(), 0) || !actions.Dup(outWrite.get(), 1) ||
      !actions.Dup(errWrite.get(), 2)) {
    run.failure = "cannot set up its standard input and output";
    return run;
  }
  std::vector<std::string> env = HelperEnvironment(environ);
  std::vector<char*> envp;
  // envp points into env's strings, so env must stay unchanged until the helper is started.
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = helper;
  char* argv[] = {program.data(), nullptr};

  const NoBrokenPipeSignal noSignal;
  pid_t pid = -1;
  if (const int e = ::posix_spawn(&pid, helper.c_str(), actions.get(), nullptr, argv, envp.data());
      e != 0) {
    run.failure = std::string("cannot start it: ") + std::strerror(e);
    return run;
  }
  run.started = true;
  // While this process held outWrite or errWrite, reading the other end would never come to an end
  // of file.
  inRead.reset();
  outWrite.reset();
  errWrite.reset();
  ::fcntl(inWrite.get(), F_SETFL, ::fcntl(inWrite.get(), F_GETFL) | O_NONBLOCK);

  std::size_t sent = 0;
  if (request.empty()) inWrite.reset();
  char buf[65536];
  while (inWrite.get() >= 0 || outRead.get() >= 0 || errRead.get() >= 0) {
    // A closed end has a negative descriptor, which poll skips with revents 0.
    pollfd fds[3] = {
        {inWrite.get(), POLLOUT, 0}, {outRead.get(), POLLIN, 0}, {errRead.get(), POLLIN, 0}};
    // The time starts afresh at each call, so it bounds a silence and not the whole run.
    const int ready = ::poll(fds, 3, kMostSilenceMs);
    if (ready == 0) {
      ::kill(pid, SIGKILL);
      run.failure = "it did nothing for " + std::to_string(kMostSilenceMs / 60000) +
                    " minutes and was stopped";
      break;
    }
    if (ready < 0) {
      if (errno == EINTR) continue;
      ::kill(pid, SIGKILL);
      run.failure = std::string("cannot wait for it: ") + std::strerror(errno);
      break;
    }
    if (fds[0].revents & (POLLOUT | POLLERR | POLLHUP)) {
      // The pipe does not block, so a write may take only part of the request; sent marks where
      // the next one goes on.
      const ssize_t n = ::write(inWrite.get(), request.data() + sent, request.size() - sent);
      if (n > 0) sent += static_cast<std::size_t>(n);
      // A helper that stopped reading has said why on its standard error.
      if ((n < 0 && errno != EAGAIN && errno != EINTR) || sent == request.size()) inWrite.reset();
    }
    for (int i = 1; i < 3; ++i) {
      if (!(fds[i].revents & (POLLIN | POLLERR | POLLHUP))) continue;
      UniqueFd& fd = i == 1 ? outRead : errRead;
      std::string& to = i == 1 ? run.out : run.err;
      // Past the limit the bytes are still read but dropped, so the helper does not block on a
      // full pipe. The size is tested before the append, so out can pass 1 GiB by up to 65535
      // bytes.
      const ssize_t n = ::read(fd.get(), buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        fd.reset();
      } else if (to.size() < kMostOutput) {
        to.append(buf, static_cast<std::size_t>(n));
      }
    }
  }
  inWrite.reset();
  outRead.reset();
  errRead.reset();
  int status = 0;
  // Also runs after a kill, so that the ended helper does not stay as a zombie.
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      run.failure = std::string("cannot wait for it: ") + std::strerror(errno);
      return run;
    }
  }
  if (WIFEXITED(status)) {
    run.exitStatus = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    run.signal = WTERMSIG(status);
  }
  // Output of exactly the limit already counts as too large, and an earlier failure is kept. The
  // shift turns 2^30 bytes into 1024 MiB.
  if (run.out.size() >= kMostOutput && run.failure.empty()) {
    run.failure = "its picture is larger than " + std::to_string(kMostOutput >> 20) + " MiB";
  }
  return run;
}

}  // namespace tolvane
