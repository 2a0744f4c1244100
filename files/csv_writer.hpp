#pragma once
// The CSV files every front writes (the curve, the field map, the plan, the station rows): a
// header line of column names, numbers in the general format with a "." under every locale,
// text cells a spreadsheet cannot take for a formula, LF line ends.

#include <cstddef>
#include <exception>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "calc/density_units.hpp"
#include "calc/field_map.hpp"
#include "calc/parallel_sweep.hpp"
#include "calc/sweep.hpp"
#include "common/number_format.hpp"
#include "common/worker_pool.hpp"
#include "files/curve_file.hpp"
#include "files/safe_write.hpp"

namespace tolvane {

// The names with commas between them and a line feed after.
std::string CsvHeader(std::span<const std::string_view> columns);
std::string CsvHeader(std::initializer_list<std::string_view> columns);

// A text cell: a text that begins with '=', '+', '-', '@', a tab or a CR gets a leading
// apostrophe, so that a spreadsheet does not take it for a formula; control characters are
// written as "\x1b" (see EscapeControls); quoted when it holds a comma or a quote.
void AppendCsvText(std::string& out, const std::string& text);

// The curve's CSV line: the distance and the density in the chosen unit. The same numbers
// parted by a tab are the text the window copies.
class CsvLineFormat : public LineFormat {
 public:
  CsvLineFormat(DensityUnit unit, std::optional<double> generalLimit, char separator = ',')
      : unit_(unit), generalLimit_(generalLimit), separator_(separator) {}
  std::size_t Room() const override { return 2 * kGeneralRoom + 2; }
  char* Write(char* dst, const PointResult& point) const noexcept override {
    dst = WriteGeneral(dst, point.x);
    *dst++ = separator_;
    // The caller checked that the unit has the limit it needs.
    dst = WriteGeneral(dst, ConvertDensity(point.P, unit_, generalLimit_).value_or(point.P));
    *dst = '\n';
    return dst + 1;
  }

 private:
  DensityUnit unit_;
  std::optional<double> generalLimit_;
  char separator_;
};

// The lines of the chosen form: CSV, or the curve file's.
struct CurveLines {
  CurveLines(bool csvForm, DensityUnit unit, std::optional<double> generalLimit)
      : csv(unit, generalLimit), isCsv(csvForm) {}
  const LineFormat& format() const { return isCsv ? static_cast<const LineFormat&>(csv) : curve; }

  CurveLineFormat curve;
  CsvLineFormat csv;
  bool isCsv;
};

// Collects a curve's lines in one buffer, so that it is written with one call.
class CurveText : public SweepSink {
 public:
  CurveText(std::string& out, const LineFormat& format) : out_(out), format_(format) {}
  void Point(int, const PointResult& point) override {
    char line[2 * kGeneralRoom + 8];
    static_assert(sizeof line >= kCurveLineRoom);
    out_.append(line, static_cast<std::size_t>(format_.Write(line, point) - line));
  }

 private:
  std::string& out_;
  const LineFormat& format_;
};

// The curve's header: "distance_m," and the unit's column.
std::string CurveCsvHeader(DensityUnit unit);

// A table of numbers, one line a row: `row` writes row i, its line end included, at dst and
// returns the end. It may store past the end of its text, never past `room` bytes from dst.
// Rows are written on several threads at once: `row` must only read what it shares.
struct CsvTable {
  std::string header;
  std::size_t rows = 0;
  std::size_t room = 0;
  std::function<char*(std::size_t i, char* dst)> row;
};

// The field map: "distance_m,height_m,power_density_uW_per_cm2", one line per cell, row by
// row. The map must outlive the table.
CsvTable FieldMapTable(const FieldMap& map);

// The header, then the rows: formatted in blocks on a few of the pool's threads, each block
// written to the sink as soon as every block before it is there, in large writes with the
// writeback started as they go. The bytes are the same on any number of threads. A failure of the
// sink is thrown after the blocks under way are done; nothing after the failing write reaches the
// sink.
void WriteCsv(const CsvTable& table, WorkerPool& pool, ContentSink& sink);
// The same text in one string.
std::string CsvText(const CsvTable& table, WorkerPool& pool);

// Collects what is appended in a string.
class TextSink : public ContentSink {
 public:
  explicit TextSink(std::string& out) : out_(out) {}
  void Append(std::string_view bytes) override { out_.append(bytes); }

 private:
  std::string& out_;
};

// Hands lines to a file a few hundred kilobytes at a time, starting their writeback: each
// write and each start of writeback costs a call and a request to the disk of its own. A
// failure of the file is kept rather than thrown, so that the caller's work (a sweep whose own
// failure is the one to report) goes on; see failure().
class ChunkedLines : public LineStream {
 public:
  explicit ChunkedLines(ContentSink& file) : file_(file) {}
  // The text stays where it is until the next Flush.
  void Lines(std::string_view text) override;
  void Flush();
  const std::exception_ptr& failure() const { return failure_; }

 private:
  static constexpr std::size_t kWriteBytes = 256 * 1024;
  ContentSink& file_;
  std::vector<std::string_view> pending_;
  std::size_t pendingSize_ = 0;
  std::exception_ptr failure_;
};

// Replaces path with the header and the lines `compute` hands to its stream, each written as
// soon as it is ready; `compute` runs once, with a null stream when the file was refused before
// it began. When it has run, `lines` hold the whole text again for a second writing of the
// file. A failure of `compute` is thrown as it is and leaves the previous file: a half text
// would pass for a whole one. A failure of the file is thrown after `compute` has run, so that
// when both fail it is the computation's that is thrown. `computeFailed` says which it was.
void ReplaceFileWhileComputing(const std::string& path, std::string_view header,
                               const ParallelSweep& lines,
                               const std::function<void(LineStream*)>& compute,
                               const ReplaceOptions& options, bool& computeFailed);

}  // namespace tolvane
