/*
 * One thread, started by the first descriptor, closes what is handed over, in order. Hand queues a
 * descriptor under the mutex and Work closes it with the mutex released, while Wait compares the
 * running totals handed_ and closed_. owner_ records which process started the thread, because a
 * forked child inherits the object but not the thread.
 */
#include "files/background_close.hpp"

#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace tolvane {
namespace {

class Closer {
 public:
  ~Closer() {
    {
      const std::lock_guard lock(mutex_);
      // Set under the mutex, so that Work cannot miss it between its test and its sleep; Work
      // still empties the queue before it stops.
      stop_ = true;
    }
    wake_.notify_all();
    if (!thread_.joinable()) return;
    // A forked child has no such thread to wait for; its descriptors close at its exit.
    if (owner_ == ::getpid()) {
      thread_.join();
    } else {
      // Destroying a joinable std::thread would terminate the process.
      thread_.detach();
    }
  }

  void Hand(UniqueFd fd) {
    std::unique_lock lock(mutex_);
    if (thread_.joinable() && owner_ != ::getpid()) {
      lock.unlock();
      fd.reset();  // a forked child: the thread stayed with the parent
      return;
    }
    if (!thread_.joinable()) {
      try {
        thread_ = std::thread([this] { Work(); });
        owner_ = ::getpid();
      } catch (const std::system_error&) {
        lock.unlock();
        fd.reset();  // no thread: closed here
        return;
      }
    }
    queue_.push_back(fd.release());
    ++handed_;
    lock.unlock();
    wake_.notify_all();
  }

  void Wait() {
    std::unique_lock lock(mutex_);
    // With 5 handed over and 3 closed, the wait lasts until closed_ reaches 5.
    const unsigned long long target = handed_;
    done_.wait(lock, [&] { return closed_ >= target || !thread_.joinable(); });
  }

 private:
  void Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
      while (!queue_.empty()) {
        const int fd = queue_.front();
        queue_.pop_front();
        // Unlocked so that Hand need not wait for a slow close; closed_ rises only afterwards, so
        // Wait cannot return early.
        lock.unlock();
        ::close(fd);
        lock.lock();
        ++closed_;
      }
      done_.notify_all();
      if (stop_) return;
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::deque<int> queue_;
  unsigned long long handed_ = 0;
  unsigned long long closed_ = 0;
  bool stop_ = false;
  std::thread thread_;
  pid_t owner_ = 0;
};

Closer& TheCloser() {
  static Closer closer;
  return closer;
}

}  // namespace

void CloseInBackground(UniqueFd fd) {
  if (!fd.valid()) return;
  TheCloser().Hand(std::move(fd));
}

void WaitForBackgroundCloses() { TheCloser().Wait(); }

}  // namespace tolvane
