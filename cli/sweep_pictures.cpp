/*
 * Asks the external picture helper for plots, reports and maps. PictureHelper finds the program,
 * CurveRequest or MapRequest fills a request with the data and the options' limits, and
 * RenderPicture encodes it, runs the helper and hands back the bytes it gave. Failures come back
 * as text in `error` for the caller to print; nothing here writes a file.
 */
#include "cli/sweep_pictures.hpp"

#include <cstring>

#include "cli/render_helper.hpp"

namespace tolvane {
namespace {

void AddLimits(const Options& options, RenderRequest& request) {
  const ComplianceOptions& c = options.compliance;
  request.standard = c.Standard();
  request.limits = c.Limits();
  request.frequencyMHz = c.frequencyMHz;
  request.unit = c.units;
}

// The helper's own lines without its name; anything else it printed (a crash's words) as is.
std::string HelperMessages(const std::string& err) {
  constexpr std::string_view kPrefix = "tolvane-render: ";
  std::string own;
  std::size_t at = 0;
  while (at < err.size()) {
    std::size_t end = err.find('\n', at);
    if (end == std::string::npos) end = err.size();
    const std::string_view line(err.data() + at, end - at);
    // Several lines of the helper's own are joined: "tolvane-render: a" and "tolvane-render: b"
    // give "a; b". Once one such line exists, other output is dropped.
    if (line.starts_with(kPrefix)) {
      if (!own.empty()) own += "; ";
      own += line.substr(kPrefix.size());
    }
    at = end + 1;
  }
  if (!own.empty()) return own;
  std::string all = err;
  while (!all.empty() && (all.back() == '\n' || all.back() == ' ')) all.pop_back();
  return all;
}

}  // namespace

const char* FirstPictureOption(const Options& options) {
  if (options.plot) return "--plot";
  if (options.report) return "--report";
  return "--map";
}

std::optional<std::string> PictureHelper(const Options& options, std::string& error) {
  if (std::optional<std::string> helper = FindRenderHelper()) return helper;
  std::string places;
  for (const std::string& place : RenderHelperPlaces()) {
    // Two places A and B read "A nor at B", which completes the "which is not at" below.
    places += places.empty() ? place : " nor at " + place;
  }
  error = std::string(FirstPictureOption(options)) + " needs the picture helper " +
          kRenderHelperName + ", which is not at " + (places.empty() ? "?" : places) +
          " (a build without the windows has none)";
  return std::nullopt;
}

// `intervals` is N, not the number of points, and must not be 0: the last of N + 1 points then
// lies at N / N * D, the full distance.
RenderRequest CurveRequest(const Options& options, const std::vector<CurvePoint>& curve,
                           double distance, int intervals) {
  RenderRequest r;
  r.x.reserve(curve.size());
  r.positions.reserve(curve.size());
  r.density.reserve(curve.size());
  for (std::size_t i = 0; i < curve.size(); ++i) {
    r.x.push_back(curve[i].x);
    // The graph's X position, as the sweep gives it to the window's graph.
    r.positions.push_back((static_cast<double>(i) / intervals) * distance);
    r.density.push_back(curve[i].p);
  }
  AddLimits(options, r);
  return r;
}

RenderRequest MapRequest(const Options& options, FieldMap map) {
  RenderRequest r;
  r.kind = RenderKind::Map;
  r.format = RenderFormatFor(*options.study.map).value_or(RenderFormat::Png);
  r.map = std::move(map);
  AddLimits(options, r);
  return r;
}

std::optional<std::string> RenderPicture(const std::string& helper, const RenderRequest& request,
                                         std::string& error) {
  HelperRun run = RunRenderHelper(helper, EncodeRenderRequest(request));
  if (!run.started) {
    error = helper + ": " + run.failure;
    return std::nullopt;
  }
  // An empty `why` means success, so each case that fails must fill it; the first that applies
  // wins.
  std::string why;
  if (!run.failure.empty()) {
    why = run.failure;
  } else if (run.exitStatus != 0) {
    // A negative exit status stands for an end by signal, and just then is run.signal put into
    // words.
    why = run.exitStatus < 0 ? std::string(kRenderHelperName) + " ended by signal " +
                                   std::to_string(run.signal) + " (" + ::strsignal(run.signal) + ")"
                             : std::string(kRenderHelperName) + " ended with status " +
                                   std::to_string(run.exitStatus);
  } else if (run.out.empty()) {
    why = std::string(kRenderHelperName) + " gave no picture";
  }
  if (why.empty()) return std::move(run.out);
  const std::string said = HelperMessages(run.err);
  error = said.empty() ? why : said + " (" + why + ")";
  return std::nullopt;
}

}  // namespace tolvane
