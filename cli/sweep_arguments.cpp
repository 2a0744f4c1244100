/*
 * Turns the command line into an Options, or into a refusal with its reason. One table for
 * getopt_long joins the options named here with those of the compliance and study name arrays, and
 * the code getopt_long returns leads back to the case or the array entry that handles it. The scan
 * stores values and checks each by itself; rules between options wait until it ends, because
 * options may come in any order. Those checks run in a fixed order, the first broken rule gives
 * the message, and some rely on what earlier ones have ruled out or changed.
 */
#include "cli/sweep_arguments.hpp"

#include <getopt.h>

#include <algorithm>
#include <string_view>

#include "cli/render_request.hpp"
#include "cli/shell.hpp"
#include "study/zones.hpp"

namespace tolvane {
namespace {

// The usage is kept in pieces so that UsageText can put the compliance and study texts between
// them. The ranges it states, such as 1 to 32767, are written out again in ParseArguments, and the
// two must be changed together.
constexpr const char* kUsageOptions =
    "Usage: tolvane-sweep MODEL... [OPTION]...\n"
    "   or: tolvane-sweep --type TYPE --distance M --herp W --verp W --antenna-height M\n"
    "                     --elements N [--spacing S] [OPTION]...\n"
    "   or: tolvane-sweep --stations FILE [OPTION]...\n"
    "\n"
    "Computes the power density 2 m above ground for a saved model (.TOL) or a settings\n"
    "file (.ini), - for standard input, and writes the curve, one line per sample point.\n"
    "With several models, or with --out-dir, it writes one summary line a model instead.\n"
    "\n"
    "  -p, --patterns FILE\n"
    "                   antenna pattern file (default: ./tolvane.ANT, else tolvane/tolvane.ANT\n"
    "                   in the XDG data folders, else the installation's own); - is\n"
    "                   standard input\n"
    "  -o, --out FILE   write the curve to FILE (replaced as a whole) instead of standard\n"
    "                   output; - is standard output\n"
    "  -O, --out-dir DIR\n"
    "                   write each model's curve to DIR/NAME.OUT (NAME.csv with --csv),\n"
    "                   NAME being the model file's name without its extension\n"
    "  --csv            CSV with a header line instead of the curve-file format\n"
    "  --comments       with --csv: begin with what the curve was computed for (heights,\n"
    "                   limits, frequency, units, ground reflection, version) as # lines\n"
    "  -n, --points N   use N sample intervals (1 to 32767) instead of the model's count\n"
    "  --strict         fail when a pattern line of the model's type looks cut short: it does\n"
    "                   not end with a complete number and a line end (otherwise a warning)\n"
    "  --plot FILE      also draw the curve as the window's graph does, into a PNG, SVG or PDF\n"
    "                   file by the suffix of FILE, without a display; - is standard output\n"
    "  --format png|svg|pdf\n"
    "                   the format of --plot, in place of the suffix's (needed with --plot -)\n"
    "  --report FILE.pdf\n"
    "                   also write the window's report of the model (or the --site) and\n"
    "                   its curve (PDF)\n"
    "  --curve          with --json: the curve's sample points too, as \"curve\"\n"
    "  --digits N       with --json: numbers with N significant digits (1 to 17) instead of\n"
    "                   every digit that reads back to the same value\n"
    "\n"
    "Stored values, each in place of the model's; without MODEL all but --spacing are needed:\n"
    "  --distance M     ground distance of the sweep, in metres\n"
    "  --herp W         horizontal ERP, in watts\n"
    "  --verp W         vertical ERP, in watts\n"
    "  --antenna-height M\n"
    "                   height of the radiation centre above ground, more than 2 m\n"
    "  --type TYPE      antenna type: its position in the pattern file (1 the first) or its\n"
    "                   name\n"
    "  --elements N     number of elements (bays)\n"
    "  --spacing S      element spacing, in wavelengths (1 with a single element)\n"
    "\n";
// The suffixes listed here are repeated in the refusal of --zones below, while ZoneFormatFor
// decides which are taken.
constexpr const char* kZonesUsage =
    "  --zones FILE     with --plan and limits: also write each tier's exclusion zone, where\n"
    "                   the plan is above the limit, as GeoJSON (.geojson, .json), KML (.kml),\n"
    "                   GeoPackage (.gpkg), DXF (.dxf) or Shapefile (.shp) by its suffix; -\n"
    "                   is GeoJSON on standard output. GeoJSON, KML and Shapefile need the\n"
    "                   site's [origin]\n";
constexpr const char* kStationsUsage =
    "  --stations FILE  screen a station list (CSV, - for standard input) instead of a model:\n"
    "                   a CSV row per station on standard output (JSON lines with --json),\n"
    "                   with --limits each tier's percent and verdict; see README.md\n"
    "  --top K          with --stations: the K worst stations as a table on standard error\n"
    "  --threads N      compute a long curve (or the stations) on N threads (default: every\n"
    "                   core); the results are the same on any number\n";
constexpr const char* kUsageEnd =
    "  -h, --help       show this help\n"
    "  -V, --version    show the version\n"
    "\n"
    "A model file's value that is read other than it looks (\"5kW\" as 5, \"1,5\" as 1,\n"
    "\"abc\" as 0) or a negative ERP is named on standard error, as is the maximum.\n"
    "Exit status: 0 done, 1 failure (the message on standard error), 2 bad arguments,\n"
    "3 a limit exceeded (with --check); of several models a failure before a limit.\n";

// The option codes past the characters of the short options.
enum Code : int {
  // Starting at 256 keeps these codes clear of the character codes of the short options and of the
  // 1 that marks an operand.
  kCsv = 256,
  kStrict,
  kDistance,
  kHorizontalErp,
  kVerticalErp,
  kAntennaHeight,
  kType,
  kElements,
  kSpacing,
  kStations,
  kTop,
  kThreads,
  kPlot,
  kReport,
  kComments,
  kFormat,
  kCurve,
  kDigits,
  kZones,
  // The first of a run of codes, so it must stay after the single ones: a code added behind it
  // would be taken for a compliance option. It is 275 now, which leaves 237 codes, 275 to 511,
  // before the study options begin.
  kCompliance,   // kCompliance + i: kComplianceOptionNames[i]
  // The highest range, without an upper neighbour, so the study array can grow freely. Any code
  // from here up is also above kCompliance, which is why the parser tests for this range first.
  kStudy = 512,  // kStudy + i: kStudyOptionNames[i]
};

constexpr std::size_t kComplianceCount = std::size(kComplianceOptionNames);
constexpr std::size_t kStudyCount = std::size(kStudyOptionNames);

// The long options in the form getopt_long reads. The entries point to the names without copying
// them, so the name arrays must live as long as the table.
struct OptionTable {
  std::vector<option> options;
  OptionTable() {
    auto add = [this](const char* name, int hasArg, int code) {
      // The null flag pointer makes getopt_long return the code itself instead of storing it in a
      // variable.
      options.push_back({name, hasArg, nullptr, code});
    };
    add("help", no_argument, 'h');
    add("version", no_argument, 'V');
    add("patterns", required_argument, 'p');
    add("out", required_argument, 'o');
    add("out-dir", required_argument, 'O');
    add("points", required_argument, 'n');
    add("csv", no_argument, kCsv);
    add("strict", no_argument, kStrict);
    add("distance", required_argument, kDistance);
    add("herp", required_argument, kHorizontalErp);
    add("verp", required_argument, kVerticalErp);
    add("antenna-height", required_argument, kAntennaHeight);
    add("type", required_argument, kType);
    add("elements", required_argument, kElements);
    add("spacing", required_argument, kSpacing);
    add("stations", required_argument, kStations);
    add("top", required_argument, kTop);
    add("threads", required_argument, kThreads);
    add("plot", required_argument, kPlot);
    add("report", required_argument, kReport);
    add("comments", no_argument, kComments);
    add("format", required_argument, kFormat);
    add("curve", no_argument, kCurve);
    add("digits", required_argument, kDigits);
    add("zones", required_argument, kZones);
    for (std::size_t i = 0; i < kComplianceCount; ++i) {
      const ComplianceOptionName& c = kComplianceOptionNames[i];
      // The array's names begin with "--", which getopt_long expects to be left out. The position
      // i becomes part of the code, so the parser finds the entry again by subtracting
      // kCompliance.
      add(c.name + 2, c.takesValue ? required_argument : no_argument,
          kCompliance + static_cast<int>(i));
    }
    for (std::size_t i = 0; i < kStudyCount; ++i) {
      const ComplianceOptionName& c = kStudyOptionNames[i];
      add(c.name + 2, c.takesValue ? required_argument : no_argument, kStudy + static_cast<int>(i));
    }
    // getopt_long finds the end of the table by this entry of zeros; without it the search would
    // run past the vector.
    options.push_back({nullptr, 0, nullptr, 0});
  }
  // Finds the long name for a code, to be used in a message. The closing entry has no name and is
  // skipped; a code that is not in the table gives null.
  const char* NameOf(int code) const {
    for (const option& o : options) {
      if (o.name && o.val == code) return o.name;
    }
    return nullptr;
  }
};

// A whole number from 0 to most, nothing else.
std::optional<unsigned long> WholeNumber(const std::string& text, unsigned long most) {
  // At most nine digits pass, so the number fits even a 32-bit unsigned long and stoul cannot
  // throw. Signs, blanks and units are refused, while leading zeros are accepted: "007" is 7 and
  // "+7" is nothing.
  if (text.empty() || text.size() > 9 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  const unsigned long n = std::stoul(text);
  if (n > most) return std::nullopt;
  return n;
}

// A refusal carries no Options. An empty reason stands for the case where there is nothing
// particular to say and the usage is what the user needs.
ParsedArguments Refused(std::string reason, bool reasonLast) {
  return {std::nullopt, {std::move(reason), reasonLast}};
}

}  // namespace

// A map counts as a picture when its suffix names a picture format; a map in another form does
// not.
bool Options::Pictures() const {
  return plot || report || (study.map && RenderFormatFor(*study.map));
}

// The format given by --format goes before the suffix. Without one, plot must be set, since it is
// dereferenced. ParseArguments refuses a plot that has neither a format nor a known suffix, so PNG
// is just a fallback for Options that did not pass its checks.
RenderFormat Options::PlotFormat() const {
  return format ? *format : RenderFormatFor(*plot).value_or(RenderFormat::Png);
}

// An output that was not asked for compares unequal to "-". A curve sent to --out - is not
// counted, as standard output is the curve's own place.
bool Options::StandardOutputTaken() const {
  return compliance.json || study.map == "-" || plot == "-" || report == "-" || zones == "-";
}

std::string UsageText() {
  return std::string(kUsageOptions) + kComplianceUsage + kStudyUsage + kZonesUsage +
         kStationsUsage + kUsageEnd;
}

// Scans first, then checks the options against each other. The scan works through getopt's global
// variables, so two threads must not parse at the same time.
ParsedArguments ParseArguments(int argc, char** argv) {
  // Built on the first call and kept, so the pointers handed to getopt_long stay valid in later
  // calls too.
  static const OptionTable table;
  Options o;
  // "-": operands come back in their place among the options, whatever POSIXLY_CORRECT says;
  // ":": a missing value is told apart from an unknown option.
  const char* const shortOptions = "-:hVp:o:O:n:";
  // Keeps getopt from printing messages of its own; the reasons are returned to the caller
  // instead.
  opterr = 0;
  optind = 0;  // a new scan, also in a second call
  for (;;) {
    const int code = getopt_long(argc, argv, shortOptions, table.options.data(), nullptr);
    if (code == -1) break;
    // optarg is null for an option without a value. An empty value, as in --out=, looks the same
    // here, so the cases that need a name test for it.
    const std::string value = optarg ? optarg : "";
    // Comes before the switch, which has no case for -h or -V: a code left to it would end in the
    // default branch and be refused.
    if (o.information.Take(code)) continue;
    switch (code) {
      // Because of the leading "-" in the short options, an operand arrives as code 1 with its
      // text as the value. A lone "-" is an operand too and becomes a model.
      case 1:
        o.models.push_back(value);
        break;
      case 'p':
        if (value.empty()) return Refused("--patterns needs a file name", true);
        o.patterns = value;
        break;
      case 'o':
        if (value.empty()) return Refused("--out needs a file name", true);
        o.out = value;
        break;
      case 'O':
        if (value.empty()) return Refused("--out-dir needs a folder name", false);
        o.outDir = value;
        break;
      case 'n': {
        const auto n = WholeNumber(value, 32767);
        // The upper bound is the largest std::int16_t, so the cast below cannot lose anything. An
        // empty optional and a zero are both refused.
        if (!n || *n < 1) {
          return Refused("--points takes a number from 1 to 32767, not \"" + value + "\"", true);
        }
        o.points = static_cast<std::int16_t>(*n);
        break;
      }
      case kCsv:
        o.csv = true;
        break;
      case kComments:
        o.comments = true;
        break;
      case kStrict:
        o.strict = true;
        break;
      case kDistance:
        // The stored values are kept as text and not checked for being numbers here.
        o.overrides.distance = value;
        break;
      case kHorizontalErp:
        o.overrides.horizontalErp = value;
        break;
      case kVerticalErp:
        o.overrides.verticalErp = value;
        break;
      case kAntennaHeight:
        o.overrides.antennaHeight = value;
        break;
      case kType:
        if (value.empty()) return Refused("--type needs a position or a name", false);
        o.overrides.type = value;
        break;
      case kElements:
        o.overrides.elements = value;
        break;
      case kSpacing:
        o.overrides.spacing = value;
        break;
      case kStations:
        if (value.empty()) return Refused("--stations needs a file name", true);
        o.stations = value;
        break;
      case kTop: {
        const auto k = WholeNumber(value, 1000000);
        if (!k || *k == 0)
          return Refused("--top takes a number of stations from 1 to 1000000", false);
        o.top = *k;
        break;
      }
      case kThreads: {
        const auto n = WholeNumber(value, 1024);
        if (!n || *n == 0) return Refused("--threads takes a number from 1 to 1024", false);
        o.threads = static_cast<unsigned>(*n);
        break;
      }
      case kPlot:
        if (value.empty()) return Refused("--plot needs a file name", false);
        o.plot = value;
        break;
      case kFormat:
        // The comparison is exact, so "PNG" is refused. An unknown word leaves the optional empty,
        // which the next test turns into the refusal.
        o.format = value == "png"   ? std::optional(RenderFormat::Png)
                   : value == "svg" ? std::optional(RenderFormat::Svg)
                   : value == "pdf" ? std::optional(RenderFormat::Pdf)
                                    : std::nullopt;
        if (!o.format)
          return Refused("--format takes png, svg or pdf, not \"" + value + "\"", false);
        break;
      case kCurve:
        o.curve = true;
        break;
      case kDigits: {
        const auto n = WholeNumber(value, 17);
        if (!n || *n < 1) {
          return Refused("--digits takes a number from 1 to 17, not \"" + value + "\"", false);
        }
        o.digits = static_cast<int>(*n);
        break;
      }
      case kZones:
        if (value.empty()) return Refused("--zones needs a file name", false);
        // A "-" has no suffix to judge and stands for GeoJSON. Other names are checked now, so
        // that a wrong suffix is reported before anything is computed.
        if (value != "-" && !ZoneFormatFor(value)) {
          return Refused(
              "--zones writes a .geojson, .json, .kml, .gpkg, .dxf or .shp file, not \"" + value +
                  "\"",
              false);
        }
        o.zones = value;
        break;
      case kReport:
        // An unknown suffix gives an empty optional, which also differs from Pdf, so one
        // comparison refuses both a wrong format and none.
        if (value != "-" && RenderFormatFor(value) != RenderFormat::Pdf) {
          return Refused("--report writes a PDF file (.pdf), not \"" + value + "\"", false);
        }
        o.report = value;
        break;
      case '?':
      case ':': {
        // An option that needs a value kept the form the compliance options always used.
        const char* name = code == ':' ? table.NameOf(optopt) : nullptr;
        // optopt holds the code of the option at fault. Study codes lie above kCompliance, so this
        // covers both arrays. With '?' the name stays null, and the refusal is left to
        // OptionRefusal, as it is for a missing value of the other options.
        const bool compliance = optopt >= kCompliance;
        if (name && compliance) return Refused(std::string("--") + name + " needs a value", false);
        return Refused(OptionRefusal(table.options.data(), code, argv, optind), true);
      }
      default: {
        // Must come before the compliance branch, because a study code would pass its lower bound
        // as well.
        if (code >= kStudy) {
          const auto index = static_cast<std::size_t>(code - kStudy);
          // A code past the end of the array has no entry to apply and is refused before the array
          // is read.
          if (index >= kStudyCount) return Refused("", true);
          const ComplianceOptionName& c = kStudyOptionNames[index];
          std::string error;
          // An option without a value passes an empty optional, which keeps it apart from an
          // option given an empty text.
          const std::optional<std::string_view> v =
              c.takesValue ? std::optional<std::string_view>(value) : std::nullopt;
          if (ApplyStudyOption(c.name, v, o.study, error) != OptionTaken::Yes) {
            return Refused(error, false);
          }
          break;
        }
        const auto index = static_cast<std::size_t>(code - kCompliance);
        // A code below kCompliance wraps around to a huge index above. That does no harm, since
        // the code itself is tested here before the index is used.
        if (code < kCompliance || index >= kComplianceCount) return Refused("", true);
        // Remembered separately because --stations must later refuse --frequency however it was
        // set.
        if (std::string_view(kComplianceOptionNames[index].name) == "--frequency") {
          o.frequencyGiven = true;
        }
        std::string error;
        const std::optional<std::string_view> v = kComplianceOptionNames[index].takesValue
                                                      ? std::optional<std::string_view>(value)
                                                      : std::nullopt;
        if (ApplyComplianceOption(kComplianceOptionNames[index].name, v, o.compliance, error) !=
            OptionTaken::Yes) {
          return Refused(error, false);
        }
        break;
      }
    }
  }
  for (int i = optind; i < argc; ++i) o.models.emplace_back(argv[i]);  // after "--"
  // A request for information skips the checks between options, so --format png --help passes. A
  // value refused during the scan has already returned: --points 0 --help is still an error.
  if (o.information.Any()) return {o, {}};
  // Checked after the scan rather than at --plot, since --format may follow it on the command
  // line.
  if (o.plot && !o.format && !RenderFormatFor(*o.plot)) {
    return Refused(*o.plot == "-" ? "--plot - needs --format png, svg or pdf"
                                  : "--plot writes a .png, .svg or .pdf file, not \"" + *o.plot +
                                        "\"; or give --format",
                   false);
  }
  if (o.format && !o.plot) return Refused("--format goes with --plot", false);
  // The two options change just the JSON output, so without --json they would be ignored in
  // silence; a refusal tells the user.
  if (o.curve && !o.compliance.json) return Refused("--curve goes with --json", false);
  if (o.digits && !o.compliance.json) return Refused("--digits goes with --json", false);
  if (o.zones && !o.study.plan) return Refused("--zones are the zones of a --plan", false);
  if (o.zones && !o.compliance.Compares()) {
    return Refused("--zones needs limits: give --limits or --limit-values", false);
  }
  // Standard output takes one of them; the curve goes there only when none other does.
  {
    // Gathers what claims standard output, in a fixed order, so that the message can name the
    // first two: --json --out - gives "--out - and --json".
    std::vector<const char*> takers;
    if (o.out && *o.out == "-") takers.push_back("--out -");
    if (o.study.map && *o.study.map == "-") takers.push_back("--map -");
    if (o.plot && *o.plot == "-") takers.push_back("--plot -");
    if (o.report && *o.report == "-") takers.push_back("--report -");
    if (o.zones && *o.zones == "-") takers.push_back("--zones -");
    if (o.compliance.json) takers.push_back("--json");
    if (takers.size() > 1) {
      return Refused(
          std::string(takers[0]) + " and " + takers[1] + " would both write to standard output",
          false);
    }
  }
  // Standard input is read once.
  if (o.patterns == "-") {
    // With both a station list and a model on standard input, the list is the one named. Without
    // either, other is null and -p - may have the input to itself.
    const char* other = o.stations && *o.stations == "-" ? "--stations -"
                        : std::find(o.models.begin(), o.models.end(), "-") != o.models.end()
                            ? "the MODEL -"
                            : nullptr;
    if (other) {
      return Refused(std::string("-p - and ") + other + " would both read standard input", false);
    }
    if (o.study.site) {
      return Refused(
          "-p - goes with a MODEL or --stations, not --site: give the pattern file's name", false);
    }
  }
  // Has to follow the check of standard output above, which still needs to see the "-". From here
  // on o.out means a real file, so --out - passes the later rules against several models and
  // against --out-dir.
  const bool outToStandardOutput = o.out && *o.out == "-";
  o.outIsStandardOutput = outToStandardOutput;
  if (outToStandardOutput) o.out.reset();  // the curve's own place

  // Has a message of its own, so it stands before the general list, whose ending about frequency
  // and points would not explain it.
  if (o.stations && o.curve) {
    return Refused("--curve goes with a MODEL or --site: a screen writes a row a station", false);
  }
  if (o.stations) {
    // Each row gives the station's own frequency and points; the output has a form of its own.
    const char* refused = !o.models.empty()         ? "a model"
                          : o.csv                   ? "--csv"
                          : o.comments              ? "--comments"
                          : o.points                ? "--points"
                          : o.frequencyGiven        ? "--frequency"
                          : o.compliance.unitsGiven ? "--units"
                          : o.outDir                ? "--out-dir"
                          : o.study.Studies()       ? "--height, --average, --site or --map"
                          : o.Pictures()            ? "--plot or --report"
                                                    : nullptr;
    if (refused) {
      return Refused(std::string("--stations takes no ") + refused +
                         ": each row gives its station's frequency and points",
                     false);
    }
    if (const std::string conflict = ComplianceOptionsConflict(o.compliance, false);
        !conflict.empty()) {
      return Refused(conflict, false);
    }
    // A screen is accepted here, so none of the rules for models and sites below apply to it. A
    // rule that should hold for --stations as well must stand above this block.
    return {o, {}};
  }
  // --threads gets no such refusal, because a long curve uses it too.
  if (o.top) return Refused("--top goes with --stations", false);
  const ModelOverrides& v = o.overrides;
  // Stored values are ruled out here, which the study check further down builds on: with a site,
  // v.Any() is false there.
  if (o.study.site) {
    if (v.Any()) {
      return Refused("--site takes no stored values: each antenna's come from the site file",
                     false);
    }
    if (o.outDir) return Refused("--out-dir takes MODEL files, not --site", false);
  }
  if (o.models.empty() && !o.study.site) {
    // A model of the command line alone: every value that decides the curve must be given.
    const std::pair<const char*, bool> needed[] = {
        {"--type", v.type.has_value()},
        {"--distance", v.distance.has_value()},
        {"--herp", v.horizontalErp.has_value()},
        {"--verp", v.verticalErp.has_value()},
        {"--antenna-height", v.antennaHeight.has_value()},
        {"--elements", v.elements.has_value()},
    };
    std::string missing;
    // Tells a command line without any of these values from one that has a few. For --type 1
    // --herp 100 the count is 2 and the message asks for --distance, --verp, --antenna-height,
    // --elements.
    int given = 0;
    for (const auto& [name, there] : needed) {
      if (there) {
        ++given;
      } else {
        missing += missing.empty() ? name : std::string(", ") + name;
      }
    }
    // An option such as --csv alone also ends here, as it names nothing to compute. A lone
    // --spacing does not: it shows that a model was meant, so all six missing options are listed.
    if (given == 0 && !v.spacing) return Refused("", true);  // nothing at all: the usage
    if (!missing.empty()) return Refused("without a MODEL file, give also " + missing, false);
    if (o.outDir) return Refused("--out-dir needs MODEL files; use --out", false);
  }
  int fromInput = 0;
  for (const std::string& m : o.models) {
    if (m.empty()) return Refused("a MODEL file name is empty", false);
    // Counted rather than refused at once, because one model may come from standard input, while a
    // second would find it already read.
    if (m == "-") ++fromInput;
  }
  if (fromInput > 1) return Refused("standard input (-) can be only one MODEL", false);
  // --plot and --report each name a single file, which cannot hold the pictures of several models.
  if (o.Summaries() && o.Pictures()) {
    return Refused("--plot and --report take one MODEL, without --out-dir", false);
  }
  if (o.comments && !o.csv) {
    return Refused("--comments goes with --csv: the curve file's form has no comment lines", false);
  }
  // This concerns maps with a picture suffix; a map in another form passes here with a single
  // height.
  if (o.study.map && RenderFormatFor(*o.study.map) && o.study.MapHeights().size() < 2) {
    return Refused("a map picture needs two --map-heights or more", false);
  }
  if (o.Summaries() && o.study.Studies()) {
    return Refused("--height, --average and --map take one MODEL, without --out-dir", false);
  }
  // The second argument tells whether there is a model, from a file or from the stored values.
  // Without a file and without --site, the check above has made sure that the values are there, so
  // it is false just for a site alone.
  if (const std::string conflict = StudyOptionsConflict(o.study, !o.models.empty() || v.Any());
      !conflict.empty()) {
    return Refused(conflict, false);
  }
  // Here o.out is a file, as "-" was cleared above. One file would have to take several curves,
  // whereas standard output takes the summary lines.
  if (o.out && o.models.size() > 1) {
    return Refused("--out takes the curve of one model; for several, use --out-dir DIR", false);
  }
  if (o.out && o.outDir) return Refused("give either --out or --out-dir", false);
  // The graph of a plot or a report is drawn in the unit too, and the plan is written in it.
  if (const std::string conflict =
          ComplianceOptionsConflict(o.compliance, o.csv || o.plot || o.report || o.study.plan);
      !conflict.empty()) {
    return Refused(conflict, false);
  }
  // The empty second part means that nothing was refused. Options that reach this point have
  // passed every rule for a model or a site.
  return {o, {}};
}

}  // namespace tolvane
