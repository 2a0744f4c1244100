/*
 * Turns the study options of the command line into a StudyOptions and refuses what cannot be used.
 * ApplyStudyOption takes one name and value at a time and checks the value by itself;
 * StudyOptionsConflict then checks the combination, and has to run after the last option because
 * they may come in any order. Neither prints: the reason goes back to the caller as text. Later
 * code leans on the combination check and reads some optional fields without testing them.
 */
#include "cli/site_options.hpp"

#include <string_view>

#include "calc/heights.hpp"
#include "calc/sweep.hpp"
#include "common/lenient_number.hpp"

namespace tolvane {

// The defaults named here are words only: an option that is not given leaves its field in
// StudyOptions as it was.
const char* const kStudyUsage =
    "  --height H       evaluate the field H m above ground (default 2)\n"
    "  --average        the mean over the heights 0.2 m to 2.0 m in 0.2 m steps\n"
    "  --heights A:STEP:B\n"
    "                   the heights of --average instead, in m\n"
    "  --site SITE      the summed curve of the antennas of a site file (instead of MODEL)\n"
    "  --map FILE       also write the field map: CSV of distance, height, power density, or\n"
    "                   the window's colour map for a .png, .svg or .pdf FILE\n"
    "  --map-heights A:STEP:B\n"
    "                   the map's heights in m (default 0:0.1:2)\n"
    "  --plan FILE      with --site: also write the plan, the sum on the ground around the\n"
    "                   masts as CSV of x, y and power density (or the --units column)\n"
    "  --plan-extent X0:X1:Y0:Y1\n"
    "                   the plan's extent, m east (x) and north (y) of the site's origin\n"
    "  --plan-step S    the distance between the plan's points, m\n";

// The flag says whether the option takes a value. The names have to agree with those
// ApplyStudyOption knows, and the size with the declaration in the header.
const ComplianceOptionName kStudyOptionNames[9] = {
    {"--average", false}, {"--height", true},      {"--heights", true},
    {"--site", true},     {"--map", true},         {"--map-heights", true},
    {"--plan", true},     {"--plan-extent", true}, {"--plan-step", true}};

namespace {

// "X0:X1:Y0:Y1", four numbers.
std::optional<std::array<double, 4>> ParseExtent(std::string_view text) {
  std::array<double, 4> v{};
  std::size_t start = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const std::size_t colon = text.find(':', start);
    // The first three numbers must be followed by a colon and the fourth must not: "1:2:3" fails
    // at the third, "1:2:3:4:5" at the fourth.
    if ((colon == std::string_view::npos) != (i == 3)) return std::nullopt;
    const auto n = ParseExactNumber(text.substr(
        start, colon == std::string_view::npos ? std::string_view::npos : colon - start));
    if (!n) return std::nullopt;
    v[i] = *n;
    // After the fourth number colon is npos and this wraps to 0, which does no harm as the loop
    // ends there.
    start = colon + 1;
  }
  // Equal bounds pass, so an extent may shrink to a line or a single point.
  if (v[1] < v[0] || v[3] < v[2]) return std::nullopt;
  return v;
}

}  // namespace

// No leaves options and error untouched, so the caller can offer the name elsewhere; Bad comes
// with a reason in error. An option given twice keeps its last value.
OptionTaken ApplyStudyOption(std::string_view name, std::optional<std::string_view> value,
                             StudyOptions& options, std::string& error) {
  if (name == "--average") {
    options.average = true;
    return OptionTaken::Yes;
  }
  // Foreign names leave before the value is looked at, or they would be refused here for a missing
  // value. A new option needs its name in this list and a branch of its own below; without the
  // branch its value would end up in options.map.
  if (name != "--height" && name != "--heights" && name != "--site" && name != "--map" &&
      name != "--map-heights" && name != "--plan" && name != "--plan-extent" &&
      name != "--plan-step") {
    return OptionTaken::No;
  }
  if (!value || value->empty()) {
    error = std::string(name) + " needs a value";
    return OptionTaken::Bad;
  }
  if (name == "--height") {
    const std::optional<double> h = ParseExactNumber(*value);
    if (!h || !EvaluationHeightAcceptable(*h)) {
      error = "--height takes a number of metres, 0 or above, not \"" + std::string(*value) + "\"";
      return OptionTaken::Bad;
    }
    options.height = *h;
  } else if (name == "--heights" || name == "--map-heights") {
    // Both range options share the parser and its reason, and the name picks the field to fill.
    // The field changes only after the range was accepted.
    std::string why;
    auto heights = ParseHeightRange(*value, why);
    if (!heights) {
      error = std::string(name) + ": " + why;
      return OptionTaken::Bad;
    }
    (name == "--heights" ? options.heights : options.mapHeights) = std::move(*heights);
  } else if (name == "--site") {
    options.site = std::string(*value);
  } else if (name == "--plan") {
    if (*value == "-") {
      error = "--plan writes a file: standard output carries the curve or the summary";
      return OptionTaken::Bad;
    }
    options.plan = std::string(*value);
  } else if (name == "--plan-extent") {
    // Assigned before it is tested: a refused extent leaves the field empty, even if an earlier
    // --plan-extent had filled it.
    options.planExtent = ParseExtent(*value);
    if (!options.planExtent) {
      error = "--plan-extent takes X0:X1:Y0:Y1 in metres with X0 <= X1 and Y0 <= Y1, not \"" +
              std::string(*value) + "\"";
      return OptionTaken::Bad;
    }
  } else if (name == "--plan-step") {
    options.planStep = ParseExactNumber(*value);
    // Written as not above 0 so that a NaN, for which each comparison is false, is refused as
    // well.
    if (!options.planStep || !(*options.planStep > 0)) {
      error = "--plan-step takes a number of metres above 0, not \"" + std::string(*value) + "\"";
      return OptionTaken::Bad;
    }
  } else {
    const std::string file(*value);
    options.map = file;
  }
  return OptionTaken::Yes;
}

// Gives the first conflict found, so the order of the tests decides which of several is reported.
std::string StudyOptionsConflict(const StudyOptions& options, bool haveModel) {
  // These two tests together leave exactly one source for the curve, the model or the site.
  if (options.site && haveModel) return "--site takes the place of MODEL: give one or the other";
  if (!options.site && !haveModel) return "no MODEL and no --site SITE";
  if (options.height && options.average) {
    return "--height is one height, --average a set of them: give one or the other";
  }
  // --heights does not switch the average on by itself; without --average it is refused.
  if (options.heights && !options.average) return "--heights are the heights of --average";
  if (options.mapHeights && !options.map) return "--map-heights are the heights of --map";
  if (options.plan && !options.site) return "--plan is the plan of a --site";
  // A lone --plan-step 5 stops here, while --plan with --plan-step 5 but no extent stops at the
  // next test. Past both, a plan has its extent and its step, which SitePlanRun::Compute
  // dereferences without asking.
  if ((options.planExtent || options.planStep) && !options.plan) {
    return "--plan-extent and --plan-step are the grid of --plan";
  }
  if (options.plan && (!options.planExtent || !options.planStep)) {
    return "--plan needs --plan-extent X0:X1:Y0:Y1 and --plan-step S";
  }
  return {};
}

}  // namespace tolvane
