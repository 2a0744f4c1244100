#include "cli/sweep_tool.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "calc/compliance.hpp"
#include "calc/compliance_text.hpp"
#include "calc/far_field.hpp"
#include "calc/field_map.hpp"
#include "calc/heights.hpp"
#include "calc/model.hpp"
#include "calc/parallel_sweep.hpp"
#include "calc/site.hpp"
#include "calc/sweep.hpp"
#include "cli/compliance_options.hpp"
#include "cli/shell.hpp"
#include "cli/site_options.hpp"
#include "cli/site_zones.hpp"
#include "cli/stations.hpp"
#include "cli/sweep_arguments.hpp"
#include "cli/sweep_output.hpp"
#include "cli/sweep_pictures.hpp"
#include "common/control_chars.hpp"
#include "common/failure.hpp"
#include "common/lenient_number.hpp"
#include "common/messages.hpp"
#include "common/number_format.hpp"
#include "common/text_lines.hpp"
#include "files/batch_model.hpp"
#include "files/curve_file.hpp"
#include "files/model_file.hpp"
#include "files/output_places.hpp"
#include "files/pattern_file.hpp"
#include "files/pattern_lookup.hpp"
#include "files/safe_write.hpp"
#include "study/model_overrides.hpp"
#include "study/site_json.hpp"
#include "study/site_plan.hpp"
#include "study/site_run.hpp"
#include "study/site_study.hpp"
#include "study/site_text.hpp"
#include "study/study_json.hpp"
#include "tolvane/version.hpp"

