#include "cli/stations.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "calc/station_screen.hpp"
#include "cli/shell.hpp"
#include "cli/station_output.hpp"
#include "cli/sweep_output.hpp"
#include "common/control_chars.hpp"
#include "common/failure.hpp"
#include "common/messages.hpp"
#include "common/text_lines.hpp"
#include "common/unique_fd.hpp"
#include "common/worker_pool.hpp"
#include "files/pattern_file.hpp"
#include "files/safe_write.hpp"
#include "files/station_list_reader.hpp"

namespace tolvane {
namespace {

using Clock = std::chrono::steady_clock;

// A station's row is far shorter than this (its name is at most a kilobyte); a longer line
// is no row, and only its first part is ever held.
constexpr std::size_t kMostLineBytes = std::size_t{64} << 10;

// The list's lines, read from a descriptor a block at a time, so a list of any length is
// never held whole. Line ends are CR LF, LF or a lone CR.
class LineSource {
 public:
  explicit LineSource(int fd) : fd_(fd), buffer_(std::size_t{1} << 16) {}

  // The next line without its end and its 1-based number; false at the end of the list.
  // Throws the Failure of a read error. tooLong: the line is longer than kMostLineBytes; it
  // comes back at once with its first kMostLineBytes, and the next call passes over the rest,
  // so a line without an end (a device, a binary file) is never waited for to its end here.
  bool Next(std::string& line, std::size_t& number, bool& tooLong) {
    line.clear();
    tooLong = false;
    if (passOver_) {
      passOver_ = false;
      if (!PassOverLine()) return false;
    }
    bool any = false;
    while (true) {
      if (pos_ == end_ && !Fill()) {
        if (!any) return false;
        break;
      }
      const char c = buffer_[pos_++];
      ++consumed_;
      if (afterCr_) {
        afterCr_ = false;
        if (c == '\n') continue;  // the LF of a CR LF
      }
      if (c == '\n' || c == '\r') {
        afterCr_ = c == '\r';
        any = true;
        break;
      }
      any = true;
      if (line.size() == kMostLineBytes) {
        tooLong = true;
        passOver_ = true;
        --pos_;  // the rest of the line, this byte included, is passed over next time
        --consumed_;
        break;
      }
      line += c;
    }
    number = ++lines_;
    return true;
  }

  std::uint64_t consumed() const { return consumed_; }

 private:
  bool Fill() {
    while (true) {
      const ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
      if (n > 0) {
        pos_ = 0;
        end_ = static_cast<std::size_t>(n);
        return true;
      }
      if (n == 0) return false;
      if (errno != EINTR) {
        const int error = errno;
        throw Failure(FailureFromErrno(error), "", error);
      }
    }
  }

  // Up to and with the end of the current line; false when the list ends first.
  bool PassOverLine() {
    while (true) {
      if (pos_ == end_ && !Fill()) return false;
      const char* from = buffer_.data() + pos_;
      const char* to = buffer_.data() + end_;
      const char* hit = std::find_if(from, to, [](char c) { return c == '\n' || c == '\r'; });
      pos_ += static_cast<std::size_t>(hit - from);
      consumed_ += static_cast<std::uint64_t>(hit - from);
      if (hit != to) {
        afterCr_ = *hit == '\r';
        ++pos_;
        ++consumed_;
        return true;
      }
    }
  }

  int fd_;
  std::vector<char> buffer_;
  bool passOver_ = false;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool afterCr_ = false;
  std::size_t lines_ = 0;
  std::uint64_t consumed_ = 0;
};

// The line on standard error that shows how far the screen has come, redrawn in place.
class Progress {
 public:
  Progress(bool shown, std::uint64_t totalBytes)
      : shown_(shown), total_(totalBytes), start_(Clock::now()), last_(start_) {}

