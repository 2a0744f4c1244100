#include "calc/parallel_sweep.hpp"

#include <algorithm>
#include <atomic>
#include <new>
#include <thread>
#include <utility>

namespace tolvane {
namespace {

constexpr std::size_t kCacheLine = 64;
constexpr unsigned kRunsPerThread = 4;
// Points computed at a time where they are not kept; a whole number of the kernel's blocks.
constexpr int kBatchPoints = 128;

// Where run k of count starts: an even share of the points, on a whole block of 8 so that the
// runs compute the same blocks as one loop over all of them.
int RunStart(int total, unsigned k, unsigned count) {
  if (k == 0) return 0;
  if (k == count) return total;
  const long long share = static_cast<long long>(total) * k / count;
  return static_cast<int>(share & ~7LL);
}

}  // namespace

void ParallelSweep::Block::Free::operator()(void* p) const {
  ::operator delete (p, std::align_val_t{kCacheLine});
}

void* ParallelSweep::Block::Reserve(std::size_t bytes) {
  if (bytes > capacity_ || !data_) {
    const std::size_t rounded =
        (std::max<std::size_t>(bytes, 1) + kCacheLine - 1) & ~(kCacheLine - 1);
    data_.reset();
    capacity_ = 0;
    data_.reset(::operator new (rounded, std::align_val_t{kCacheLine}));
    capacity_ = rounded;
  }
  return data_.get();
}

ParallelSweep::ParallelSweep(unsigned threads, int minRunPoints)
    : pool_(threads == 0 ? AvailableCores() : threads), minRunPoints_(std::max(1, minRunPoints)) {}

ParallelSweep::~ParallelSweep() = default;

std::size_t ParallelSweep::linesSize() const {
  std::size_t size = 0;
  for (std::string_view piece : pieces_) size += piece.size();
  return size;
}

unsigned ParallelSweep::Workers(int total) const {
  return std::clamp<unsigned>(static_cast<unsigned>(std::max(0, total) / minRunPoints_), 1u,
                              threads());
}

void ParallelSweep::Prepare(std::int16_t n) { pool_.Prepare(Workers(n + 1)); }

void ParallelSweep::Compute(Chunk& chunk, const SweepInputs& in, const PatternTable& table,
                            const LineFormat& format, bool keepPoints) {
  chunk.failure = nullptr;
  chunk.textSize = 0;
  chunk.end = chunk.first;
  chunk.best = {};
  if (chunk.first > chunk.last) return;
  char* p = chunk.text;
  if (keepPoints) {
    chunk.end = ComputePoints(in, table, chunk.first, chunk.last, chunk.points, chunk.failure);
    const int count = chunk.end - chunk.first;
    for (int j = 0; j < count; ++j) {
      p = format.Write(p, chunk.points[j]);
      chunk.lineEnds[j] = static_cast<std::uint32_t>(p - chunk.text);
    }
  } else {
    // Nobody replays the points: a short batch at a time on the stack, and the run's own
    // maximum, the first of its largest values, as the one loop would pick it.
    PointResult batch[kBatchPoints];
    for (int i = chunk.first; i <= chunk.last && !chunk.failure;) {
      const int last = std::min(chunk.last, i + kBatchPoints - 1);
      const int end = ComputePoints(in, table, i, last, batch, chunk.failure);
      for (int j = 0; j < end - i; ++j) {
        const PointResult& point = batch[j];
        if (!chunk.best.any || point.P > chunk.best.P) {
          // NaN is never a maximum: the loop's comparison with it is false.
          if (!(point.P == point.P)) continue;
          chunk.best = {point.P, point.x, true};
        }
      }
      for (int j = 0; j < end - i; ++j) p = format.Write(p, batch[j]);
      chunk.end = i = end;
    }
  }
  chunk.textSize = static_cast<std::size_t>(p - chunk.text);
}

bool ParallelSweep::HandOver(Chunk& c, SweepSink* sink, SweepMaximum& maximum, LineStream* stream) {
  if (sink == nullptr) {
    // The runs' maxima in order: the first of the largest, as over the points one by one.
    if (c.best.any && c.best.P > maximum.maxPowerDensity) {
      maximum.maxPowerDensity = c.best.P;
      maximum.maxDistance = c.best.x;
    }
  } else {
    // The points in order, as the one loop hands them over, up to the first that failed.
    int i = c.first;
    try {
      for (; i < c.end; ++i) {
        const PointResult& point = c.points[i - c.first];
        if (point.P > maximum.maxPowerDensity) {
          maximum.maxPowerDensity = point.P;
          maximum.maxDistance = point.x;
        }
        sink->Point(i, point);
      }
    } catch (...) {
      // The sink refused point i: the lines end before it.
      if (i > c.first) pieces_.emplace_back(c.text, c.lineEnds[i - c.first - 1]);
      failure_ = std::current_exception();
      return false;
    }
  }
  if (c.textSize > 0) pieces_.emplace_back(c.text, c.textSize);
  if (c.failure) {
    failure_ = std::exchange(c.failure, nullptr);
    return false;
  }
  if (stream != nullptr && c.textSize > 0 && !streamFailure_) {
    try {
      stream->Lines(pieces_.back());
    } catch (...) {
      streamFailure_ = std::current_exception();
    }
  }
  return true;
}

void ParallelSweep::Run(const SweepInputs& in, const PatternTable& table, const LineFormat& format,
                        SweepSink* sink, SweepMaximum& maximum, LineStream* stream) {
  pieces_.clear();
  failure_ = nullptr;
  streamFailure_ = nullptr;
  const int total = in.N + 1;  // the bound is taken once; no point when N < 0
  if (total <= 0) return;
  // The threads that take part, and the runs they share: a few runs a thread, taken in turn,
  // so that a thread the system runs late holds back no more than one short run.
  const unsigned workers = Workers(total);
  unsigned count = workers == 1 ? 1 : workers * kRunsPerThread;
  if (stream != nullptr) {
    count =
        std::max(count, static_cast<unsigned>((total + kStreamRunPoints - 1) / kStreamRunPoints));
  }
  if (chunks_.size() < count) chunks_.resize(count);
  if (doneSize_ < count) {
    done_ = std::make_unique<std::atomic<bool>[]>(count);
    doneSize_ = count;
  }
  pieces_.reserve(count);
  const bool keepPoints = sink != nullptr;
  for (unsigned k = 0; k < count; ++k) {
    Chunk& c = chunks_[k];
    c.first = RunStart(total, k, count);
    c.last = RunStart(total, k + 1, count) - 1;
    const std::size_t n = static_cast<std::size_t>(std::max(0, c.last - c.first + 1));
    if (keepPoints) {
      c.points = static_cast<PointResult*>(c.pointMemory.Reserve(n * sizeof(PointResult)));
      c.lineEnds = static_cast<std::uint32_t*>(c.lineEndMemory.Reserve(n * sizeof(std::uint32_t)));
    }
    c.text = static_cast<char*>(c.textMemory.Reserve(n * format.Room()));
    done_[k].store(false, std::memory_order_relaxed);
  }

  // The calling thread hands over the runs done so far between its own: their text can be
  // on its way to the disk while the others are computed.
  unsigned handedOver = 0;
  bool failed = false;
  const auto handOverDone = [&] {
    while (!failed && handedOver < count && done_[handedOver].load(std::memory_order_acquire)) {
      failed = !HandOver(chunks_[handedOver++], sink, maximum, stream);
    }
  };
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<unsigned> next{0};
  pool_.Run(workers, [&](unsigned) {
    const bool onCaller = std::this_thread::get_id() == caller;
    for (unsigned k; (k = next.fetch_add(1, std::memory_order_relaxed)) < count;) {
      Compute(chunks_[k], in, table, format, keepPoints);
      done_[k].store(true, std::memory_order_release);
      if (onCaller) handOverDone();
    }
  });
  handOverDone();
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  if (streamFailure_) std::rethrow_exception(std::exchange(streamFailure_, nullptr));
}
}  // namespace tolvane
