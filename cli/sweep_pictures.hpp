#pragma once
// tolvane-sweep's pictures: the graph (--plot), the report (--report) and the field map as a
// picture (--map with a picture's suffix), drawn by the picture helper from the tool's own
// results.

#include <optional>
#include <string>
#include <vector>

#include "calc/curve_point.hpp"
#include "calc/field_map.hpp"
#include "cli/render_helper.hpp"
#include "cli/render_request.hpp"
#include "cli/sweep_arguments.hpp"
#include "files/site_loader.hpp"
#include "study/site_study.hpp"

namespace tolvane {

// The first option of `options` that asks for a picture, as the messages name it.
const char* FirstPictureOption(const Options& options);

// Nothing, with the reason in `error`, when the helper is not where the tool looks for it.
std::optional<std::string> PictureHelper(const Options& options, std::string& error);

// The request of a curve: its points, the graph's X positions on the axis of N intervals
// over D metres, and the limits and unit of the options.
RenderRequest CurveRequest(const Options& options, const std::vector<CurvePoint>& curve,
                           double distance, int intervals);

// A site's part of its report's request: each antenna's inputs as the site gave them, its
// share and limits at the maximum, and the site's verdict.
RenderSite ReportSiteRequest(const LoadedSite& site, const SiteVerdict& verdict);

// The request of a map picture.
RenderRequest MapRequest(const Options& options, FieldMap map);

// What the helper may take for the picture of `request`: an answer of a few bytes a pixel for
// a PNG, a generous one that grows with the values drawn for SVG and PDF, and a silence of
// seconds that grows with them too. TOLVANE_HELPER_SILENCE_MS may shorten the silence (the
// tests' fake helpers), never lengthen it.
HelperLimits PictureLimits(const RenderRequest& request);

// The picture's bytes from the helper, checked to be a whole picture of the format asked
// for; nothing, with the reason in `error`, when it fails.
std::optional<std::string> RenderPicture(const std::string& helper, const RenderRequest& request,
                                         std::string& error);

}  // namespace tolvane