  // At most ten times a second.
  void Update(std::size_t stations, std::uint64_t bytes, bool force = false) {
    if (!shown_) return;
    const Clock::time_point now = Clock::now();
    if (!force && now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    char text[160];
    const double rate = seconds > 0 ? stations / seconds : 0.0;
    if (total_ > 0) {
      const double done = std::min(1.0, static_cast<double>(bytes) / static_cast<double>(total_));
      constexpr int kBar = 24;
      std::string bar(kBar, '-');
      for (int i = 0; i < static_cast<int>(done * kBar); ++i) bar[i] = '#';
      const double left = done > 0 ? seconds * (1 - done) / done : 0.0;
      const long l = std::lround(left);
      std::snprintf(text, sizeof text, "\r[%s] %3d%%  %zu stations  %.0f/s  %ld:%02ld left ",
                    bar.c_str(), static_cast<int>(done * 100), stations, rate, l / 60, l % 60);
    } else {
      std::snprintf(text, sizeof text, "\r%zu stations  %.0f/s ", stations, rate);
    }
    std::fputs(text, stderr);
    width_ = std::max(width_, std::string(text).size());
    drawn_ = true;
  }

  // Wipes the line before other text goes to standard error.
  void Clear() {
    if (!drawn_) return;
    std::fputs(("\r" + std::string(width_, ' ') + "\r").c_str(), stderr);
    drawn_ = false;
  }

 private:
  bool shown_;
  std::uint64_t total_;
  Clock::time_point start_;
  Clock::time_point last_;
  std::size_t width_ = 0;
  bool drawn_ = false;
};

// One row of a batch: refused, or a station to compute and what came of it.
struct Item {
  std::size_t line = 0;
  std::string refused;  // why the row is skipped; empty for a station
  Station station;
  const PatternTable* pattern = nullptr;
  StationResult result;
  std::optional<FailureKind> failure;
};

// Stations the pool's threads take at a time: enough that taking one costs nothing beside
// their sweeps, few enough that the threads end a batch together.
constexpr std::size_t kStationsPerBlock = 8;

// Every station of the batch, spread over the pool's threads. Each station is computed alone,
// so which thread takes it changes nothing in its result.
void ComputeBatch(std::vector<Item>& items, WorkerPool& pool, std::vector<StationScreen>& screens,
                  Progress& progress, std::size_t doneBefore, const LineSource& source) {
  std::atomic<std::size_t> done{0};
  const std::thread::id caller = std::this_thread::get_id();
  const auto body = [&](std::size_t begin, std::size_t end, unsigned part) {
    // A screen a thread, so that its curve's buffer is reused from station to station.
    StationScreen& screen = screens[part];
    for (std::size_t i = begin; i < end; ++i) {
      Item& item = items[i];
      if (item.refused.empty()) {
        try {
          item.result =
              screen.Screen(item.station.Inputs(), item.station.frequencyMHz, *item.pattern);
        } catch (const Failure& f) {
          item.failure = f.kind();
        } catch (const std::bad_alloc&) {
          item.failure = FailureKind::OutOfMemory;
        }
      }
    }
    const std::size_t d = done.fetch_add(end - begin, std::memory_order_relaxed) + end - begin;
    // Only this thread writes to standard error.
    if (std::this_thread::get_id() == caller) progress.Update(doneBefore + d, source.consumed());
  };
  pool.ParallelFor(items.size(), kStationsPerBlock, body);
}

// The antenna types' patterns, each loaded the first time a row asks for it.
class PatternCache {
 public:
  PatternCache(std::string bytes, std::vector<std::string> names, std::string path, bool strict)
      : bytes_(std::move(bytes)),
        names_(std::move(names)),
        path_(std::move(path)),
        strict_(strict),
        entries_(names_.size()) {}

  // The type's pattern, or nothing with the reason its rows are refused.
  const PatternTable* Get(int position, std::string& why) {
    Entry& e = entries_[static_cast<std::size_t>(position)];
    const std::string type = "antenna type " + std::to_string(position + 1) + " (\"" +
                             Cp1252ToUtf8(names_[static_cast<std::size_t>(position)]) + "\")";
    if (!e.loaded) {
      e.loaded = true;
      PatternReadNotes notes;
      e.ok =
          LoadPatternFromBytes(bytes_, names_[static_cast<std::size_t>(position)], e.table, &notes);
      e.cut = !notes.cutLines.empty();
      for (std::size_t line : notes.cutLines) {
        Warn("line " + std::to_string(line) + " of the pattern file " + path_ + " (" + type +
             ") does not end with a complete number followed by a line end");
      }
    }
    if (!e.ok) {
      why = "the pattern of " + type + " could not be loaded completely from the pattern file " +
            path_;
      return nullptr;
    }
    if (e.cut && strict_) {
      why = "the pattern of " + type + " has a line cut short (--strict)";
      return nullptr;
    }
    return &e.table;
  }

 private:
  struct Entry {
    bool loaded = false;
    bool ok = false;
    bool cut = false;
    PatternTable table;
  };
  std::string bytes_;
  std::vector<std::string> names_;
  std::string path_;
  bool strict_;
  std::vector<Entry> entries_;
};

// The first few line numbers of a list, for a note that would otherwise be one per station.
class LineList {
 public:
  void Add(std::size_t line) {
    if (count_++ < kShown) lines_.push_back(line);
  }
  std::size_t count() const { return count_; }
  std::string Text() const {
    std::string t;
    for (std::size_t l : lines_) t += (t.empty() ? "" : ", ") + std::to_string(l);
    if (count_ > kShown) t += ", ...";
    return t;
  }

