#include "study/station_study.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <thread>

#include "calc/station_screen.hpp"
#include "common/control_chars.hpp"
#include "common/text_lines.hpp"
#include "common/worker_pool.hpp"
#include "files/batch_model.hpp"
#include "files/pattern_file.hpp"
#include "files/safe_write.hpp"
#include "files/station_list_reader.hpp"
#include "study/study_json.hpp"

namespace tolvane {
namespace {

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
// `progress` is told the stations done of the batch, on the calling thread only.
void ComputeBatch(std::vector<Item>& items, WorkerPool& pool, std::vector<StationScreen>& screens,
                  const std::function<void(std::size_t)>& progress) {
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
    if (std::this_thread::get_id() == caller) progress(d);
  };
  pool.ParallelFor(items.size(), kStationsPerBlock, body);
}

// The antenna types' patterns, each loaded the first time a row asks for it.
class PatternCache {
 public:
  PatternCache(std::string bytes, std::vector<std::string> names, std::string path, bool strict,
               Feedback& feedback)
      : bytes_(std::move(bytes)),
        names_(std::move(names)),
        path_(std::move(path)),
        strict_(strict),
        feedback_(feedback),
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
        feedback_.Warning("", 0, CutPatternLineText(line, path_, type));
      }
    }
    if (!e.ok) {
      why = PatternNotLoadedText(type, path_);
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
  Feedback& feedback_;
  std::vector<Entry> entries_;
};

std::string Plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + ' ' + (n == 1 ? one : many);
}

}  // namespace

StationList OpenStationList(const std::string& path) {
  StationList list;
  const bool fromStdin = path == "-";
  list.name = fromStdin ? std::string("standard input") : path;
  const auto fail = [&](const std::string& what, int error) {
    return Failure(FailureFromErrno(error), list.name + ": " + what + ": " + std::strerror(error),
                   error);
  };
  list.fd = STDIN_FILENO;
  if (!fromStdin) {
    // Not blocking on the open: a named pipe would wait there for a writer.
    list.owned = UniqueFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!list.owned.valid()) throw fail("cannot open the station list", errno);
    list.fd = list.owned.get();
  }
  struct stat st {};
  if (::fstat(list.fd, &st) != 0) throw fail("cannot read the station list", errno);
  if (S_ISDIR(st.st_mode)) {
    throw Failure(FailureKind::BadFileName, list.name + ": the station list is a folder");
  }
  // Standard input may also be a pipe or a terminal, but not a device: /dev/zero would be read
  // for ever.
  if (!fromStdin && !S_ISREG(st.st_mode)) {
    throw Failure(FailureKind::BadFileName, list.name + ": the station list is not a regular file");
  }
  if (fromStdin && (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) && ::isatty(list.fd) != 1) {
    throw Failure(FailureKind::BadFileName,
                  "standard input: the station list is a device, not a file, a pipe or a terminal");
  }
  if (!fromStdin) {
    const int flags = ::fcntl(list.fd, F_GETFL);
    if (flags != -1) ::fcntl(list.fd, F_SETFL, flags & ~O_NONBLOCK);
  }
  list.bytes = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
  return list;
}

std::vector<std::string> StationScreenTotals::ClosingLines(bool limits) const {
  std::vector<std::string> lines;
  if (coarse.count()) {
    lines.push_back(Plural(coarse.count(), "station has", "stations have") +
                    " samples too far apart to be sure of the maximum (a tenth of the height "
                    "above 2 m is the most): more points are needed on line " +
                    coarse.Text());
  }
  if (aboveAtEnd.count()) {
    lines.push_back(Plural(aboveAtEnd.count(), "station is", "stations are") +
                    " still above the general public limit at the last sample: a longer distance "
                    "is needed on line " +
                    aboveAtEnd.Text());
  }
  std::string summary = "screened " + Plural(screened, "station", "stations");
  if (skipped) summary += ", skipped " + Plural(skipped, "row", "rows");
  if (limits) {
    summary +=
        "; " + std::to_string(exceeding) + (exceeding == 1 ? " exceeds" : " exceed") + " a limit";
  }
  lines.push_back(summary);
  return lines;
}

struct StationScreenRun::State {
  State(StationList l, std::string patternBytes, std::vector<std::string> types,
        std::string patternPath, const StationScreenOptions& o, Feedback& f)
      : list(std::move(l)),
        options(o),
        feedback(f),
        source(list.fd),
        reader([&types] {
          std::vector<std::string> names;
          for (const std::string& t : types) names.push_back(Cp1252ToUtf8(t));
          return names;
        }()),
        patterns(std::move(patternBytes), std::move(types), std::move(patternPath), o.strict, f) {}

  // The next line of the list; a read error is the list's failure.
  bool Next() {
    try {
      return source.Next(line, number, tooLong);
    } catch (const Failure& failure) {
      throw StationListFailure(
          failure.kind(), list.name + ": cannot read the station list: " + FailureReason(failure),
          failure.systemError());
    }
  }