namespace tolvane {
namespace {

// The reader's step, without the file name that opening carries.
std::string TrimmedStep(std::string_view step) {
  while (step.starts_with(' ')) step.remove_prefix(1);
  return std::string(step.substr(0, step.find(' ')));
}

// The outputs, in the order their clashes are named; `companions` are the files that come
// with --zones (a Shapefile's), kept by the caller.
std::vector<NamedOutput> Outputs(const Options& options, const std::optional<std::string>& out,
                                 const std::vector<std::optional<std::string>>& companions) {
  std::vector<NamedOutput> outputs = {{"--out", &out},
                                      {"--plot", &options.plot},
                                      {"--report", &options.report},
                                      {"--map", &options.study.map},
                                      {"--plan", &options.study.plan},
                                      {"--zones", &options.zones}};
  for (const std::optional<std::string>& c : companions) outputs.push_back({"--zones", &c});
  return outputs;
}

// False, after the message, when an output of the run is one of the files it reads: checked
// before anything is computed or written.
bool OutputsAreNotInputs(const Options& options, const ReplaceOptions& inputs) {
  const char* option = "";
  std::string path;
  try {
    const std::vector<std::optional<std::string>> companions = ZoneCompanions(options);
    std::vector<NamedOutput> outputs = {
        {"--out", &options.out},         {"--map", &options.study.map},
        {"--plot", &options.plot},       {"--report", &options.report},
        {"--plan", &options.study.plan}, {"--zones", &options.zones}};
    for (const std::optional<std::string>& c : companions) outputs.push_back({"--zones", &c});
    CheckOutputsAreNotInputs(outputs, inputs, option, path);
  } catch (const Failure& failure) {
    ReportDiskFailure(option, path, failure);
    return false;
  }
  return true;
}

// The plan (with --plan) and the receptors of a site; nothing after the message.
std::optional<SitePlanResult> ComputePlan(const Options& options, const LoadedSite& site,
                                          std::span<const double> heights, WorkerPool& pool) {
  const ComplianceOptions& c = options.compliance;
  const PlanSite planSite(site.antennas, site.placements, heights,
                          SiteLimits{c.Standard(), c.values.value_or(LimitPair{})});
  // The plan's column needs the percent at every point; a receptor's figure is null without.
  if (options.study.plan && c.units == DensityUnit::PercentOfGeneralPublic &&
      !planSite.Defined(LimitTier::GeneralPublic)) {
    Warn(
        "--units percent: the general public limit is not defined at the frequency of every "
        "antenna of the site");
    return std::nullopt;
  }
  std::optional<PlanGrid> grid;
  if (options.study.plan) {
    const std::array<double, 4>& e = *options.study.planExtent;
    try {
      grid = MakePlanGrid(e[0], e[1], e[2], e[3], *options.study.planStep);
    } catch (const Failure& failure) {
      Warn("--plan: " + failure.detail());
      return std::nullopt;
    }
  }
  SitePlanResult result;
  try {
    if (grid) result.plan = ComputeSitePlan(planSite, *grid, pool);
    result.receptors = EvaluateReceptors(planSite, site.description.receptors);
  } catch (const Failure& failure) {
    Fail(*options.study.site, SweepFailureText(failure));
    return std::nullopt;
  }
  return result;
}

// --site: the antennas' summed curve, their shares and the map of the site.
int RunSite(const Options& options, const std::vector<std::string>& types, ReplaceOptions inputs,
            const std::string& helper, WorkerPool& pool) {
  const StudyOptions& study = options.study;
  const ComplianceOptions& compliance = options.compliance;
  std::optional<LoadedSite> site;
  try {
    TerminalFeedback terminal("tolvane-sweep", "antennas");
    site = LoadSite(*study.site, options.patterns, types, terminal);
  } catch (const SiteLoadFailure& failure) {
    Warn(failure.what());
    return 1;
  }
  for (const std::string& file : site->filesRead) {
    if (auto id = IdentityOf(file)) inputs.inputs.push_back(*id);
  }
  if (!OutputsAreNotInputs(options, inputs)) return 1;
  if (!SiteZonesRun::Acceptable(options, *site)) return 1;
  if (options.points) {
    site->description.points = *options.points;
    ShareDistanceAxis(site->antennas, site->description.distance, *options.points);
  }
  const std::vector<double> heights = study.CurveHeights();
  const std::optional<std::vector<double>> mapHeights =
      study.map ? std::optional(study.MapHeights()) : std::nullopt;
  if (const std::string problem =
          SiteHeightProblem(site->antennas, heights, mapHeights.value_or(std::vector<double>{}));
      !problem.empty()) {
    Fail(*study.site, problem);
    return 1;
  }
  if (const std::string problem = StudySizeProblem(
          study, site->antennas.size(), static_cast<std::size_t>(site->description.points) + 1);
      !problem.empty()) {
    Warn(problem);
    return 1;
  }
  std::optional<SiteRun> run;
  std::optional<SitePlanResult> plan;
  try {
    run.emplace(site->antennas, heights,
                SiteLimits{compliance.Standard(), compliance.values.value_or(LimitPair{})},
                mapHeights, pool);
  } catch (const Failure& failure) {
    Fail(*study.site, SweepFailureText(failure));
    return 1;
  }
  if ((study.plan || !site->description.receptors.empty()) &&
      !(plan = ComputePlan(options, *site, heights, pool))) {
    return 1;
  }
  std::optional<SiteZonesRun> zones;
  if (options.zones && plan && plan->plan) {
    zones.emplace(options, *site);
    if (!zones->Compute(*plan->plan)) return 1;
  }
  // The threads end while the files are written; a map's CSV is written on them first.
  if (!run->map) pool.Release();
  const SiteStudy* const result = &run->study;
  const SiteVerdict& verdict = run->verdict;
  std::optional<FieldMap>& map = run->map;
  const SiteCurve& curve = result->curve();
  std::string out = CurveHeader(options);
  if (!AppendSiteCurve(out, options, *result, verdict)) return 1;
  const SiteShares& shares = verdict.shares;

  const std::string_view whole = out;
  if (!WriteCurve(options, std::span(&whole, 1), inputs)) return 1;
  if (map &&
      !WriteMap(options, helper, std::move(*map), pool, inputs, SharedLimits(run->antennaLimits))) {
    return 1;
  }
  if (plan && plan->plan &&
      !WriteCsvOutput("--plan", *study.plan, PlanTable(*plan->plan, compliance.units), pool,
                      inputs)) {
    return 1;
  }
  if (zones && !zones->Write(inputs)) return 1;
  if (options.plot || options.report) {
    RenderRequest request = CurveRequest(options, TotalCurve(curve), site->description.distance,
                                         site->description.points);
    for (std::size_t a = 0; a < site->antennas.size(); ++a) {
      request.parts.push_back({site->antennas[a].name, curve.each[a], {}});
    }
    request.maximum = curve.maximum;
    if (options.report) request.site = ReportSiteRequest(*site, verdict);
    if (options.report && plan) {
      request.plan = PlanRequest(*site, heights, verdict.limits, study.planExtent, study.planStep,
                                 zones ? zones->zones() : nullptr);
    }
    request.nearFieldReach = SiteNearFieldReach(site->antennas, heights);
    AddSiteLimits(request, *result, verdict, compliance.units);
    if (!WriteCurvePictures(options, helper, std::move(request), inputs)) return 1;
  }
  if (compliance.json) {
    const std::string json =
        SiteJson({*study.site, *site, heights, study.average, curve, verdict, compliance,
                  plan ? &*plan : nullptr, study.plan ? &*study.plan : nullptr, options.curve,
                  [&](nlohmann::ordered_json& doc) {
                    if (zones) zones->AddJson(doc);
                  }});
    if (!WriteAll(STDOUT_FILENO, json)) {
      ReportWriteError(errno);
      return 1;
    }
  }
  std::string report = TerminalMaximumText(curve.maximum, site->description.points);
  if (study.average) report += WorstHeightText(curve);
  report += SiteSharesText(site->antennas, shares, compliance.Compares());
  if (plan) report += SitePlanText(*plan, site->antennas, compliance.Compares());
  // The antennas' names come from the site file: their control characters are shown.
  report = EscapeControlsKeepingLines(report);
  std::fwrite(report.data(), 1, report.size(), stderr);
  if (compliance.check && (shares.AnyExceeded() || (plan && plan->Exceeded()))) return 3;
  return 0;
}

// What all models of one run share.
struct RunShared {
  std::vector<std::string> types;
  std::string typeCount;     // "2 types"
  std::optional<int> type;   // --type's position
  std::string inputBytes;    // standard input, when a MODEL is "-"
  std::string patternBytes;  // standard input, with -p -
  std::string helper;        // the picture helper, when pictures are asked for
  ReplaceOptions inputs;     // the files read: no curve may replace one
  // Not owned: it points to the sweep in Run, which outlives the jobs, and one sweep serves them
  // in turn.
  ParallelSweep* sweep = nullptr;
};

// One model's work: where it comes from and where its curve goes.
struct Job {
  std::optional<std::string> model;  // "-" standard input; nothing: the command line alone
  std::string name;                  // as messages name it
  std::optional<std::string> out;    // the curve's file; else standard output (or none)
};

// Reads, sweeps and writes one model. 0 done, 1 failed, 3 a limit exceeded with --check.
int RunModel(const Options& options, const RunShared& shared, const Job& job) {
  const std::string modelText = job.model ? job.name : "the command line";
  // Several models' messages carry the model's name in front already.
  const std::string fileText = options.Summaries() ? "" : job.name;
  BatchModel batch(shared.types, options.patterns);
  if (options.patterns == "-") batch.UsePatternBytes(&shared.patternBytes);
  if (job.model) {
    try {
      if (*job.model == "-") {
        ReadModelBytes(shared.inputBytes, batch);
      } else {
        ReadModelFile(*job.model, batch);
      }
    } catch (const ModelLoadFailure& error) {
      if (batch.refusedPosition) {
        Fail(fileText, "type position " + std::to_string(*batch.refusedPosition + 1) +
                           " is not in the pattern file " + options.patterns + ", which has " +
                           shared.typeCount);
      } else if (error.systemError() != 0) {
        Fail(fileText, FailureReason(error));
      } else {
        Fail(fileText, "cannot load the model (step " + TrimmedStep(error.step()) +
                           "): " + error.description());
      }
      return 1;
    }
  }
  try {
    ApplyOverrides(batch, options.overrides, shared.type);
  } catch (const Failure& failure) {
    // Only a pattern too large for memory gets here: the type itself was checked.
    Fail(fileText, FailureReason(failure));
    return 1;
  }
  // Several models' messages carry the model's name in front already.
  const std::string noteFile = options.Summaries() ? "" : job.name;
  for (const std::string& note : ReadingNotes(batch, options.overrides, noteFile)) Warn(note);

  Model& model = batch.model;
  const Model asRead = model;
  if (options.points) model.numberOfSamplePoints = *options.points;
  // Without a pattern every value is 0: a curve of zeros would pass for a result.
  if (model.antennaType < 0) {
    Warn("no antenna type is selected: type position 0 in " + modelText + "; the pattern file " +
         options.patterns + " has " + shared.typeCount);
    return 1;
  }
  const std::string typeText = "type position " + std::to_string(model.antennaType + 1) + " (\"" +
                               Cp1252ToUtf8(batch.antennaTypes()[model.antennaType]) + "\")";
  if (!batch.patternLoaded) {
    Warn(PatternNotLoadedText(typeText, options.patterns));
    return 1;
  }
  for (std::size_t line : batch.patternNotes.cutLines) {
    Warn(CutPatternLineText(line, options.patterns, typeText));
  }
  if (options.strict && !batch.patternNotes.cutLines.empty()) return 1;

  const StudyOptions& study = options.study;
  const std::vector<double> heights = study.CurveHeights();
  const std::vector<double> mapHeights = study.MapHeights();
  // At the one height of 2 m this is the window's check and message.
  if (const std::string problem = HeightProblem(
          ParseLenientNumber(model.antennaHeight), heights,
          study.map ? std::span<const double>(mapHeights) : std::span<const double>());
      !problem.empty()) {
    Fail(fileText, problem);
    return 1;
  }

  const ComplianceOptions& compliance = options.compliance;
  const LimitPair limits = compliance.Limits();
  const bool summaries = options.Summaries();
  const bool summarise = compliance.json || compliance.Compares() || summaries;
  const bool curvePictures = options.plot || options.report;
  // Several models write their curves only to files of their own.
  const bool writeCurve = !summaries || job.out.has_value();
  // The curve's text: the CSV header, then the lines, in pieces written at once.
  const std::string header = CurveHeader(options);
  std::string studyText;
  ParallelSweep& sweep = *shared.sweep;
  std::vector<std::string_view> out;
  SweepMaximum maximum;
  std::optional<ComplianceSummary> summary;
  std::optional<SiteCurve> studyCurve;
  std::optional<FieldMap> map;
  std::vector<CurvePoint> curve;
  SweepInputs in;
  const CurveLines lines(options.csv, compliance.units, limits.generalPublic);
  // A plain sweep into a file is written while it is computed, below.
  const bool streamed = job.out.has_value() && !study.Studies();
  // The plain sweep; with a stream its lines go to the file while it is computed.
  const auto sweepCurve = [&](LineStream* stream) {
    CurveRecorder recorder(curve);
    sweep.Run(in, batch.pattern, lines.format(), summarise || curvePictures ? &recorder : nullptr,
              maximum, stream);
    sweep.ReleaseThreads();  // they end while the curve is written
  };
  try {
    in = model.ReadSweepInputs();
    CheckSeriesLength(in.N);
    const std::size_t points = static_cast<std::size_t>(in.N) + 1;
    if (summarise || curvePictures) curve.reserve(points);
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
      studyCurve = SweepSite(std::span(&one, 1), heights, sweep.pool());
      Replay(*studyCurve, summarise || curvePictures ? static_cast<SweepSink&>(recorder) : sink);
      maximum = studyCurve->maximum;
      if (study.map) map = ComputeFieldMap(std::span(&one, 1), mapHeights, sweep.pool());
      // They end while the curve is written; a map's CSV is written on them first.
      if (!map) sweep.ReleaseThreads();
      out.push_back(studyText);
    } else if (!streamed) {
      sweepCurve(nullptr);
      out.insert(out.end(), sweep.lines().begin(), sweep.lines().end());
    }
    if (summarise && !streamed) summary = SummariseCompliance(curve, limits, in.H);
  } catch (const Failure& failure) {
    // Nothing is written: a half curve would pass for a whole one.
    Fail(fileText, SweepFailureText(failure));
    return 1;
  }

