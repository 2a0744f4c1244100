#include "cli/sweep_pictures.hpp"

#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>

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

// A PNG of the helper's size at most this many bytes a pixel: more than its colours without
// any compression.
constexpr std::size_t kPngBytesPerPixel = 8;
// SVG and PDF: the page, its text and fonts, then each value drawn (a curve point of the sum
// or of an antenna, a map cell) at most this much.
constexpr std::size_t kVectorBytes = std::size_t{32} << 20;
constexpr std::size_t kVectorBytesPerPoint = 32;
constexpr std::size_t kVectorBytesPerCell = 2;
// The header line before the picture.
constexpr std::size_t kMostReplyHeader = 64;
// The largest map (16 M cells) is drawn in about a second: these are for a loaded machine.
constexpr std::chrono::milliseconds kSilence{15'000};
constexpr std::chrono::milliseconds kSilencePerMillionValues{2'000};
constexpr int kTotalPerSilence = 3;

std::size_t MostPicture(const RenderRequest& q) {
  if (q.format == RenderFormat::Png) {
    return kRenderPngWidth * kRenderPngHeight * kPngBytesPerPixel;
  }
  return kVectorBytes + q.x.size() * (1 + q.parts.size()) * kVectorBytesPerPoint +
         (q.map.density.size() + PlanCells(q)) * kVectorBytesPerCell;
}

// A shorter silence than `silence`, in milliseconds, from the environment; else `silence`.
std::chrono::milliseconds ShortenedSilence(std::chrono::milliseconds silence) {
  const char* text = std::getenv("TOLVANE_HELPER_SILENCE_MS");
  if (!text || !*text) return silence;
  char* end = nullptr;
  const long long ms = std::strtoll(text, &end, 10);
  if (*end != '\0' || ms <= 0 || ms >= silence.count()) return silence;
  return std::chrono::milliseconds(ms);
}

// The helpers started when the helper was found, one for each picture of the run, waiting
// for their requests; those that get none end with the tool.
std::deque<std::unique_ptr<StartedHelper>>& WaitingHelpers() {
  static std::deque<std::unique_ptr<StartedHelper>> waiting;
  return waiting;
}

// A waiting helper of `helper`'s path, or a new one.
std::unique_ptr<StartedHelper> TakeHelper(const std::string& helper, std::string& failure) {
  auto& waiting = WaitingHelpers();
  while (!waiting.empty()) {
    std::unique_ptr<StartedHelper> taken = std::move(waiting.front());
    waiting.pop_front();
    if (taken && taken->path() == helper) return taken;
  }
  return StartedHelper::Start(helper, failure);
}

}  // namespace

HelperLimits PictureLimits(const RenderRequest& q) {
  const std::size_t values =
      q.x.size() * (1 + q.parts.size()) + q.map.density.size() + PlanCells(q);
  const auto millions = static_cast<long long>((values + 999'999) / 1'000'000);
  const std::chrono::milliseconds silence =
      ShortenedSilence(kSilence + millions * kSilencePerMillionValues);
  return {MostPicture(q) + kMostReplyHeader, silence, kTotalPerSilence * silence};
}

const char* FirstPictureOption(const Options& options) {
  if (options.plot) return "--plot";
  if (options.report) return "--report";
  return "--map";
}

std::optional<std::string> PictureHelper(const Options& options, std::string& error) {
  std::string unusable;
  if (std::optional<std::string> helper = FindRenderHelper(&unusable)) {
    // Qt and the fonts load while the tool computes, for all the pictures side by side; a
    // helper that fails to start is started again, and named, when its picture is drawn.
    const int pictures = (options.plot ? 1 : 0) + (options.report ? 1 : 0) +
                         (options.study.map && RenderFormatFor(*options.study.map) ? 1 : 0);
    for (int i = 0; i < pictures; ++i) {
      std::string failure;
      if (auto started = StartedHelper::Start(*helper, failure)) {
        WaitingHelpers().push_back(std::move(started));
      }
    }
    return helper;
  }
  if (!unusable.empty()) {
    error = std::string(FirstPictureOption(options)) + " needs the picture helper " +
            kRenderHelperName + ", but " + unusable;
    return std::nullopt;
  }
  std::string places;
  for (const std::string& place : RenderHelperPlaces()) {
    places += places.empty() ? place : " nor at " + place;
  }
  error = std::string(FirstPictureOption(options)) + " needs the picture helper " +
          kRenderHelperName + ", which is not at " + (places.empty() ? "?" : places) +
          " (a build without the windows has none)";
  return std::nullopt;
}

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
  // The caption names the heights, a site's included.
  r.evaluationHeights = options.study.CurveHeights();
  return r;
}

RenderSite ReportSiteRequest(const LoadedSite& site, const SiteVerdict& verdict) {
  RenderSite r;
  r.distance = site.description.distance;
  r.intervals = site.description.points;
  r.antennas = SiteReportAntennas(site.antennas, verdict, site.typeNames, site.horizontalErps,
                                  site.verticalErps);
  r.summary = verdict.summary;
  r.defined[0] = verdict.Defined(LimitTier::GeneralPublic);
  r.defined[1] = verdict.Defined(LimitTier::Occupational);
  return r;
}

RenderRequest MapRequest(const Options& options, FieldMap map) {
  RenderRequest r;
  r.kind = RenderKind::Map;
  r.format = RenderFormatFor(*options.study.map).value_or(RenderFormat::Png);
  r.map = std::move(map);
  AddLimits(options, r);
  // Only its presence goes with a map: the caption says each antenna is at its own frequency.
  if (options.study.site) r.site.emplace();
  return r;
}

std::optional<std::string> RenderPicture(const std::string& helper, const RenderRequest& request,
                                         std::string& error) {
  const HelperLimits limits = PictureLimits(request);
  const std::size_t most = limits.mostOutput - kMostReplyHeader;
  // A wrong answer ends the helper as soon as it shows, a flood included.
  const auto watch = [most](std::string_view out) -> std::string {
    std::string why;
    const RenderReplyStart start = ReadRenderReplyStart(out, why);
    if (start.state == RenderReplyStart::State::Bad) return why;
    if (start.state == RenderReplyStart::State::Incomplete) return {};
    if (start.pictureLength > most) {
      return std::string(kRenderHelperName) + "'s answer names a picture of " +
             std::to_string(start.pictureLength) + " bytes, more than the " + std::to_string(most) +
             " this picture can take; it was stopped";
    }
    if (out.size() - start.headerSize > start.pictureLength) {
      return std::string(kRenderHelperName) + "'s answer runs past the " +
             std::to_string(start.pictureLength) + " bytes it named; it was stopped";
    }
    return {};
  };
  std::string failure;
  const std::unique_ptr<StartedHelper> started = TakeHelper(helper, failure);
  if (!started) {
    error = helper + ": " + failure;
    return std::nullopt;
  }
  HelperRun run = started->Run(EncodeRenderRequest(request), limits, watch);
  std::string why;
  if (!run.failure.empty()) {
    why = run.failure;
  } else if (run.exitStatus != 0) {
    why = run.exitStatus < 0 ? std::string(kRenderHelperName) + " ended by signal " +
                                   std::to_string(run.signal) + " (" + ::strsignal(run.signal) + ")"
                             : std::string(kRenderHelperName) + " ended with status " +
                                   std::to_string(run.exitStatus);
  } else if (const std::optional<std::string_view> picture = RenderReplyPicture(run.out, why)) {
    if (CheckRenderedPicture(request.format, *picture, why)) {
      run.out.erase(0, run.out.size() - picture->size());
      return std::move(run.out);
    }
  }
  const std::string said = HelperMessages(run.err);
  error = said.empty() ? why : said + " (" + why + ")";
  return std::nullopt;
}

}  // namespace tolvane
