#include "files/csv_writer.hpp"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

#include "common/control_chars.hpp"
#include "common/failure.hpp"

namespace tolvane {

std::string CsvHeader(std::initializer_list<std::string_view> columns) {
  return CsvHeader(std::span(columns.begin(), columns.size()));
}

std::string CsvHeader(std::span<const std::string_view> columns) {
  std::string line;
  for (std::string_view column : columns) {
    if (!line.empty()) line += ',';
    line += column;
  }
  return line + '\n';
}

void AppendCsvText(std::string& out, const std::string& text) {
  // A spreadsheet takes a cell that begins with one of these for a formula; the apostrophe
  // makes it text.
  const bool formula =
      !text.empty() && std::string_view("=+-@\t\r").find(text[0]) != std::string_view::npos;
  std::string cell = formula ? "'" : "";
  AppendEscapedControls(cell, text);
  if (cell.find_first_of(",\"") == std::string::npos) {
    out += cell;
    return;
  }
  out += '"';
  for (char c : cell) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

std::string CurveCsvHeader(DensityUnit unit) {
  return CsvHeader({"distance_m", CsvColumnName(unit)});
}

CsvTable FieldMapTable(const FieldMap& map) {
  const std::size_t columns = map.x.size();
  return {CsvHeader({"distance_m", "height_m", "power_density_uW_per_cm2"}),
          map.heights.size() * columns, 3 * kGeneralRoom + 3,
          [&map, columns](std::size_t i, char* p) {
            p = WriteGeneral(p, map.x[i % columns]);
            *p++ = ',';
            p = WriteGeneral(p, map.heights[i / columns]);
            *p++ = ',';
            p = WriteGeneral(p, map.density[i]);
            *p = '\n';
            return p + 1;
          }};
}

namespace {

// The room of one block's rows: a few hundred kilobytes of text, a large write of its own.
constexpr std::size_t kBlockRoom = 512 * 1024;
// The threads that format: the system's copy of the text into the file keeps pace with about
// this many, and more would only run ahead of the writes, holding memory, and leave the one
// block the writes wait for to a thread the system may have put aside.
constexpr unsigned kLanes = 4;

}  // namespace

void WriteCsv(const CsvTable& table, WorkerPool& pool, ContentSink& sink) {
  sink.Append(table.header);
  if (table.rows == 0) return;
  const std::size_t perBlock = std::max<std::size_t>(1, kBlockRoom / table.room);
  const std::size_t blocks = (table.rows + perBlock - 1) / perBlock;
  struct Block {
    std::unique_ptr<char[]> text;
    std::size_t size = 0;
    bool ready = false;
  };
  std::vector<Block> done(blocks);
  // The buffers of written blocks, for the blocks still to come: there are as many as blocks
  // were formatted ahead of the writes at the most.
  std::vector<std::unique_ptr<char[]>> spare;
  std::mutex mutex;
  std::size_t next = 0;  // the next block to write
  bool writing = false;  // a thread writes the ready blocks from `next` on
  std::exception_ptr failure;
  const auto format = [&](std::size_t b) {
    std::unique_ptr<char[]> text;
    {
      const std::lock_guard lock(mutex);
      if (failure) return;  // nothing after a failed write reaches the sink
      if (!spare.empty()) {
        text = std::move(spare.back());
        spare.pop_back();
      }
    }
    // Not cleared: only the pages the rows reach are touched.
    if (!text) text = std::make_unique_for_overwrite<char[]>(perBlock * table.room);
    char* p = text.get();
    const std::size_t end = std::min(table.rows, (b + 1) * perBlock);
    for (std::size_t i = b * perBlock; i < end; ++i) p = table.row(i, p);
    const auto size = static_cast<std::size_t>(p - text.get());
    std::unique_lock lock(mutex);
    done[b] = {std::move(text), size, true};
    // The thread that completes the next block writes it and every ready one after it; the
    // others go on formatting.
    if (writing || b != next) return;
    writing = true;
    while (next < blocks && done[next].ready) {
      Block& w = done[next];
      lock.unlock();
      // Only the writing thread sets the failure, under the lock; it may read it without.
      std::exception_ptr error;
      if (!failure) {
        try {
          sink.Append(std::string_view(w.text.get(), w.size));
          sink.StartWriteback();
        } catch (...) {
          error = std::current_exception();
        }
      }
      lock.lock();
      if (error) failure = error;
      spare.push_back(std::move(w.text));
      ++next;
    }
    writing = false;
  };
  // The blocks in order, whichever lane is free taking the next.
  std::atomic<std::size_t> taken{0};
  const unsigned lanes = std::min(pool.threads(), kLanes);
  pool.ParallelFor(lanes, 1, [&](std::size_t, std::size_t, unsigned) {
    for (std::size_t b; (b = taken.fetch_add(1)) < blocks;) format(b);
  });
  if (failure) std::rethrow_exception(failure);
}

std::string CsvText(const CsvTable& table, WorkerPool& pool) {
  std::string text;
  TextSink sink(text);
  WriteCsv(table, pool, sink);
  return text;
}

void ChunkedLines::Lines(std::string_view text) {
  pending_.push_back(text);
  pendingSize_ += text.size();
  if (pendingSize_ >= kWriteBytes) Flush();
}

void ChunkedLines::Flush() {
  if (!failure_ && !pending_.empty()) {
    try {
      file_.AppendPieces(pending_);
      file_.StartWriteback();
    } catch (const Failure&) {
      failure_ = std::current_exception();  // whole, with the system's reason
    }
  }
  pending_.clear();
  pendingSize_ = 0;
}

void ReplaceFileWhileComputing(const std::string& path, std::string_view header,
                               const ParallelSweep& lines,
                               const std::function<void(LineStream*)>& compute,
                               const ReplaceOptions& options, bool& computeFailed) {
  bool computed = false;
  computeFailed = false;
  try {
    ReplaceFile(
        path,
        [&](ContentSink& file) {
          if (computed) {
            // Written again (another file took a new name meanwhile): the lines are at hand.
            file.Append(header);
            file.AppendPieces(lines.lines());
            return;
          }
          ChunkedLines out(file);
          if (!header.empty()) out.Lines(header);
          try {
            compute(&out);
          } catch (...) {
            computeFailed = true;
            throw;
          }
          computed = true;
          out.Flush();
          if (out.failure()) std::rethrow_exception(out.failure());
        },
        options);
  } catch (const Failure&) {
    if (computed || computeFailed) throw;
    // The file was refused before the computation began: its failure still comes first.
    computeFailed = true;
    compute(nullptr);
    computeFailed = false;
    throw;
  }
}

}  // namespace tolvane