  const char* outOption = summaries ? "--out-dir" : "--out";
  if (streamed) {
    const auto run = [&](LineStream* stream) {
      sweepCurve(stream);
      if (summarise) summary = SummariseCompliance(curve, limits, in.H);
    };
    if (!WriteSweptCurve(outOption, *job.out, fileText, header, sweep, run, shared.inputs))
      return 1;
  } else if (job.out) {
    if (!WriteOutput(outOption, *job.out, out, shared.inputs)) return 1;
  } else if (writeCurve && !options.StandardOutputTaken() && WriteStdout(out, "curve") != 0) {
    return 1;
  }
  if (map && !WriteMap(options, shared.helper, std::move(*map), sweep.pool(), shared.inputs))
    return 1;
  if (curvePictures) {
    RenderRequest request = CurveRequest(options, curve, in.D, in.N);
    request.yAxisLinear = model.yAxisLinear;
    request.antennaHeight = in.H;
    if (job.model)
      request.modelName = *job.model == "-" ? "standard input" : FileNameOf(*job.model);
    static_cast<Model&>(request.model) = model;
    request.model.antennaName = batch.antennaTypes()[model.antennaType];
    request.pattern = batch.pattern;
    request.maximum = maximum;
    request.evaluationHeights = heights;
    const SiteAntenna one{"", compliance.frequencyMHz, in, batch.pattern};
    request.nearFieldReach = SiteNearFieldReach(std::span(&one, 1), heights);
    if (!WriteCurvePictures(options, shared.helper, std::move(request), shared.inputs)) return 1;
  }
  if (compliance.json) {
    const std::optional<std::string> typeName =
        Cp1252ToUtf8(batch.antennaTypes()[model.antennaType]);
    std::optional<std::string> name;
    if (summaries) name = job.name;
    const SummaryFacts facts{asRead,    typeName,   model.numberOfSamplePoints,
                             *summary,  compliance, name,
                             summaries, heights,    options.curve,
                             curve};
    std::string json = ComplianceJson(facts);
    if (studyCurve) json = WithEvaluationHeights(json, heights, study.average, *studyCurve);
    if (WriteStdout(json, "summary") != 0) return 1;
  } else if (summaries &&
             WriteStdout(SummaryLine(job.name, *summary, model.numberOfSamplePoints, compliance),
                         "summary") != 0) {
    return 1;
  }
  if (!summaries) {
    std::string max = TerminalMaximumText(maximum, model.numberOfSamplePoints);
    if (study.average) max += WorstHeightText(*studyCurve);
    std::fputs(max.c_str(), stderr);
    if (compliance.Compares() && !compliance.json) {
      const std::string text =
          ForTerminal(ComplianceText(*summary, {compliance.Standard(), compliance.frequencyMHz,
                                                DensityUnit::MicrowattsPerCm2}));
      std::fputs((text + '\n').c_str(), stderr);
    }
  }
  if (compliance.check && summary->AnyExceeded()) return 3;
  return 0;
}

// Reads all of standard input, up to the most a model file's reader takes.
bool ReadModelInput(std::string& bytes) {
  if (const int error = ReadStandardInput(bytes, 1u << 20)) {
    Warn(std::string("standard input: cannot read the model: ") + std::strerror(error));
    return false;
  }
  return true;
}

int Run(const Options& options, const PatternLookup& lookup) {
  RunShared shared;
  // A count given on the command line starts the sweep's threads now, while the files are read.
  ParallelSweep sweep(options.threads.value_or(0));
  shared.sweep = &sweep;
  if (options.points && !options.study.Studies()) sweep.Prepare(*options.points);
  // The files read, as they are now: no curve may replace one of them.
  for (const std::string& model : options.models) {
    if (model == "-") continue;
    if (auto id = IdentityOf(model)) shared.inputs.inputs.push_back(*id);
  }
  const std::string site = options.study.site.value_or("");
  for (const std::string* input : {&options.patterns, &site}) {
    if (input->empty() || *input == "-") continue;
    if (auto id = IdentityOf(*input)) shared.inputs.inputs.push_back(*id);
  }

  // Where each curve goes, settled before any is computed: two models of the same name must
  // not write one file.
  std::vector<Job> jobs;
  for (const std::string& model : options.models) {
    Job job{model, model == "-" ? "standard input" : model, options.out};
    if (options.outDir) {
      job.out = OutDirFile(*options.outDir, model, options.csv ? ".csv" : ".OUT");
      for (const Job& earlier : jobs) {
        if (*earlier.out == *job.out) {
          return UsageError("tolvane-sweep", "--out-dir: " + earlier.name + " and " + job.name +
                                                 " would both write " + *job.out);
        }
      }
    }
    jobs.push_back(job);
  }
  if (options.models.empty() && !options.study.site) {
    jobs.push_back({std::nullopt, "the command line", options.out});
  }

  if (options.patterns.empty()) {
    Warn(PatternNotFoundText(lookup));
    return 1;
  }
  try {
    shared.types = options.patterns == "-" ? ReadPatternInput(shared.patternBytes)
                                           : LoadAntennaTypes(options.patterns);
  } catch (const Failure& failure) {
    ReportPatternFileFailure(options.patterns, failure);
    return 1;
  }
  if (options.Pictures()) {
    // Before anything is computed or written: a run that cannot draw writes nothing.
    std::string error;
    const std::optional<std::string> helper = PictureHelper(options, error);
    if (!helper) {
      Warn(error);
      return 1;
    }
    shared.helper = *helper;
  }
  if (options.study.site) {
    return RunSite(options, shared.types, shared.inputs, shared.helper, sweep.pool());
  }
  shared.typeCount =
      std::to_string(shared.types.size()) + (shared.types.size() == 1 ? " type" : " types");
  if (options.overrides.type) {
    std::string error;
    shared.type = FindAntennaType(*options.overrides.type, shared.types, options.patterns, error);
    if (!shared.type) return UsageError("tolvane-sweep", error);
  }
  for (const std::string& model : options.models) {
    if (model == "-" && !ReadModelInput(shared.inputBytes)) return 1;
  }
  if (options.outDir && ::mkdir(options.outDir->c_str(), 0777) != 0 && errno != EEXIST) {
    Fail(*options.outDir,
         std::string("cannot make the folder (--out-dir): ") + std::strerror(errno));
    return 1;
  }

  bool failed = false;
  bool exceeded = false;
  for (const Job& job : jobs) {
    if (options.Summaries()) SetMessageContext(job.name + ": ");
    const int status = RunModel(options, shared, job);
    SetMessageContext("");
    if (StandardOutputFailed()) return 1;
    if (status == 1 && options.Summaries()) {
      // One line a model all the same, so that lines and models still pair up.
      const std::string line =
          options.compliance.json ? FailedModelJson(job.name) : job.name + ": failed\n";
      if (WriteStdout(line, "summary") != 0) return 1;
    }
    failed = failed || status == 1;
    exceeded = exceeded || status == 3;
  }
  if (failed) return 1;
  return exceeded ? 3 : 0;
}

}  // namespace

