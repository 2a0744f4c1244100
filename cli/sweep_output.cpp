/*
 * Turns a sweep's results into message lines, curve text, files and pictures. Messages pass
 * through Warn, which puts the shared context in front; a failed write to standard output goes
 * through ReportWriteError instead, which leaves the context out and sets a flag that stays set
 * for the rest of the run. The output functions catch the Failure a file writer throws, say it and
 * return false, so a caller only has to stop or carry on. ReadPatternInput lets its Failure out to
 * the caller. A picture is first drawn by the helper and then takes the same path as the curve,
 * through WriteOutput.
 */
#include "cli/sweep_output.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <utility>
#include <vector>

#include "calc/compliance_text.hpp"
#include "cli/shell.hpp"
#include "cli/sweep_pictures.hpp"
#include "common/failure.hpp"
#include "common/messages.hpp"
#include "files/pattern_file.hpp"
#include "study/study_json.hpp"

namespace tolvane {
namespace {

// Joined to the text as it stands, so it must bring its own ": " separator.
std::string gContext;
bool gStandardOutputFailed = false;

}  // namespace

void SetMessageContext(std::string context) { gContext = std::move(context); }

void Warn(const std::string& text) { SayLine("tolvane-sweep", gContext + text); }

void Fail(const std::string& file, const std::string& reason) {
  Warn(file.empty() ? reason : file + ": " + reason);
}

void ReportPatternFileFailure(const std::string& path, const Failure& failure) {
  std::string reason = FailureReason(failure);
  // The reader names the file in front of what it found: the file is named once already.
  if (const std::string& d = failure.detail(); d.starts_with(path + ": ")) {
    // The 2 skips the ": " after the path: with path "a.txt" and detail "a.txt: no types",
    // substr(7) leaves "no types". A detail without that prefix is not said at all.
    reason += ": " + d.substr(path.size() + 2);
  }
  Fail(path == "-" ? "standard input" : path, "cannot read the pattern file: " + reason);
}

std::vector<std::string> ReadPatternInput(std::string& bytes) {
  // One byte above the limit is asked for, so that input of exactly the limit can be told from
  // input that goes on.
  if (const int error = ReadStandardInput(bytes, kMaxPatternFileBytes + 1)) {
    throw Failure(FailureFromErrno(error), "", error);
  }
  if (bytes.size() > kMaxPatternFileBytes) {
    throw Failure(FailureKind::OutOfMemory,
                  "-: larger than " + std::to_string(kMaxPatternFileBytes >> 20) + " MiB");
  }
  return ParseAntennaTypes(bytes);
}

std::string SweepFailureText(const Failure& failure) {
  return "the sweep failed: " + FailureReason(failure);
}

std::string CurveHeader(const Options& options) {
  if (!options.csv) return {};
  return CurveCsvHeading(options.compliance, options.study.CurveHeights(),
                         options.study.site.has_value(), options.comments);
}

bool AppendSiteCurve(std::string& out, const Options& options, const SiteStudy& study,
                     const SiteVerdict& verdict) {
  const SiteCurve& curve = study.curve();
  const bool asPercent =
      options.csv && options.compliance.units == DensityUnit::PercentOfGeneralPublic;
  // Empty in two cases: no percent was asked for, or some antenna has no limit to count against.
  // Only asPercent tells them apart below.
  const std::optional<std::vector<double>> percent =
      asPercent ? study.PercentOfGeneralPublic(verdict) : std::nullopt;
  if (asPercent && !percent) {
    Warn("--units percent needs a general public limit at the frequency of every antenna");
    return false;
  }
  // A percent of each antenna's own limit is written as it is.
  const CurveLines lines(options.csv,
                         percent ? DensityUnit::MicrowattsPerCm2 : options.compliance.units,
                         options.compliance.Limits().generalPublic);
  CurveText sink(out, lines.format());
  Replay(curve, sink, percent.value_or(std::vector<double>{}));
  return true;
}

int WriteStdout(std::span<const std::string_view> pieces, const char* /*what*/) {
  if (WriteAll(STDOUT_FILENO, pieces)) return 0;
  // errno is read right after the failed write, before another call can change it.
  ReportWriteError(errno);
  return 1;
}

void ReportWriteError(int error) {
  // Standard output is the run's, not one model's: said once, without the model's name.
  gStandardOutputFailed = true;
  SayLine("tolvane-sweep", WriteErrorText(error));
}

bool StandardOutputFailed() { return gStandardOutputFailed; }

int WriteStdout(const std::string& text, const char* what) {
  const std::string_view piece = text;
  return WriteStdout(std::span(&piece, 1), what);
}

void ReportDiskFailure(const char* option, const std::string& path, const Failure& failure) {
  if (failure.kind() == FailureKind::TargetIsInput) {
    Warn(path + ": " + option + " names the input file " + failure.detail() +
         "; nothing was written");
  } else {
    Warn(path + ": cannot write (" + option + "): " + FailureReason(failure));
  }
}

namespace {

// A tool's output may be a device or a fifo the user names (/dev/null, a pipe to a reader).
ReplaceOptions ForOutput(const ReplaceOptions& inputs) {
  // Works on a copy, so the caller's inputs, which serve for several outputs, keep their own
  // setting.
  ReplaceOptions options = inputs;
  options.specialFilesInPlace = true;
  return options;
}

}  // namespace

bool WriteOutput(const char* option, const std::string& path,
                 std::span<const std::string_view> pieces, const ReplaceOptions& inputs) {
  // WriteStdout returns 0 for success, an exit status, which is turned into a bool here. The
  // inputs play no part on this path.
  if (path == "-") return WriteStdout(pieces, option) == 0;
  try {
    ReplaceFileAtomically(path, pieces, ForOutput(inputs));
  } catch (const Failure& failure) {
    ReportDiskFailure(option, path, failure);
    return false;
  }
  return true;
}

bool WriteCsvOutput(const char* option, const std::string& path, const CsvTable& table,
                    WorkerPool& pool, const ReplaceOptions& inputs) {
  // Standard output gets the table as one string built in memory; a file gets it through the sink
  // as it is formatted.
  if (path == "-") return WriteStdout(CsvText(table, pool), option) == 0;
  try {
    ReplaceFile(
        path, [&](ContentSink& file) { WriteCsv(table, pool, file); }, ForOutput(inputs));
  } catch (const Failure& failure) {
    ReportDiskFailure(option, path, failure);
    return false;
  }
  return true;
}

bool WriteSweptCurve(const char* option, const std::string& path, const std::string& model,
                     std::string_view header, const ParallelSweep& lines,
                     const std::function<void(LineStream*)>& sweep, const ReplaceOptions& inputs) {
  // Declared outside the try so that the handler can tell a failure of the sweep, said with the
  // model's name, from one of the file, said with the path. Unlike WriteOutput, this function has
  // no branch for "-".
  bool sweepFailed = false;
  try {
    ReplaceFileWhileComputing(path, header, lines, sweep, ForOutput(inputs), sweepFailed);
  } catch (const Failure& failure) {
    if (sweepFailed) {
      Fail(model, SweepFailureText(failure));
    } else {
      ReportDiskFailure(option, path, failure);
    }
    return false;
  }
  return true;
}

namespace {

// A picture from the helper, written as the curve is; false after a message.
bool WritePicture(const char* option, const std::string& path, const std::string& helper,
                  const RenderRequest& request, const ReplaceOptions& inputs) {
  std::string error;
  // The whole picture is in memory before the target is touched, so when the helper fails a file
  // already at path stays as it was.
  const std::optional<std::string> bytes = RenderPicture(helper, request, error);
  if (!bytes) {
    Warn(path + ": the picture could not be made (" + option + "): " + error);
    return false;
  }
  const std::string_view piece = *bytes;
  return WriteOutput(option, path, std::span(&piece, 1), inputs);
}

}  // namespace

void AddSiteLimits(RenderRequest& request, const SiteStudy& study, const SiteVerdict& verdict,
                   DensityUnit unit) {
  // Without limits to compare with, the request keeps what its maker put in it.
  if (!verdict.limits.Compares()) return;
  SiteGraphLimits g = study.GraphLimits(verdict, unit);
  request.limits = g.limits;
  for (std::size_t t = 0; t < 2; ++t) request.limitLevels[t] = std::move(g.levels[t]);
  request.percent = std::move(g.percent);
  // The request's parts must be filled in before this call: with 3 percents and 2 parts, the third
  // percent is dropped.
  for (std::size_t a = 0; a < g.antennaPercent.size() && a < request.parts.size(); ++a) {
    request.parts[a].percent = std::move(g.antennaPercent[a]);
  }
}

// The request is taken by value because kind and format are set anew for each picture. A plot that
// fails also stops the report, while a report that fails leaves the plot already written.
bool WriteCurvePictures(const Options& options, const std::string& helper, RenderRequest request,
                        const ReplaceOptions& inputs) {
  if (options.plot) {
    request.kind = RenderKind::Plot;
    request.format = options.PlotFormat();
    if (!WritePicture("--plot", *options.plot, helper, request, inputs)) return false;
  }
  if (options.report) {
    request.kind = RenderKind::Report;
    request.format = RenderFormat::Pdf;
    if (!WritePicture("--report", *options.report, helper, request, inputs)) return false;
  }
  return true;
}

bool WriteMap(const Options& options, const std::string& helper, FieldMap map, WorkerPool& pool,
              const ReplaceOptions& inputs, std::optional<LimitPair> siteLimits) {
  // The caller must have made sure that a map was asked for: the option is dereferenced unchecked.
  const std::string& path = *options.study.map;
  if (RenderFormatFor(path)) {
    pool.Release();  // the threads end while the helper draws
    RenderRequest request = MapRequest(options, std::move(map));
    // Has to follow MapRequest, which fills in the limits from the compliance options.
    if (siteLimits) request.limits = *siteLimits;
    return WritePicture("--map", path, helper, request, inputs);
  }
  // The CSV is formatted on the pool, so the threads can be released only afterwards; the result
  // is kept so that this also happens when the write fails.
  const bool written = WriteCsvOutput("--map", path, FieldMapTable(map), pool, inputs);
  pool.Release();  // the threads end while the rest is written
  return written;
}

// With no --out and standard output taken by another output, nothing is written and the result is
// still true.
bool WriteCurve(const Options& options, std::span<const std::string_view> out,
                const ReplaceOptions& inputs) {
  if (options.out) {
    if (!WriteOutput("--out", *options.out, out, inputs)) return false;
  } else if (!options.StandardOutputTaken() && !WriteAll(STDOUT_FILENO, out)) {
    ReportWriteError(errno);
    return false;
  }
  return true;
}

}  // namespace tolvane
