#pragma once
// SIGTERM, SIGINT and SIGHUP end the program the normal way: the handler only writes a byte
// to a pipe, and the event loop turns it into a signal that closes the main window, so the
// settings file is written as on any other close. A second signal, while the first has not
// ended the program yet, ends it at once.

#include <QObject>
#include <csignal>

#include "common/unique_fd.hpp"

class QSocketNotifier;

namespace tolvane {

// First thing in main(), before Qt starts: until TerminationSignals is installed, a
// termination signal waits (blocked) instead of ending the program while it reads its files;
// and a write past the file size limit fails with EFBIG instead of ending the program, so its
// failure is reported and the previous file kept. Qt's threads inherit the blocked signals.
void PrepareProcessSignals();

class TerminationSignals : public QObject {
  Q_OBJECT
 public:
  // Installs the handlers, then lets the termination signals through (one that waited is
  // handled at once); the destructor puts the previous handlers back. One at a time.
  explicit TerminationSignals(QObject* parent = nullptr);
  ~TerminationSignals() override;

  bool installed() const { return notifier_ != nullptr; }

 signals:
  void terminationRequested(int signalNumber);

 private:
  void Drain();

  UniqueFd readEnd_;
  UniqueFd writeEnd_;
  QSocketNotifier* notifier_ = nullptr;
  struct sigaction previous_[3] = {};
};

}  // namespace tolvane
