/*
 * Gathers a job's warnings under a lock and its progress in atomics, then shows the warnings
 * together from the window's thread; Begin must precede each job and ShowWarnings follow it.
 */
#include "ui/window_feedback.hpp"

#include "platform/look.hpp"
#include "platform/prompts.hpp"

namespace tolvane {

void WindowFeedback::Progress(std::size_t done, std::size_t total) {
  total_.store(total, std::memory_order_relaxed);
  done_.store(done, std::memory_order_relaxed);
}

void WindowFeedback::Warning(const std::string& file, int line, const std::string& text) {
  // As the terminal says them: "file:line: text", without the parts there are none of.
  std::string said;
  // Gives "a.txt:7: text", or "a.txt: text" for a line of 0 or less; without a file the line is
  // dropped too.
  if (!file.empty()) said = file + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": ";
  said += text;
  const std::lock_guard lock(mutex_);
  if (!warnings_.empty()) warnings_ += '\n';
  warnings_ += said;
}

void WindowFeedback::Begin() {
  {
    const std::lock_guard lock(mutex_);
    warnings_.clear();
  }
  done_.store(0, std::memory_order_relaxed);
  total_.store(0, std::memory_order_relaxed);
  cancelled_.store(false, std::memory_order_relaxed);
}

void WindowFeedback::ShowWarnings(QWidget* over) {
  std::string warnings;
  {
    const std::lock_guard lock(mutex_);
    warnings.swap(warnings_);
  }
  // shown_ outlives Begin, but a job without warnings empties it, so a warning that comes back
  // later is shown again.
  if (warnings == shown_) return;
  shown_ = warnings;
  if (warnings.empty()) return;
  const ArrowCursor arrow;  // the job's hourglass may still be up
  prompts_.Message(over, title_, QString::fromStdString(warnings), MessageIcon::Information);
}

}  // namespace tolvane
