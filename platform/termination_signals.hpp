#pragma once
// SIGTERM, SIGINT and SIGHUP end the program the normal way: the handler only writes a byte
// to a pipe, and the event loop turns it into a signal that closes the main window, so the
// settings file is written as on any other close.

#include <QObject>
#include <csignal>

#include "common/unique_fd.hpp"

class QSocketNotifier;

namespace tolvane {

class TerminationSignals : public QObject {
  Q_OBJECT
 public:
  // Installs the handlers; the destructor puts the previous ones back. One at a time.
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
