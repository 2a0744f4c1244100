/*
 * Turns one command-line option per call into fields of the caller's ComplianceOptions. The name
 * is sorted first: a flag is set at once, a foreign name is handed back with No, and the rest need
 * a value. A value is stored only after its checks pass, so a refused one leaves the options
 * unchanged and puts the reason in error. Nothing is kept between calls, so a repeated option
 * overwrites its earlier value.
 */
#include "cli/compliance_options.hpp"

#include "common/lenient_number.hpp"

namespace tolvane {

const char* const kComplianceUsage =
    "  --limits us|icnirp2020|none\n"
    "                   compare the curve with the US (47 CFR 1.1310) or the ICNIRP 2020\n"
    "                   limits of both tiers (default none)\n"
    "  --limit-values GENERAL,OCCUPATIONAL\n"
    "                   compare with limits of your own, in uW/cm2\n"
    "  --frequency MHZ  the frequency the limits are taken at, 0.3 to 300000 (default 98)\n"
    "  --json           a summary on standard output instead of the curve: the inputs, the\n"
    "                   maximum and, with limits, each tier's limit, percent, verdict and\n"
    "                   the distances above it\n"
    "  --check          exit status 3 when the curve exceeds a limit (needs limits)\n"
    "  --units UNIT     unit of the CSV curve and of the --plot and --report graph: uW/cm2\n"
    "                   (default), W/m2, mW/cm2, V/m or percent (of the general public\n"
    "                   limit, needs limits)\n";

// The names are compared again in ApplyComplianceOption, so a new option needs an entry here, the
// larger count in both files and a branch there.
const ComplianceOptionName kComplianceOptionNames[6] = {
    {"--json", false},        {"--check", false},    {"--limits", true},
    {"--limit-values", true}, {"--frequency", true}, {"--units", true}};

OptionTaken ApplyComplianceOption(std::string_view name, std::optional<std::string_view> value,
                                  ComplianceOptions& options, std::string& error) {
  if (name == "--json") {
    options.json = true;
    return OptionTaken::Yes;
  }
  if (name == "--check") {
    options.check = true;
    return OptionTaken::Yes;
  }
  // Comes before the test for a value, so that a foreign name without one gets No, not Bad. It
  // also leaves --units as the one name that can reach the last else.
  if (name != "--limits" && name != "--limit-values" && name != "--frequency" &&
      name != "--units") {
    return OptionTaken::No;
  }
  if (!value) {
    error = std::string(name) + " needs a value";
    return OptionTaken::Bad;
  }

  if (name == "--limits") {
    const std::optional<LimitStandard> s = StandardFromKey(*value);
    // Custom is a known standard but carries no numbers of its own; --limit-values supplies those.
    if (!s || *s == LimitStandard::Custom) {
      error = "--limits takes us, icnirp2020 or none, not \"" + std::string(*value) + "\"";
      return OptionTaken::Bad;
    }
    options.limits = *s;
  } else if (name == "--limit-values") {
    // Splits at the first comma: "200,1000" gives 200 and 1000. Without the npos test, comma + 1
    // would wrap to 0 and a text with no comma would be read whole as the second number.
    const std::size_t comma = value->find(',');
    const std::optional<double> g =
        comma == std::string_view::npos ? std::nullopt : ParseExactNumber(value->substr(0, comma));
    const std::optional<double> o =
        comma == std::string_view::npos ? std::nullopt : ParseExactNumber(value->substr(comma + 1));
    if (!g || !o || !CustomLimitAcceptable(*g) || !CustomLimitAcceptable(*o)) {
      error = "--limit-values takes two numbers above 0 in uW/cm2, GENERAL,OCCUPATIONAL, not \"" +
              std::string(*value) + "\"";
      return OptionTaken::Bad;
    }
    options.values = LimitPair{*g, *o};
  } else if (name == "--frequency") {
    const std::optional<double> f = ParseExactNumber(*value);
    if (!f || !FrequencyAcceptable(*f)) {
      error = "--frequency takes a number of MHz from 0.3 to 300000, not \"" + std::string(*value) +
              "\"";
      return OptionTaken::Bad;
    }
    options.frequencyMHz = *f;
  } else {
    const std::optional<DensityUnit> u = UnitFromKey(*value);
    if (!u) {
      error =
          "--units takes uW/cm2, W/m2, mW/cm2, V/m or percent, not \"" + std::string(*value) + "\"";
      return OptionTaken::Bad;
    }
    options.units = *u;
    // Tells a unit that was asked for from the default, even when both are the same.
    options.unitsGiven = true;
  }
  return OptionTaken::Yes;
}

}  // namespace tolvane
