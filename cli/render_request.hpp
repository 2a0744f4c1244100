#pragma once
// What tolvane-sweep hands its picture helper (tolvane-render) on standard input: the curve
// or the map it computed, with what the picture needs to be drawn as the window draws it.
// The helper computes nothing of its own, so a picture always shows the tool's own numbers; a
// site's plan it computes with the core's own code from the tool's inputs, alike to the bit.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "calc/azimuth_pattern.hpp"
#include "calc/compliance.hpp"
#include "calc/density_units.hpp"
#include "calc/exposure_limits.hpp"
#include "calc/field_map.hpp"
#include "calc/pattern_table.hpp"
#include "calc/plan_density.hpp"
#include "calc/site.hpp"
#include "calc/sweep.hpp"
#include "files/model_file.hpp"
#include "files/site_loader.hpp"
#include "study/plan_view.hpp"
#include "study/site_plan.hpp"
#include "study/site_study.hpp"
#include "study/zones.hpp"

namespace tolvane {

enum class RenderKind : std::uint8_t { Plot, Report, Map };
enum class RenderFormat : std::uint8_t { Png, Svg, Pdf };

// The helper's PNG pictures (graph and map): the window's 800 x 500 graph at twice its pixels.
inline constexpr std::size_t kRenderPngWidth = 1600;
inline constexpr std::size_t kRenderPngHeight = 1000;

// The picture format a file name's suffix names (any case); nothing for another suffix.
std::optional<RenderFormat> RenderFormatFor(std::string_view path);

// One antenna's own curve of a site, drawn beside the sum.
struct RenderPart {
  std::string name;  // UTF-8
  std::vector<double> density;
  std::vector<double> percent;  // of its own general public limit, with the percent unit
};

// One antenna of a site's report, as the study layer gives it.
using RenderSiteAntenna = SiteReportAntenna;

// A site's report: its antennas and its verdict, each antenna judged at its own frequency.
struct RenderSite {
  double distance = 0;
  int intervals = 0;
  std::vector<RenderSiteAntenna> antennas;
  ComplianceSummary summary;
  bool defined[2] = {};  // per tier: every antenna has a limit
};

// A site's plan for the report: what it is computed from, so that the helper runs the core's
// own plan over it and shows the tool's figures (its --json's) bit for bit; and the zones'
// outlines the tool found.
struct RenderPlan {
  std::vector<SiteAntenna> antennas;         // on the site's axis, as the tool swept them
  std::vector<AntennaPlacement> placements;  // one per antenna
  std::vector<SiteReceptor> receptors;
  double distance = 0;  // the site's: the frame's reach round the masts without an extent
  std::vector<double> heights;
  SiteLimits limits;
  // --plan-extent's X0, X1, Y0, Y1 and --plan-step; none: the frame round the masts.
  std::optional<std::array<double, 5>> extent;
  std::vector<TierZone> zones;  // outlines only
};

// The plan of a run from its loaded site: over --plan-extent and --plan-step where given, with
// the zones' outlines where there are zones.
RenderPlan PlanRequest(const LoadedSite& site, std::vector<double> heights,
                       const SiteLimits& limits, const std::optional<std::array<double, 4>>& extent,
                       const std::optional<double>& step, const std::vector<TierZone>* zones);

struct RenderRequest {
  RenderKind kind = RenderKind::Plot;
  RenderFormat format = RenderFormat::Png;

  // The curve (plot and report): ground distances, the graph's X positions, uW/cm^2.
  std::vector<double> x;
  std::vector<double> positions;
  std::vector<double> density;
  std::vector<RenderPart> parts;  // a site's antennas; none for one model
  bool yAxisLinear = true;
  double antennaHeight = 0;  // the (lowest) antenna's, for the note on a coarse sweep

  // The limits and the unit, as --limits, --limit-values, --frequency and --units chose them.
  LimitStandard standard = LimitStandard::None;
  LimitPair limits;
  double frequencyMHz = kDefaultFrequencyMHz;
  DensityUnit unit = DensityUnit::MicrowattsPerCm2;

  // A site whose antennas have limits of their own: per tier (general public, occupational) the
  // summed density where their percents of their own limits add up to 100, by point (empty for
  // a tier whose limit they share); with the percent unit the sum's percents.
  std::vector<double> limitLevels[2];
  std::vector<double> percent;

  // The report's inputs and result.
  std::string modelName;  // the model file's name; empty for one of the command line alone
  ModelValues model;
  PatternTable pattern;
  SweepMaximum maximum;
  std::vector<double> evaluationHeights;  // the curve's height, or the heights of its mean
  std::optional<RenderSite> site;         // a site's report in place of the model's
  // How far from the tower the curve is closer than the far field begins; nothing: nowhere.
  std::optional<double> nearFieldReach;

  // The map.
  FieldMap map;

  // A site's plan and its receptors, for the report's section of them.
  std::optional<RenderPlan> plan;
};

// About the number of cells of the request's plan (none: 0), which the helper computes and draws.
std::size_t PlanCells(const RenderRequest& request);

std::string EncodeRenderRequest(const RenderRequest& request);
// Nothing, with the reason in `error`, for bytes that are not a whole request.
std::optional<RenderRequest> DecodeRenderRequest(std::string_view bytes, std::string& error);

// The helper's answer on standard output: one header line that names the picture's length
// ("tolvane-render picture 1 LENGTH\n"), then exactly that many bytes.
std::string RenderReplyHeader(std::size_t pictureLength);

// What the first bytes of an answer say so far. The answer is judged while it arrives, so
// that a helper that answers something else can be stopped at once.
struct RenderReplyStart {
  enum class State { Incomplete, Good, Bad } state = State::Incomplete;
  std::size_t headerSize = 0;       // Good: the header line's bytes, its line end included
  std::uint64_t pictureLength = 0;  // Good: the length it names
};
RenderReplyStart ReadRenderReplyStart(std::string_view start, std::string& error);

// The picture of a whole answer; nothing, with the reason in `error`, when the answer is not
// a header and exactly the picture it names.
std::optional<std::string_view> RenderReplyPicture(std::string_view reply, std::string& error);

// Whether `bytes` are a whole picture of `format`: a PNG's signature, its header chunk first,
// every chunk whole with its check sum and its end chunk last; an SVG's XML root element and
// its closing tag; a PDF's signature and its end-of-file marker. Else the reason in `error`.
bool CheckRenderedPicture(RenderFormat format, std::string_view bytes, std::string& error);

}  // namespace tolvane
