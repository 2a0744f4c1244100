#pragma once
// How a long job (a site, a map, a plan, a station screen) tells its front what is going on.
// The terminal and the window each implement this once; the jobs in the core only call it.
// Declared in common/ so that the readers in files/ can warn through it too.

#include <cstddef>
#include <string>

namespace tolvane {

class Feedback {
 public:
  virtual ~Feedback() = default;
  // done of total steps of the job now running; may be called from any worker thread.
  virtual void Progress(std::size_t done, std::size_t total) {
    (void)done;
    (void)total;
  }
  // A warning about an input: its file and line (0: the file as a whole, "" : no file).
  virtual void Warning(const std::string& file, int line, const std::string& text) = 0;
  // Asked between steps; true ends the job with the cancel failure.
  virtual bool Cancelled() const { return false; }
};

// For callers that keep the warnings of the result and show nothing while it runs.
class SilentFeedback final : public Feedback {
 public:
  void Warning(const std::string&, int, const std::string&) override {}
};

}  // namespace tolvane
