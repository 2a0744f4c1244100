#include "files/csv_writer.hpp"

#include <algorithm>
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

}  // namespace

void WriteCsv(const CsvTable& table, WorkerPool& pool, ContentSink& sink) {
  sink.Append(table.header);
  if (table.rows == 0) return;
  const std::size_t perBlock = std::max<std::size_t>(1, kBlockRoom / table.room);
  const std::size_t blocks = (table.rows + perBlock - 1) / perBlock;
  // A few blocks a thread at a time, their buffers used again for the next ones.
  const std::size_t wave = std::min<std::size_t>(blocks, 2 * std::size_t{pool.threads()});
  std::vector<std::unique_ptr<char[]>> buffers(wave);
  std::vector<std::size_t> lengths(wave);
  std::vector<char> ready(wave);
  std::mutex mutex;
  std::size_t next = 0;  // the wave's next block to write
  bool writing = false;  // a thread writes the ready blocks from `next` on
  std::exception_ptr failure;
  for (std::size_t first = 0; first < blocks && !failure; first += wave) {
    const std::size_t count = std::min(wave, blocks - first);
    std::fill(ready.begin(), ready.end(), 0);
    next = 0;
    pool.ParallelFor(count, 1, [&](std::size_t b, std::size_t, unsigned) {
      const std::size_t begin = (first + b) * perBlock;
      const std::size_t end = std::min(table.rows, begin + perBlock);
      // One block at a time has this buffer: the next one is the next wave's.
      if (!buffers[b]) buffers[b] = std::make_unique<char[]>(perBlock * table.room);
      char* p = buffers[b].get();
      for (std::size_t i = begin; i < end; ++i) p = table.row(i, p);
      std::unique_lock lock(mutex);
      lengths[b] = static_cast<std::size_t>(p - buffers[b].get());
      ready[b] = 1;
      // The thread that completes the next block writes it and every ready one after it; the
      // others go on formatting.
      if (writing || b != next) return;
      writing = true;
      while (next < count && ready[next]) {
        const std::size_t w = next;
        lock.unlock();
        if (!failure) {
          try {
            sink.Append(std::string_view(buffers[w].get(), lengths[w]));
            sink.StartWriteback();
          } catch (...) {
            failure = std::current_exception();
          }
        }
        lock.lock();
        ++next;
      }
      writing = false;
    });
  }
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

}  // namespace tolvane