 private:
  static constexpr std::size_t kShown = 10;
  std::size_t count_ = 0;
  std::vector<std::size_t> lines_;
};

std::string Plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + ' ' + (n == 1 ? one : many);
}

}  // namespace

int RunStations(const StationsOptions& options) {
  std::string patternBytes;
  std::vector<std::string> types;
  try {
    if (options.patterns == "-") {
      if (const int error = ReadStandardInput(patternBytes, kMaxPatternFileBytes + 1)) {
        throw Failure(FailureFromErrno(error), "", error);
      }
      if (patternBytes.size() > kMaxPatternFileBytes) {
        throw Failure(FailureKind::OutOfMemory, "-: larger than 16 MiB");
      }
    } else {
      patternBytes = ReadPatternFile(options.patterns);
    }
    types = ParseAntennaTypes(patternBytes);
  } catch (const Failure& failure) {
    ReportPatternFileFailure(options.patterns, failure);
    return 1;
  }
  std::vector<std::string> typeNames;
  for (const std::string& t : types) typeNames.push_back(Cp1252ToUtf8(t));
  PatternCache patterns(std::move(patternBytes), types, options.patterns, options.strict);

  const bool fromStdin = options.list == "-";
  const std::string listName = fromStdin ? std::string("standard input") : options.list;
  UniqueFd owned;
  int fd = STDIN_FILENO;
  if (!fromStdin) {
    // Not blocking on the open: a named pipe would wait there for a writer.
    owned = UniqueFd(::open(options.list.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!owned.valid()) {
      Warn(listName + ": cannot open the station list: " + std::strerror(errno));
      return 1;
    }
    fd = owned.get();
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    Warn(listName + ": cannot read the station list: " + std::strerror(errno));
    return 1;
  }
  if (S_ISDIR(st.st_mode)) {
    Warn(listName + ": the station list is a folder");
    return 1;
  }
  // A named list must be a file. Standard input may also be a pipe or a terminal, but not a
  // device: /dev/zero would be read for ever.
  if (!fromStdin && !S_ISREG(st.st_mode)) {
    Warn(listName + ": the station list is not a regular file");
    return 1;
  }
  if (fromStdin && (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) && ::isatty(fd) != 1) {
    Warn("standard input: the station list is a device, not a file, a pipe or a terminal");
    return 1;
  }
  if (!fromStdin) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  }
  const std::uint64_t totalBytes = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;

  LineSource source(fd);
  StationListReader reader(typeNames);
  const bool limits = options.standard != LimitStandard::None;
  Progress progress(options.progress && ::isatty(STDERR_FILENO) == 1, totalBytes);
  const unsigned threads = options.threads ? options.threads : AvailableCores();
  WorkerPool pool(threads);
  std::vector<StationScreen> screens(pool.threads(),
                                     StationScreen(options.standard, options.custom));
  const std::size_t batch = std::max<std::size_t>(1, options.batchPerThread * threads);
  WorstStations worst(options.top, limits);

  std::string out;
  std::size_t skipped = 0;
  std::size_t screened = 0;
  std::size_t exceeding = 0;
  LineList coarse;
  LineList aboveAtEnd;
  std::string line;
  std::size_t number = 0;
  bool tooLong = false;
  // The kind of a failure to read the list; any other failure is one of writing.
  std::optional<FailureKind> readFailure;
  const auto next = [&]() {
    try {
      return source.Next(line, number, tooLong);
    } catch (const Failure& failure) {
      readFailure = failure.kind();
      throw;
    }
  };

  try {
    bool haveHeader = false;
    while (!haveHeader) {
      if (!next()) {
        Warn(listName + ": the station list has no header line; it starts with " +
             StationListHeader());
        return 1;
      }
      if (IsStationListComment(line)) continue;
      std::string error;
      if (tooLong || !reader.ReadHeader(line, error)) {
        Warn(listName + ": line " + std::to_string(number) + ": " +
             (tooLong ? std::string("the line is too long for a header") : error));
        return 1;
      }
      haveHeader = true;
    }
  } catch (const Failure& failure) {
    Warn(listName + ": cannot read the station list: " + FailureReason(failure));
    return 1;
  }
  if (!options.json) out += StationCsvHeader(limits);

  // The rows, a batch at a time; each batch's rows go to write. Throws the Failure of a read
  // or of write.
  const auto screenRows = [&](const std::function<void(std::string_view)>& write) {
    std::vector<Item> items;
    bool more = true;
    while (more) {
      items.clear();
      std::size_t stations = 0;
      // Refused rows count too, so a list of nothing but bad rows is held a batch at a time.
      while (stations < batch && items.size() < 2 * batch && (more = next())) {
        if (IsStationListComment(line)) continue;
        Item& item = items.emplace_back();
        item.line = number;
        if (tooLong) {
          item.refused = "the line is longer than " + std::to_string(kMostLineBytes) + " bytes";
        } else if (reader.ReadRow(line, number, item.station, item.refused)) {
          item.pattern = patterns.Get(item.station.antennaType, item.refused);
          if (item.pattern) ++stations;
        }
      }
      ComputeBatch(items, pool, screens, progress, screened + skipped, source);

      bool cleared = false;
      const auto message = [&](const std::string& text) {
        if (!cleared) progress.Clear();
        cleared = true;
        Warn(text);
      };
      for (const Item& item : items) {
        const std::string at = listName + ": line " + std::to_string(item.line) + ": ";
        if (!item.refused.empty()) {
          message(at + item.refused + "; the row is skipped");
          ++skipped;
        } else if (item.failure) {
          message(at + "station " + EscapeControls(item.station.id) + ": the sweep failed (" +
                  FailureDescription(*item.failure) + "); the row is skipped");
          ++skipped;
        } else {
          ++screened;
          const StationResult& r = item.result;
          if (options.json) {
            AppendStationJson(out, item.station, r, limits);
          } else {
            AppendStationCsv(out, item.station, r, limits);
          }
          worst.Offer(item.station, r);
          if (r.generalPublic.exceeded || r.occupational.exceeded) ++exceeding;
          if (r.tooCoarse) coarse.Add(item.line);
          if (r.aboveAtEnd) aboveAtEnd.Add(item.line);
        }
      }
      if (!out.empty()) write(out);
      out.clear();
      progress.Update(screened + skipped, source.consumed(), true);
    }
  };

  if (!options.out) {
    try {
      screenRows([](std::string_view bytes) {
        if (!WriteAll(STDOUT_FILENO, bytes)) {
          const int error = errno;
          throw Failure(FailureFromErrno(error), "", error);
        }
      });
    } catch (const Failure& failure) {
      progress.Clear();
      if (readFailure) {
        Warn(listName + ": cannot read the station list: " + FailureReason(failure));
      } else {
        ReportWriteError(failure.systemError());
      }
      return 1;
    }
  } else {
    // The screen never replaces a file it reads.
    ReplaceOptions inputs;
    if (auto id = IdentityOf(fd, listName)) inputs.inputs.push_back(*id);
    if (options.patterns != "-") {
      if (auto id = IdentityOf(options.patterns)) inputs.inputs.push_back(*id);
    }
    // A device or a fifo the user names (/dev/null, a pipe to a reader) is written in place.
    inputs.specialFilesInPlace = true;
    try {
      // Streamed into the new file, which takes the old one's place only once it is whole.
      ReplaceFile(
          *options.out,
          [&](ContentSink& sink) {
            screenRows([&](std::string_view bytes) { sink.Append(bytes); });
          },
          inputs);
    } catch (const Failure& failure) {
      progress.Clear();
      if (readFailure) {
        Warn(listName + ": cannot read the station list: " + FailureReason(failure) + "; " +
             *options.out + " is left as it was");
      } else if (failure.kind() == FailureKind::TargetIsInput) {
        Warn(*options.out + ": --out names the input file " + failure.detail() +
             "; nothing was written");
      } else {
        Warn(*options.out + ": cannot write (--out): " + FailureReason(failure));
      }
      return 1;
    }
  }
  progress.Clear();

  if (coarse.count()) {
    Warn(Plural(coarse.count(), "station has", "stations have") +
         " samples too far apart to be sure of the maximum (a tenth of the height above 2 m "
         "is the most): more points are needed on line " +
         coarse.Text());
  }
  if (aboveAtEnd.count()) {
    Warn(Plural(aboveAtEnd.count(), "station is", "stations are") +
         " still above the general public limit at the last sample: a longer distance is "
         "needed on line " +
         aboveAtEnd.Text());
  }
  std::string summary = "screened " + Plural(screened, "station", "stations");
  if (skipped) summary += ", skipped " + Plural(skipped, "row", "rows");
  if (limits) {
    summary +=
        "; " + std::to_string(exceeding) + (exceeding == 1 ? " exceeds" : " exceed") + " a limit";
  }
  Warn(summary);
  if (options.top) std::fputs(worst.Table(screened).c_str(), stderr);

  if (skipped) return 1;
  if (options.check && exceeding) return 3;
  return 0;
}

}  // namespace tolvane
