#pragma once
// The sweep on several cores: the points and their text lines are computed in runs of
// consecutive points, a few per thread, each into buffers of its own; then the points go to
// the sink in order and the lines are ready to be written with one gathering write. What the
// sink, the maximum, the lines and the failure show is exactly what RunSweep gives, whatever
// the number of threads.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "calc/sweep.hpp"
#include "common/worker_pool.hpp"

namespace tolvane {

// Takes the curve's lines while the sweep goes on, for a caller that writes them out early.
class LineStream {
 public:
  virtual void Lines(std::string_view text) = 0;

 protected:
  ~LineStream() = default;
};

// How one point becomes its line of text.
class LineFormat {
 public:
  virtual ~LineFormat() = default;
  // The most bytes Write may store for one point; it may store past the end of its text,
  // never past this.
  virtual std::size_t Room() const = 0;
  // Writes the point's line at dst and returns its end. Called on several threads at once.
  virtual char* Write(char* dst, const PointResult& point) const noexcept = 0;
};

class ParallelSweep {
 public:
  // A thread takes part for every this many points: below it, waking a thread costs more than
  // it saves.
  static constexpr int kMinRunPoints = 2048;
  // With a stream the points are cut into runs of about this many even on one thread, so that
  // there is something to hand over before the end.
  static constexpr int kStreamRunPoints = 4096;

  // threads counts the calling thread; 0 takes every core the process may use. minRunPoints
  // is kMinRunPoints outside tests.
  explicit ParallelSweep(unsigned threads = 0, int minRunPoints = kMinRunPoints);
  ~ParallelSweep();
  ParallelSweep(const ParallelSweep&) = delete;
  ParallelSweep& operator=(const ParallelSweep&) = delete;

  unsigned threads() const { return pool_.threads(); }

  // Gets the threads a sweep of N + 1 points will use going, for a caller that has other
  // work to do first (opening the file): they are running when Run starts.
  void Prepare(std::int16_t n);
  // Lets the threads end while the caller writes the lines; a next run starts them again.
  void ReleaseThreads() { pool_.Release(); }
  // The sweep's threads, for other work between its runs.
  WorkerPool& pool() { return pool_; }

  // The sweep of RunSweep (same order, same maximum rule, same failure) that also writes each
  // point's line with `format`. The sink, when given, gets every point in order after the
  // maximum was updated. A failure, the kernel's or one the sink throws, is thrown after the
  // sink, the maximum and lines() have taken the points before the failing one.
  //
  // The stream, when given, gets the text of each run once, in order, as soon as that run and
  // all before it are done, on the calling thread (between its own runs, and after the last);
  // nothing from the run that failed or after it. What the stream throws is kept and thrown
  // after the sweep, unless the sweep failed itself.
  void Run(const SweepInputs& in, const PatternTable& table, const LineFormat& format,
           SweepSink* sink, SweepMaximum& maximum, LineStream* stream = nullptr);

  // The lines of the last run, in order, in a few pieces; valid until the next run.
  std::span<const std::string_view> lines() const { return pieces_; }
  std::size_t linesSize() const;

 private:
  // Heap memory on whole cache lines of its own.
  class Block {
   public:
    void* Reserve(std::size_t bytes);  // the old contents are not kept

   private:
    struct Free {
      void operator()(void* p) const;
    };
    std::unique_ptr<void, Free> data_;
    std::size_t capacity_ = 0;
  };

  // One thread's run of points. Each chunk starts on a cache line of its own and its
  // buffers are lines of their own, so threads never write to a line another one writes.
  struct alignas(64) Chunk {
    int first = 0;
    int last = -1;
    int end = 0;  // after the last point computed: last + 1 unless one failed
    std::exception_ptr failure;
    struct {
      double P = 0;
      double x = 0;
      bool any = false;
    } best;  // without a sink: the first of the largest power densities of the run
    // With a sink: every point and the end of its line, for the hand-over in order.
    PointResult* points = nullptr;
    std::uint32_t* lineEnds = nullptr;  // the end of each point's line in text
    char* text = nullptr;
    std::size_t textSize = 0;
    Block pointMemory;
    Block lineEndMemory;
    Block textMemory;
  };

  // The threads taking part in a sweep of `total` points.
  unsigned Workers(int total) const;
  void Compute(Chunk& chunk, const SweepInputs& in, const PatternTable& table,
               const LineFormat& format, bool keepPoints);
  // Hands a computed run over, the runs in order: the maximum, the sink, lines(), the stream.
  // False when it failed (failure_ is then set).
  bool HandOver(Chunk& chunk, SweepSink* sink, SweepMaximum& maximum, LineStream* stream);

  WorkerPool pool_;
  int minRunPoints_;
  std::vector<Chunk> chunks_;  // kept with their buffers for the next run
  std::vector<std::string_view> pieces_;
  // Per run: computed, and its results may be read by the calling thread.
  std::unique_ptr<std::atomic<bool>[]> done_;
  std::size_t doneSize_ = 0;
  std::exception_ptr failure_;        // the sweep's or the sink's, of the last run
  std::exception_ptr streamFailure_;  // the stream's
};

}  // namespace tolvane
