#include "cli/sweep_tool.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "calc/compliance.hpp"
#include "calc/compliance_text.hpp"
#include "calc/field_map.hpp"
#include "calc/heights.hpp"
#include "calc/model.hpp"
#include "calc/parallel_sweep.hpp"
#include "calc/site.hpp"
#include "calc/sweep.hpp"
#include "cli/batch_model.hpp"
#include "cli/compliance_json.hpp"
#include "cli/compliance_options.hpp"
#include "cli/site_options.hpp"
#include "cli/site_study.hpp"
#include "cli/stations.hpp"
#include "common/failure.hpp"
#include "common/lenient_number.hpp"
#include "common/messages.hpp"
#include "common/number_format.hpp"
#include "common/text_lines.hpp"
#include "files/curve_file.hpp"
#include "files/model_file.hpp"
#include "files/pattern_file.hpp"
#include "files/safe_write.hpp"

namespace tolvane {
namespace {

constexpr const char* kUsageOptions =
    "Usage: tolvane-sweep MODEL [--patterns FILE] [--out FILE] [--csv] [--points N] [--strict]\n"
    "\n"
    "Computes the power density 2 m above ground for a saved model (.TOL) or a settings\n"
    "file (.ini) and writes the curve, one line per sample point.\n"
    "\n"
    "  --patterns FILE  antenna pattern file (default: tolvane.ANT in the current directory)\n"
    "  --out FILE       write the curve to FILE (replaced as a whole) instead of standard\n"
    "                   output\n"
    "  --csv            CSV with a header line instead of the curve-file format\n"
    "  --points N       use N sample intervals (1 to 32767) instead of the model's count\n"
    "  --strict         fail when a pattern line of the model's type looks cut short: it does\n"
    "                   not end with a complete number and a line end (otherwise a warning)\n";
constexpr const char* kStationsUsage =
    "  --stations FILE  screen a station list (CSV, - for standard input) instead of a model:\n"
    "                   a CSV row per station on standard output (JSON lines with --json),\n"
    "                   with --limits each tier's percent and verdict; see README.md\n"
    "  --top K          with --stations: the K worst stations as a table on standard error\n"
    "  --threads N      compute a long curve (or the stations) on N threads (default: every\n"
    "                   core); the results are the same on any number\n";
constexpr const char* kUsageEnd =
    "  --help           show this help\n"
    "\n"
    "The maximum is reported on standard error. Exit status: 0 done, 1 failure (the\n"
    "message on standard error), 2 bad arguments, 3 a limit exceeded (with --check).\n";

void PrintUsage(std::FILE* to) {
  std::fputs(kUsageOptions, to);
  std::fputs(kComplianceUsage, to);
  std::fputs(kStudyUsage, to);
  std::fputs(kStationsUsage, to);
  std::fputs(kUsageEnd, to);
}

struct Options {
  std::string model;
  std::string patterns = "tolvane.ANT";
  std::optional<std::string> out;
  bool csv = false;
  bool strict = false;
  bool help = false;
  std::optional<std::int16_t> points;
  ComplianceOptions compliance;
  std::optional<std::string> stations;
  std::optional<std::size_t> top;
  std::optional<unsigned> threads;
  bool frequencyGiven = false;
  StudyOptions study;
};

// A whole number from 0 to most, nothing else.
std::optional<unsigned long> WholeNumber(const std::string& text, unsigned long most) {
  if (text.empty() || text.size() > 9 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  const unsigned long n = std::stoul(text);
  if (n > most) return std::nullopt;
  return n;
}

void Warn(const std::string& text) { std::fprintf(stderr, "tolvane-sweep: %s\n", text.c_str()); }

// Nothing when the arguments are not understood.
std::optional<Options> ParseArguments(int argc, char** argv) {
  Options o;
  bool haveModel = false;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    auto value = [&](std::string_view name, std::string& target) {
      if (a == name) {
        if (i + 1 >= argc) return false;
        target = argv[++i];
        return true;
      }
      target = std::string(a.substr(name.size() + 1));  // --name=value
      return true;
    };
    auto is = [&](std::string_view name) {
      return a == name ||
             (a.size() > name.size() && a.substr(0, name.size()) == name && a[name.size()] == '=');
    };
    if (!optionsEnded && a == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && (a == "--help" || a == "-h")) {
      o.help = true;
    } else if (!optionsEnded && a == "--csv") {
      o.csv = true;
    } else if (!optionsEnded && a == "--strict") {
      o.strict = true;
    } else if (!optionsEnded && is("--patterns")) {
      if (!value("--patterns", o.patterns) || o.patterns.empty()) return std::nullopt;
    } else if (!optionsEnded && is("--out")) {
      std::string out;
      if (!value("--out", out) || out.empty()) return std::nullopt;
      o.out = out;
    } else if (!optionsEnded && is("--points")) {
      std::string text;
      if (!value("--points", text) || text.empty() ||
          text.find_first_not_of("0123456789") != std::string::npos || text.size() > 5) {
        return std::nullopt;
      }
      const long n = std::stol(text);
      if (n < 1 || n > 32767) return std::nullopt;
      o.points = static_cast<std::int16_t>(n);
    } else if (!optionsEnded && is("--stations")) {
      std::string list;
      if (!value("--stations", list) || list.empty()) return std::nullopt;
      o.stations = list;
    } else if (!optionsEnded && is("--top")) {
      std::string text;
      const auto k = value("--top", text) ? WholeNumber(text, 1000000) : std::nullopt;
      if (!k || *k == 0) {
        Warn("--top takes a number of stations from 1 to 1000000");
        return std::nullopt;
      }
      o.top = *k;
    } else if (!optionsEnded && is("--threads")) {
      std::string text;
      const auto n = value("--threads", text) ? WholeNumber(text, 1024) : std::nullopt;
      if (!n || *n == 0) {
        Warn("--threads takes a number from 1 to 1024");
        return std::nullopt;
      }
      o.threads = static_cast<unsigned>(*n);
    } else if (!optionsEnded && a.size() > 1 && a[0] == '-') {
      if (is("--frequency")) o.frequencyGiven = true;
      std::string error;
      OptionTaken taken = TakeStudyOption(argc, argv, i, o.study, error);
      if (taken == OptionTaken::No)
        taken = TakeComplianceOption(argc, argv, i, o.compliance, error);
      switch (taken) {
        case OptionTaken::Yes:
          continue;
        case OptionTaken::Bad:
          Warn(error);
          return std::nullopt;
        case OptionTaken::No:
          return std::nullopt;
      }
    } else if (!haveModel) {
      o.model = std::string(a);
      haveModel = true;
    } else {
      return std::nullopt;
    }
  }
  if (o.stations && !o.help) {
    // Each row gives the station's own frequency and points; the output has a form of its own.
    const char* refused = haveModel                 ? "a model"
                          : o.csv                   ? "--csv"
                          : o.points                ? "--points"
                          : o.frequencyGiven        ? "--frequency"
                          : o.compliance.unitsGiven ? "--units"
                          : o.study.Studies()       ? "--height, --average, --site or --map"
                                                    : nullptr;
    if (refused) {
      Warn(std::string("--stations takes no ") + refused +
           ": each row gives its station's frequency and points");
      return std::nullopt;
    }
    if (const std::string conflict = ComplianceOptionsConflict(o.compliance, false);
        !conflict.empty()) {
      Warn(conflict);
      return std::nullopt;
    }
    return o;
  }
  if (o.top && !o.help) {
    Warn("--top goes with --stations");
    return std::nullopt;
  }
  if (o.help) return o;
  if (!haveModel && !o.study.site) return std::nullopt;
  if (const std::string conflict = StudyOptionsConflict(o.study, haveModel); !conflict.empty()) {
    Warn(conflict);
    return std::nullopt;
  }
  if (const std::string conflict = ComplianceOptionsConflict(o.compliance, o.csv);
      !conflict.empty() && !o.help) {
    Warn(conflict);
    return std::nullopt;
  }
  return o;
}

// Message texts keep the program's CR LF and lone CR; a terminal wants LF.
std::string ForTerminal(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

void PrintMessage(std::string_view title, std::string_view text) {
  std::string s = "tolvane-sweep: ";
  s += title;
  s += '\n';
  s += ForTerminal(text);
  s += '\n';
  std::fputs(s.c_str(), stderr);
}

std::string WorkingDirectoryText() {
  std::vector<char> buf(4096);
  while (::getcwd(buf.data(), buf.size()) == nullptr) {
    if (errno != ERANGE || buf.size() > (1u << 20)) return "";
    buf.resize(buf.size() * 2);
  }
  std::string dir = buf.data();
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

// A CSV line in the chosen unit; the curve-file form is always in uW/cm^2.
class CsvLineFormat : public LineFormat {
 public:
  CsvLineFormat(DensityUnit unit, std::optional<double> generalLimit)
      : unit_(unit), generalLimit_(generalLimit) {}
  std::size_t Room() const override { return 2 * kGeneralRoom + 2; }
  char* Write(char* dst, const PointResult& point) const noexcept override {
    dst = WriteGeneral(dst, point.x);
    *dst++ = ',';
    // The options were checked: the unit has the limit it needs.
    dst = WriteGeneral(dst, ConvertDensity(point.P, unit_, generalLimit_).value_or(point.P));
    *dst = '\n';
    return dst + 1;
  }

 private:
  DensityUnit unit_;
  std::optional<double> generalLimit_;
};

// The lines of the chosen form: CSV, or the curve file's.
struct CurveLines {
  CurveLines(const Options& options, std::optional<double> generalLimit)
      : csv(options.compliance.units, generalLimit), isCsv(options.csv) {}
  const LineFormat& format() const { return isCsv ? static_cast<const LineFormat&>(csv) : curve; }

  CurveLineFormat curve;
  CsvLineFormat csv;
  bool isCsv;
};

// Collects the curve in one buffer, so it is written with one call.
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

// One sentence a line on a terminal, without the message's empty line.
std::string TerminalMaximumText(const SweepMaximum& maximum, std::int16_t n) {
  std::string text = MaximumText(maximum.maxPowerDensity, maximum.maxDistance, n);
  text.replace(text.find("\r\n\r\n"), 4, "\n");
  return text + '\n';
}

// Hands a computed curve to a sink as the sweep would.
void Replay(const SiteCurve& curve, SweepSink& sink) {
  for (std::size_t i = 0; i < curve.x.size(); ++i) {
    PointResult p;
    p.x = curve.x[i];
    p.P = curve.total[i];
    sink.Point(static_cast<int>(i), p);
  }
}

double Highest(const std::vector<double>& heights) {
  return *std::max_element(heights.begin(), heights.end());
}

// The map or the curve replaces its file; never one of the files read (`inputs`).
bool WriteOutput(const char* option, const std::string& path,
                 std::span<const std::string_view> pieces, const ReplaceOptions& inputs) {
  try {
    ReplaceFileAtomically(path, pieces, inputs);
  } catch (const Failure& failure) {
    PrintMessage(kProgramTitle, DiskErrorText(path, failure));
    if (failure.kind() == FailureKind::TargetIsInput) {
      Warn(std::string(option) + " " + path + " is the input file " + failure.detail() +
           "; nothing was written");
    }
    return false;
  }
  return true;
}

bool WriteMap(const std::string& path, const FieldMap& map, const ReplaceOptions& inputs) {
  const std::string csv = FieldMapCsv(map);
  const std::string_view piece = csv;
  return WriteOutput("--map", path, std::span(&piece, 1), inputs);
}

// The curve in pieces, written with one gathering write.
bool WriteCurve(const Options& options, std::span<const std::string_view> out,
                const ReplaceOptions& inputs) {
  if (options.out) {
    if (!WriteOutput("--out", *options.out, out, inputs)) return false;
  } else if (!options.compliance.json && !WriteAll(STDOUT_FILENO, out)) {
    Warn(std::string("cannot write the curve: ") + FailureDescription(FailureFromErrno(errno)));
    return false;
  }
  return true;
}

std::string CurveHeader(const Options& options) {
  if (!options.csv) return {};
  return "distance_m," + std::string(CsvColumnName(options.compliance.units)) + '\n';
}

// --site: the antennas' summed curve, their shares and the map of the site.
int RunSite(const Options& options, const std::vector<std::string>& types,
            const ReplaceOptions& inputs) {
  const StudyOptions& study = options.study;
  const ComplianceOptions& compliance = options.compliance;
  std::string error;
  std::optional<LoadedSite> site = LoadSite(*study.site, options.patterns, types, error);
  if (!site) {
    Warn(error);
    return 1;
  }
  if (options.points) {
    site->description.points = *options.points;
    ShareDistanceAxis(site->antennas, site->description.distance, *options.points);
  }
  const std::vector<double> heights = study.CurveHeights();
  const std::vector<double> mapHeights = study.MapHeights();
  for (const SiteAntenna& a : site->antennas) {
    for (const std::vector<double>* set : {&heights, &mapHeights}) {
      if (set == &mapHeights && !study.map) continue;
      if (!HeightAcceptableForAll(a.inputs.H, *set)) {
        PrintMessage(kHeightErrorTitle, HeightErrorTextFor(Highest(*set)));
        Warn("antenna \"" + a.name + "\" is " + FormatGeneral(a.inputs.H) + " m above ground");
        return 1;
      }
    }
  }

  if (const std::string problem = StudySizeProblem(
          study, site->antennas.size(), static_cast<std::size_t>(site->description.points) + 1);
      !problem.empty()) {
    Warn(problem);
    return 1;
  }
  SiteCurve curve;
  std::optional<FieldMap> map;
  try {
    curve = SweepSite(site->antennas, heights);
    if (study.map) map = ComputeFieldMap(site->antennas, mapHeights);
  } catch (const Failure& failure) {
    PrintMessage(kGeneralErrorTitle, GeneralErrorText(failure));
    return 1;
  }
  const LimitPair limits = compliance.Limits();
  std::string out = CurveHeader(options);
  const CurveLines lines(options, limits.generalPublic);
  CurveText sink(out, lines.format());
  Replay(curve, sink);
  const SiteShares shares = ShareSite(curve, site->antennas, compliance.Standard(),
                                      compliance.values.value_or(LimitPair{}));

  const std::string_view whole = out;
  if (!WriteCurve(options, std::span(&whole, 1), inputs)) return 1;
  if (map && !WriteMap(*study.map, *map, inputs)) return 1;
  if (compliance.json) {
    const std::string json =
        SiteJson({*study.site, *site, heights, study.average, curve, shares, compliance});
    if (!WriteAll(STDOUT_FILENO, json)) {
      Warn(std::string("cannot write the summary: ") + FailureDescription(FailureFromErrno(errno)));
      return 1;
    }
  }
  std::string report = TerminalMaximumText(curve.maximum, site->description.points);
  if (study.average) report += WorstHeightText(curve);
  report += SiteSharesText(*site, shares, compliance.Compares());
  std::fputs(report.c_str(), stderr);
  if (compliance.check && shares.AnyExceeded()) return 3;
  return 0;
}

int Run(const Options& options) {
  // The files read, as they are now: the curve must not replace either of them.
  ReplaceOptions inputs;
  const std::string site = options.study.site.value_or("");
  for (const std::string* input : {&options.model, &options.patterns, &site}) {
    if (input->empty()) continue;
    if (auto id = IdentityOf(*input)) inputs.inputs.push_back(*id);
  }
  std::vector<std::string> types;
  try {
    types = LoadAntennaTypes(options.patterns);
  } catch (const Failure& failure) {
    if (failure.kind() == FailureKind::OutOfMemory) {
      PrintMessage(kGeneralErrorTitle, GeneralErrorText(failure));
    } else {
      PrintMessage(kFatalErrorTitle, FatalPatternText(options.patterns, WorkingDirectoryText()));
    }
    Warn(failure.what());
    return 1;
  }
  if (options.study.site) return RunSite(options, types, inputs);
  const std::string typeCount =
      std::to_string(types.size()) + (types.size() == 1 ? " type" : " types");

  BatchModel batch(std::move(types), options.patterns);
  if (auto error = ReadModelFile(options.model, batch)) {
    PrintMessage(kProgramTitle, LoadingErrorText(*error));
    if (batch.refusedPosition) {
      Warn("type position " + std::to_string(*batch.refusedPosition + 1) + " in " + options.model +
           " is not in the pattern file " + options.patterns + ", which has " + typeCount);
    }
    return 1;
  }
  Model& model = batch.model;
  const Model asRead = model;
  if (options.points) model.numberOfSamplePoints = *options.points;
  // Without a pattern every value is 0: a curve of zeros would pass for a result.
  if (model.antennaType < 0) {
    Warn("no antenna type is selected: type position 0 in " + options.model +
         "; the pattern file " + options.patterns + " has " + typeCount);
    return 1;
  }
  const std::string typeText = "type position " + std::to_string(model.antennaType + 1) + " (\"" +
                               Cp1252ToUtf8(batch.antennaTypes()[model.antennaType]) + "\")";
  if (!batch.patternLoaded) {
    Warn("the pattern of " + typeText + " could not be loaded completely from the pattern file " +
         options.patterns);
    return 1;
  }
  for (std::size_t line : batch.patternNotes.cutLines) {
    Warn("line " + std::to_string(line) + " of the pattern file " + options.patterns + " (" +
         typeText + ") does not end with a complete number followed by a line end");
  }
  if (options.strict && !batch.patternNotes.cutLines.empty()) return 1;

  const StudyOptions& study = options.study;
  const std::vector<double> heights = study.CurveHeights();
  const std::vector<double> mapHeights = study.MapHeights();
  // At the one height of 2 m this is the window's check and message.
  for (const std::vector<double>* set : {&heights, &mapHeights}) {
    if (set == &mapHeights && !study.map) continue;
    if (!HeightAcceptableForAll(ParseLenientNumber(model.antennaHeight), *set)) {
      PrintMessage(kHeightErrorTitle, HeightErrorTextFor(Highest(*set)));
      return 1;
    }
  }

  const ComplianceOptions& compliance = options.compliance;
  const LimitPair limits = compliance.Limits();
  const bool summarise = compliance.json || compliance.Compares();
  // The curve's text: the CSV header, then the lines, in pieces written at once.
  const std::string header = CurveHeader(options);
  std::string studyText;
  ParallelSweep sweep(options.threads.value_or(0));
  std::vector<std::string_view> out;
  SweepMaximum maximum;
  std::optional<ComplianceSummary> summary;
  std::optional<SiteCurve> studyCurve;
  std::optional<FieldMap> map;
  try {
    const SweepInputs in = model.ReadSweepInputs();
    CheckSeriesLength(in.N);
    const std::size_t points = static_cast<std::size_t>(in.N) + 1;
    const CurveLines lines(options, limits.generalPublic);
    std::vector<CurvePoint> curve;
    if (summarise) curve.reserve(points);
    if (const std::string problem = StudySizeProblem(study, 1, points);
        study.Studies() && !problem.empty()) {
      Warn(problem);
      return 1;
    }
    if (!header.empty()) out.push_back(header);
    if (study.Studies()) {
      studyText.reserve(points * (options.csv ? 40 : 44));
      CurveText sink(studyText, lines.format());
      CurveRecorder recorder(curve, &sink);
      const SiteAntenna one{"", compliance.frequencyMHz, in, batch.pattern};
      studyCurve = SweepSite(std::span(&one, 1), heights);
      Replay(*studyCurve, summarise ? static_cast<SweepSink&>(recorder) : sink);
      maximum = studyCurve->maximum;
      if (study.map) map = ComputeFieldMap(std::span(&one, 1), mapHeights);
      out.push_back(studyText);
    } else {
      CurveRecorder recorder(curve);
      sweep.Run(in, batch.pattern, lines.format(), summarise ? &recorder : nullptr, maximum);
      out.insert(out.end(), sweep.lines().begin(), sweep.lines().end());
    }
    if (summarise) summary = SummariseCompliance(curve, limits, in.H);
  } catch (const Failure& failure) {
    // Nothing is written: a half curve would pass for a whole one.
    PrintMessage(kGeneralErrorTitle, GeneralErrorText(failure));
    return 1;
  }

  if (!WriteCurve(options, out, inputs)) return 1;
  if (map && !WriteMap(*study.map, *map, inputs)) return 1;
  if (compliance.json) {
    std::optional<std::string> typeName;
    if (model.antennaType >= 0) typeName = Cp1252ToUtf8(batch.antennaTypes()[model.antennaType]);
    std::string json =
        ComplianceJson({asRead, typeName, model.numberOfSamplePoints, *summary, compliance});
    if (studyCurve) json = WithEvaluationHeights(json, heights, study.average, *studyCurve);
    if (!WriteAll(STDOUT_FILENO, json)) {
      Warn(std::string("cannot write the summary: ") + FailureDescription(FailureFromErrno(errno)));
      return 1;
    }
  }
  std::string max = TerminalMaximumText(maximum, model.numberOfSamplePoints);
  if (study.average) max += WorstHeightText(*studyCurve);
  std::fputs(max.c_str(), stderr);
  if (compliance.Compares() && !compliance.json) {
    const std::string text = ForTerminal(ComplianceText(
        *summary, {compliance.Standard(), compliance.frequencyMHz, DensityUnit::MicrowattsPerCm2}));
    std::fputs((text + '\n').c_str(), stderr);
  }
  if (compliance.check && summary->AnyExceeded()) return 3;
  return 0;
}

}  // namespace

int SweepToolMain(int argc, char** argv) {
  // Past a file size limit a write then fails with EFBIG, and the failure path removes the
  // temporary and keeps the old file, where the signal would end the tool mid-write.
  std::signal(SIGXFSZ, SIG_IGN);
  const std::optional<Options> options = ParseArguments(argc, argv);
  if (!options) {
    PrintUsage(stderr);
    return 2;
  }
  if (options->help) {
    PrintUsage(stdout);
    return 0;
  }
  if (options->stations) {
    StationsOptions s;
    s.list = *options->stations;
    s.patterns = options->patterns;
    s.out = options->out;
    s.json = options->compliance.json;
    s.check = options->compliance.check;
    s.strict = options->strict;
    s.standard = options->compliance.Standard();
    s.custom = options->compliance.values.value_or(LimitPair{});
    s.top = options->top.value_or(0);
    s.threads = options->threads.value_or(0);
    try {
      return RunStations(s);
    } catch (const std::bad_alloc&) {
      PrintMessage(kGeneralErrorTitle, GeneralErrorText(Failure(FailureKind::OutOfMemory)));
      return 1;
    }
  }
  try {
    return Run(*options);
  } catch (const std::bad_alloc&) {
    PrintMessage(kGeneralErrorTitle, GeneralErrorText(Failure(FailureKind::OutOfMemory)));
    return 1;
  }
}

}  // namespace tolvane
