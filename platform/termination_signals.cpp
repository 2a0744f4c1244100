/*
 * Carries a termination signal out of the handler, where few calls are allowed, into the Qt event
 * loop. PrepareProcessSignals blocks the three signals; the constructor then creates the pipe,
 * stores its write end in gWriteFd, installs OnSignal and unblocks them last. OnSignal writes the
 * signal number as one byte, which wakes the notifier, and Drain emits it as terminationRequested.
 */
#include "platform/termination_signals.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>

namespace tolvane {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
volatile std::sig_atomic_t gWriteFd = -1;
volatile std::sig_atomic_t gRequested = 0;

sigset_t TerminationSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int number : kSignals) sigaddset(&set, number);
  return set;
}

void OnSignal(int number) {
  if (gRequested != 0) {
    // The first request is still being carried out (a save, a message): the sender insists.
    ::signal(number, SIG_DFL);
    ::raise(number);
    // The raised signal stays pending while its own handler runs, so the default action ends the
    // program on this return.
    return;
  }
  gRequested = 1;
  const int savedErrno = errno;
  const unsigned char byte = static_cast<unsigned char>(number);
  // A full pipe already holds a pending request; dropping this one loses nothing.
  [[maybe_unused]] const auto written = ::write(gWriteFd, &byte, 1);
  errno = savedErrno;
}

}  // namespace

void PrepareProcessSignals() {
  std::signal(SIGXFSZ, SIG_IGN);
  const sigset_t set = TerminationSet();
  ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
  int ends[2];
  if (gWriteFd >= 0 || ::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
  readEnd_.reset(ends[0]);
  writeEnd_.reset(ends[1]);
  gWriteFd = writeEnd_.get();
  notifier_ = new QSocketNotifier(readEnd_.get(), QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::Drain);

  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  // Cleared before the handlers go in: a flag left by an earlier object would make the first
  // signal count as a second one and end the program.
  gRequested = 0;
  for (int i = 0; i < 3; ++i) ::sigaction(kSignals[i], &action, &previous_[i]);
  const sigset_t set = TerminationSet();
  ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

TerminationSignals::~TerminationSignals() {
  if (notifier_ == nullptr) return;
  for (int i = 0; i < 3; ++i) ::sigaction(kSignals[i], &previous_[i], nullptr);
  gWriteFd = -1;
}

void TerminationSignals::Drain() {
  unsigned char bytes[16];
  ssize_t n;
  while ((n = ::read(readEnd_.get(), bytes, sizeof bytes)) > 0) {
    for (ssize_t i = 0; i < n; ++i) emit terminationRequested(bytes[i]);
  }
}

}  // namespace tolvane