  // The rows done of those the list holds, estimated from the share of its bytes read.
  void Progress(std::size_t done) {
    const std::uint64_t read = source.consumed();
    const std::uint64_t total =
        list.bytes == 0 || read == 0
            ? 0
            : std::max<std::uint64_t>(
                  done, static_cast<std::uint64_t>(
                            static_cast<double>(done) * static_cast<double>(list.bytes) /
                            static_cast<double>(std::min(read, list.bytes))));
    feedback.Progress(done, static_cast<std::size_t>(total));
  }

  StationList list;
  StationScreenOptions options;
  Feedback& feedback;
  LineSource source;
  StationListReader reader;
  PatternCache patterns;
  std::string line;
  std::size_t number = 0;
  bool tooLong = false;
};

StationScreenRun::StationScreenRun(StationList list, std::string patternBytes,
                                   std::vector<std::string> types, std::string patternPath,
                                   const StationScreenOptions& options, Feedback& feedback)
    : state_(std::make_unique<State>(std::move(list), std::move(patternBytes), std::move(types),
                                     std::move(patternPath), options, feedback)) {
  State& s = *state_;
  const std::string& name = s.list.name;
  try {
    while (true) {
      if (!s.Next()) {
        throw Failure(
            FailureKind::ReadPastEnd,
            name + ": the station list has no header line; it starts with " + StationListHeader());
      }
      if (IsStationListComment(s.line)) continue;
      std::string error;
      if (s.tooLong || !s.reader.ReadHeader(s.line, error)) {
        throw Failure(FailureKind::ValueRefused,
                      name + ": line " + std::to_string(s.number) + ": " +
                          (s.tooLong ? std::string("the line is too long for a header") : error));
      }
      return;
    }
  } catch (const StationListFailure& failure) {
    // Before any row: a failure to read like any other.
    throw Failure(failure.kind(), failure.detail(), failure.systemError());
  }
}

StationScreenRun::~StationScreenRun() = default;

const StationList& StationScreenRun::list() const { return state_->list; }

StationScreenTotals StationScreenRun::Run(const std::function<void(std::string_view)>& write) {
  State& s = *state_;
  const StationScreenOptions& o = s.options;
  const bool limits = o.standard != LimitStandard::None;
  const unsigned threads = o.threads ? o.threads : AvailableCores();
  WorkerPool pool(threads);
  std::vector<StationScreen> screens(pool.threads(), StationScreen(o.standard, o.custom));
  const std::size_t batch = std::max<std::size_t>(1, o.batchPerThread * threads);
  StationScreenTotals totals;
  totals.worst = WorstStations(o.top, limits);

  std::string out;
  if (!o.json) out += StationCsvHeader(limits);
  std::vector<Item> items;
  bool more = true;
  while (more) {
    items.clear();
    std::size_t stations = 0;
    // Refused rows count too, so a list of nothing but bad rows is held a batch at a time.
    while (stations < batch && items.size() < 2 * batch && (more = s.Next())) {
      if (IsStationListComment(s.line)) continue;
      Item& item = items.emplace_back();
      item.line = s.number;
      if (s.tooLong) {
        item.refused = "the line is longer than " + std::to_string(kMostLineBytes) + " bytes";
      } else if (s.reader.ReadRow(s.line, s.number, item.station, item.refused)) {
        item.pattern = s.patterns.Get(item.station.antennaType, item.refused);
        if (item.pattern) ++stations;
      }
    }
    const std::size_t before = totals.screened + totals.skipped;
    ComputeBatch(items, pool, screens, [&](std::size_t done) { s.Progress(before + done); });

    for (const Item& item : items) {
      if (!item.refused.empty()) {
        s.feedback.Warning(s.list.name, static_cast<int>(item.line),
                           item.refused + "; the row is skipped");
        ++totals.skipped;
      } else if (item.failure) {
        s.feedback.Warning(s.list.name, static_cast<int>(item.line),
                           "station " + EscapeControls(item.station.id) + ": the sweep failed (" +
                               FailureDescription(*item.failure) + "); the row is skipped");
        ++totals.skipped;
      } else {
        ++totals.screened;
        const StationResult& r = item.result;
        if (o.json) {
          AppendStationJson(out, item.station, r, limits);
        } else {
          AppendStationCsv(out, item.station, r, limits);
        }
        totals.worst.Offer(item.station, r);
        if (r.generalPublic.exceeded || r.occupational.exceeded) ++totals.exceeding;
        if (r.tooCoarse) totals.coarse.Add(item.line);
        if (r.aboveAtEnd) totals.aboveAtEnd.Add(item.line);
      }
    }
    if (!out.empty()) write(out);
    out.clear();
    s.Progress(totals.screened + totals.skipped);
  }
  return totals;
}

}  // namespace tolvane