int SweepToolMain(int argc, char** argv) {
  // Past a file size limit a write then fails with EFBIG, and the failure path removes the
  // temporary and keeps the old file, where the signal would end the tool mid-write.
  std::signal(SIGXFSZ, SIG_IGN);
  const ParsedArguments parsed = ParseArguments(argc, argv);
  if (!parsed.options) {
    const std::string& reason = parsed.error.reason;
    return UsageError("tolvane-sweep", reason.empty()
                                           ? "no MODEL given (a model file, - for standard input, "
                                             "--site, --stations or the stored values)"
                                           : reason);
  }
  Options options = *parsed.options;
  PatternLookup lookup;
  if (options.patterns.empty()) {
    lookup = FindPatternFile(DataPlaces::FromEnvironment());
    options.patterns = lookup.found;
  }
  if (options.information.Any()) {
    const std::string patterns = options.patterns.empty() ? "none found" : options.patterns;
    return ShowInformation(options.information, UsageText() + "\nPattern file: " + patterns + "\n",
                           std::string("tolvane-sweep ") + kVersion +
                               "\nCopyright (C) 2026 The Tolvane developers\n"
                               "License GPL-3.0-or-later: GNU GPL version 3 or later "
                               "<https://gnu.org/licenses/gpl.html>.\n"
                               "Pattern file: " +
                               patterns + "\n");
  }
  SetJsonDigits(options.digits);
  if (const std::string bad = CheckOverrideValues(options.overrides); !bad.empty()) {
    return UsageError("tolvane-sweep", bad);
  }
  const std::optional<std::string> out =
      options.outIsStandardOutput ? std::optional<std::string>("-") : options.out;
  const std::vector<std::optional<std::string>> companions = ZoneCompanions(options);
  if (const std::string same = SameOutputs(Outputs(options, out, companions)); !same.empty()) {
    return UsageError("tolvane-sweep", same);
  }
  if (options.stations) {
    if (options.patterns.empty()) {
      Warn(PatternNotFoundText(lookup));
      return 1;
    }
    StationsOptions s;
    s.list = *options.stations;
    s.patterns = options.patterns;
    s.out = options.out;
    s.json = options.compliance.json;
    s.check = options.compliance.check;
    s.strict = options.strict;
    s.standard = options.compliance.Standard();
    s.custom = options.compliance.values.value_or(LimitPair{});
    s.top = options.top.value_or(0);
    s.threads = options.threads.value_or(0);
    try {
      return RunStations(s);
    } catch (const std::bad_alloc&) {
      Warn("out of memory");
      return 1;
    }
  }
  try {
    return Run(options, lookup);
  } catch (const std::bad_alloc&) {
    Warn("out of memory");
    return 1;
  }
}

}  // namespace tolvane
