#pragma once
// What tolvane-sweep says and writes: its messages on standard error, the curve's lines (the
// curve file's or CSV), and the outputs, each replacing its file whole.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "calc/compliance.hpp"
#include "calc/density_units.hpp"
#include "calc/field_map.hpp"
#include "calc/parallel_sweep.hpp"
#include "calc/site.hpp"
#include "calc/sweep.hpp"
#include "cli/render_request.hpp"
#include "cli/sweep_arguments.hpp"
#include "common/number_format.hpp"
#include "files/csv_writer.hpp"
#include "files/curve_file.hpp"
#include "files/safe_write.hpp"
#include "study/site_study.hpp"

namespace tolvane {

// Put in front of every message until set again: "MODEL: " while one of several models is
// worked on, empty otherwise.
void SetMessageContext(std::string context);

// "tolvane-sweep: " and the text, one line on standard error.
void Warn(const std::string& text);

// Message texts keep the program's CR LF and lone CR; a terminal wants LF.
std::string ForTerminal(std::string_view text);

// "FILE: reason" as one message line; the reason alone for no file.
void Fail(const std::string& file, const std::string& reason);

// The pattern file could not be read.
void ReportPatternFileFailure(const std::string& path, const Failure& failure);

// The pattern file's bytes and types from standard input (-p -); throws the reader's Failure.
std::vector<std::string> ReadPatternInput(std::string& bytes);

// "the sweep failed: " and the failure's reason.
std::string SweepFailureText(const Failure& failure);

// A failed write to standard output: "write error: " and the system's reason.
void ReportWriteError(int error);
// Whether a write to standard output failed: nothing more can reach it.
bool StandardOutputFailed();

// The CSV header line, after the conditions' "#" lines with --comments; nothing for the curve
// file's form.
std::string CurveHeader(const Options& options);

// One sentence a line on a terminal, without the message's empty line.
std::string TerminalMaximumText(const SweepMaximum& maximum, std::int16_t n);

// A site's curve in the chosen form. As a percent each antenna's density counts against its own
// limit at its own frequency; false after a message when some antenna has none.
bool AppendSiteCurve(std::string& out, const Options& options, const SiteStudy& study,
                     const SiteVerdict& verdict);

// "NAME: MAX uW/cm2 at D m, N points", and with limits each tier's percent and verdict.
std::string SummaryLine(const std::string& name, const ComplianceSummary& summary, std::int16_t n,
                        const ComplianceOptions& compliance);

// The message of a file an option could not write.
void ReportDiskFailure(const char* option, const std::string& path, const Failure& failure);

// Each of these says what went wrong and returns false (or 1 for WriteStdout).
// The map or the curve replaces its file; never one of the files read (`inputs`).
bool WriteOutput(const char* option, const std::string& path,
                 std::span<const std::string_view> pieces, const ReplaceOptions& inputs);
// A CSV table, formatted on the pool as it is written.
bool WriteCsvOutput(const char* option, const std::string& path, const CsvTable& table,
                    WorkerPool& pool, const ReplaceOptions& inputs);
// The curve to path while it is computed (ReplaceFileWhileComputing): `sweep` runs the sweep and
// what must follow it before the curve may count as whole. `model` names the model in the
// sweep's failure, which is said as the sweep's general error.
bool WriteSweptCurve(const char* option, const std::string& path, const std::string& model,
                     std::string_view header, const ParallelSweep& lines,
                     const std::function<void(LineStream*)>& sweep, const ReplaceOptions& inputs);
// A site's picture judges each antenna at its own frequency: the limits its antennas share, and
// where some differ the levels where their percents add up to 100 (and the percents).
void AddSiteLimits(RenderRequest& request, const SiteStudy& study, const SiteVerdict& verdict,
                   DensityUnit unit);
// The graph and the report of a curve, as --plot and --report ask.
bool WriteCurvePictures(const Options& options, const std::string& helper, RenderRequest request,
                        const ReplaceOptions& inputs);
// The map as CSV, or as a picture for a picture's suffix; a site's picture draws `siteLimits`
// (those its antennas share) in place of the limits at --frequency.
bool WriteMap(const Options& options, const std::string& helper, FieldMap map, WorkerPool& pool,
              const ReplaceOptions& inputs, std::optional<LimitPair> siteLimits = std::nullopt);
// The curve to --out, or else to standard output unless --json takes it.
bool WriteCurve(const Options& options, std::span<const std::string_view> out,
                const ReplaceOptions& inputs);
// `what` names the text in the message: "curve", "summary".
int WriteStdout(std::span<const std::string_view> pieces, const char* what);
int WriteStdout(const std::string& text, const char* what);

}  // namespace tolvane
