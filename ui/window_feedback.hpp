#pragma once
// The window's side of a long job run in the core: its warnings are said together in one
// message box once the job is done, over the window it was asked from, and the same warnings
// are not said again for each redraw of an unchanged input; its progress is kept for the window
// to show; a cancel asked for ends the job at its next step.

#include <QString>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <utility>

#include "study/feedback.hpp"

class QWidget;

namespace tolvane {

class Prompts;

class WindowFeedback final : public Feedback {
 public:
  WindowFeedback(Prompts& prompts, QString title) : prompts_(prompts), title_(std::move(title)) {}

  // Any thread.
  void Progress(std::size_t done, std::size_t total) override;
  void Warning(const std::string& file, int line, const std::string& text) override;
  bool Cancelled() const override { return cancelled_.load(std::memory_order_relaxed); }

  void Cancel() { cancelled_.store(true, std::memory_order_relaxed); }
  std::pair<std::size_t, std::size_t> progress() const {
    return {done_.load(std::memory_order_relaxed), total_.load(std::memory_order_relaxed)};
  }

  // A new job: no warnings, no progress, no cancel yet.
  void Begin();
  // On the window's thread once the job is done: the job's warnings in one box over `over`,
  // each on its own line; nothing when there were none or they are the ones said last time.
  void ShowWarnings(QWidget* over);

 private:
  Prompts& prompts_;
  const QString title_;
  std::mutex mutex_;
  std::string warnings_;  // guarded by mutex_
  std::string shown_;     // the warnings said last, on the window's thread
  std::atomic<std::size_t> done_{0};
  std::atomic<std::size_t> total_{0};
  std::atomic<bool> cancelled_{false};
};

}  // namespace tolvane
