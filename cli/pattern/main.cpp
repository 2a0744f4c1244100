// tolvane-pattern: appends a type made from a measured elevation pattern to a pattern file.
#include <getopt.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/shell.hpp"
#include "common/control_chars.hpp"
#include "common/text_lines.hpp"
#include "files/pattern_append.hpp"
#include "files/pattern_import.hpp"
#include "files/safe_write.hpp"

namespace tolvane {
namespace {

// Writes a line (or lines) whose names and texts may come from the measured files: their
// control characters are shown, never sent to the terminal, and a NUL does not cut it short.
void Say(std::FILE* to, const std::string& text, bool lineEnd = true) {
  std::string shown = EscapeControlsKeepingLines(text);
  if (lineEnd) shown += '\n';
  // Standard output goes through the shared writer; other streams are written directly, by length,
  // and the result of that write is not looked at.
  if (to == stdout) {
    WriteStandardOutput(shown);
  } else {
    std::fwrite(shown.data(), 1, shown.size(), to);
  }
}

constexpr const char* kUsage =
    "Usage: tolvane-pattern --both FILE [OPTION]...\n"
    "   or: tolvane-pattern --horizontal FILE --vertical FILE [OPTION]...\n"
    "\n"
    "Appends an antenna type made from a measured elevation pattern to a pattern file.\n"
    "The existing types and their order stay as they are; the file is replaced as a whole.\n"
    "\n"
    "  -b, --both FILE    one pattern for the horizontally and the vertically polarised\n"
    "                     component\n"
    "  -H, --horizontal FILE\n"
    "                     the pattern of the horizontally polarised component\n"
    "  -v, --vertical FILE\n"
    "                     the pattern of the vertically polarised component\n"
    "  -t, --to FILE      the pattern file to append to (default: tolvane.ANT in the current\n"
    "                     directory); it must exist\n"
    "  -n, --name NAME    the type's name (default: the NAME of the MSI file, else the file\n"
    "                     name without its extension)\n"
    "  -d, --db           tables give the loss in dB instead of the relative field\n"
    "  -N, --normalise    divide every field by the largest measured one, so that it is 1\n"
    "  --dry-run          print the section that would be appended and write nothing\n"
    "  -h, --help         show this help\n"
    "  -V, --version      show the version\n"
    "\n"
    "A pattern FILE is a Planet/MSI file, of which the VERTICAL block (0 at the horizon,\n"
    "90 straight down, 270 straight up, loss in dB) is used, or a table of depression angle\n"
    "(-90 to 90 degrees below the horizon) and relative field, separated by commas,\n"
    "semicolons or blanks, in any order, covering 0 to 90. The type holds the relative field\n"
    "at 0, 5, ... 90 degrees, interpolated linearly between the measured angles.\n"
    "\n"
    "Exit status: 0 done, 1 bad input or failed write (nothing is written), 2 bad arguments.\n";

// An empty optional means the option was not given. The target file has a default, so it needs
// toGiven to notice a second --to.
struct Options {
  std::optional<std::string> both, horizontal, vertical, name;
  std::string to = "tolvane.ANT";
  bool toGiven = false;
  bool db = false;
  bool normalise = false;
  bool dryRun = false;
  InformationAsked information;  // -h, -V
};

// Not derived from std::exception, so Main's two handlers keep bad arguments apart from failures
// of the input or the write.
struct ArgumentError {
  std::string text;
};

// Lies above every value of an unsigned char, so it cannot collide with the letter of a short
// option.
enum Code : int { kDryRun = 256 };

// Both spellings of --normalise share its code, so that "--normali" is no ambiguity.
constexpr option kOptions[] = {
    {"both", required_argument, nullptr, 'b'},     {"horizontal", required_argument, nullptr, 'H'},
    {"vertical", required_argument, nullptr, 'v'}, {"to", required_argument, nullptr, 't'},
    {"name", required_argument, nullptr, 'n'},     {"db", no_argument, nullptr, 'd'},
    {"normalise", no_argument, nullptr, 'N'},      {"normalize", no_argument, nullptr, 'N'},
    {"dry-run", no_argument, nullptr, kDryRun},    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},        {nullptr, 0, nullptr, 0},
};

// Gives the first entry with the code, so 'N' is reported as "normalise" whichever spelling was
// typed. The closing entry has a null name and is skipped; a code not in the table gives an empty
// text.
const char* LongName(int code) {
  for (const option& o : kOptions) {
    if (o.name && o.val == code) return o.name;
  }
  return "";
}

// Reads every option first and judges their combination afterwards, so the order on the command
// line does not matter. What it returns either asks for information or names a complete set of
// patterns.
Options ParseArguments(int argc, char** argv) {
  Options o;
  // Keeps getopt_long from printing its own messages; the refusal is worded in the default case
  // below.
  opterr = 0;
  // With glibc, 0 makes getopt_long start afresh and read the leading "+" of its option string
  // again.
  optind = 0;
  // "+": the first operand ends the options; ":": a missing value is told from an unknown
  // option.
  for (;;) {
    const int code = getopt_long(argc, argv, "+:b:H:v:t:n:dNhV", kOptions, nullptr);
    if (code == -1) break;
    const std::string key = std::string("--") + LongName(code);
    // Refuses an empty value, as in "--name=", which getopt_long itself accepts.
    auto value = [&]() -> std::string {
      std::string v = optarg ? optarg : "";
      if (v.empty()) throw ArgumentError{"option " + key + " has an empty value"};
      return v;
    };
    // The filled optional is itself the mark of an earlier use: in "-b x -b y" the second -b is
    // refused, and x is never silently replaced.
    auto once = [&](std::optional<std::string>& target) {
      if (target) throw ArgumentError{"option " + key + " is given twice"};
      target = value();
    };
    // An information option does not end the loop, so the arguments after it are still read and
    // can still be refused.
    if (o.information.Take(code)) continue;
    switch (code) {
      case 'd':
        o.db = true;
        break;
      case 'N':
        o.normalise = true;
        break;
      case kDryRun:
        o.dryRun = true;
        break;
      case 'b':
        once(o.both);
        break;
      case 'H':
        once(o.horizontal);
        break;
      case 'v':
        once(o.vertical);
        break;
      case 'n':
        once(o.name);
        break;
      case 't':
        if (o.toGiven) throw ArgumentError{"option --to is given twice"};
        o.to = value();
        o.toGiven = true;
        break;
      // Reached with '?' for an option getopt_long does not accept and ':' for a missing value.
      default:
        throw ArgumentError{OptionRefusal(kOptions, code, argv, optind)};
    }
  }
  if (optind < argc) {
    throw ArgumentError{"unexpected argument \"" + std::string(argv[optind]) +
                        "\" (give the pattern with --both, or --horizontal and --vertical)"};
  }
  // Returns before the pattern checks, so that --help works without a pattern. A stray operand has
  // already been refused by then.
  if (o.information.Any()) return o;
  if (o.both && (o.horizontal || o.vertical)) {
    throw ArgumentError{"--both cannot be combined with --horizontal or --vertical"};
  }
  if (!o.both && !o.horizontal && !o.vertical) {
    throw ArgumentError{"no pattern given (--both FILE, or --horizontal FILE and --vertical FILE)"};
  }
  // After these two checks either both is set, or horizontal and vertical are. Run dereferences
  // the optionals on the strength of that.
  if (!o.both && !o.vertical) throw ArgumentError{"--horizontal needs --vertical (or use --both)"};
  if (!o.both && !o.horizontal)
    throw ArgumentError{"--vertical needs --horizontal (or use --both)"};
  return o;
}

// The type name in the pattern file's character set, from --name or the input.
std::string TypeName(const Options& o, const MeasuredPattern& h, const MeasuredPattern& v) {
  if (o.name) {
    std::string name = Utf8ToCp1252(*o.name);
    // A character the pattern file's set lacks does not survive the way there and back. An omega,
    // for instance, is not in Windows-1252, so the text that returns differs from the one given.
    if (Cp1252ToUtf8(name) != *o.name) {
      throw ArgumentError{"--name \"" + *o.name + "\" has characters a pattern file cannot hold"};
    }
    // An empty text means no problem. The test sees the converted name, the bytes that are to go
    // into the file.
    if (auto problem = TypeNameProblem(name); !problem.empty()) {
      throw ArgumentError{"--name \"" + *o.name + "\": " + problem};
    }
    return name;
  }
  return Utf8ToCp1252(DefaultTypeName(&h, &v, h.file));
}

// Reports on standard error, so standard output holds just the result. The texts taken from inside
// an MSI file are converted to UTF-8 for display, while the file name is used as given.
void Describe(const MeasuredPattern& p, const char* role) {
  std::string s = "tolvane-pattern: " + p.file + " (" + role + "): ";
  if (p.format == MeasuredPattern::Format::Msi) {
    s += "MSI pattern";
    if (!p.name.empty()) s += " \"" + Cp1252ToUtf8(p.name) + "\"";
    if (!p.frequency.empty()) s += ", frequency " + Cp1252ToUtf8(p.frequency);
    if (!p.gain.empty()) s += ", gain " + Cp1252ToUtf8(p.gain);
    s += "; " + std::to_string(p.points.size()) + " VERTICAL points used";
    if (p.horizontalBlockPoints) {
      s += ", the HORIZONTAL block (azimuth pattern, " + std::to_string(p.horizontalBlockPoints) +
           " points) not used";
    }
  } else {
    s += "table of " + std::to_string(p.points.size()) + " points";
  }
  Say(stderr, s);
}

// Loads, converts and names the type before AppendPatternType, the one step that may write. A
// failure in an earlier step therefore leaves the pattern file untouched, as Main's message says.
int Run(const Options& o) {
  const TableUnit unit = o.db ? TableUnit::LossDb : TableUnit::RelativeField;
  const MeasuredPattern first = LoadMeasuredPattern(o.both ? *o.both : *o.horizontal, unit);
  std::optional<MeasuredPattern> second;
  if (!o.both) second = LoadMeasuredPattern(*o.vertical, unit);
  const MeasuredPattern& h = first;
  // With --both, h and v refer to the same object and the file is read once. Both references point
  // at locals of this function, so they hold until it returns.
  const MeasuredPattern& v = second ? *second : first;
  Describe(h, o.both ? "both" : "horizontal");
  if (second) Describe(v, "vertical");

  double scale = 1;
  const PatternTable table = ConvertPatterns(h, v, o.normalise, &scale);
  if (o.normalise) std::fprintf(stderr, "tolvane-pattern: fields scaled by %.6g\n", scale);
  // Has to follow the loading, because the default name comes from the measured patterns. A bad
  // --name is thus reported after the descriptions.
  const std::string name = TypeName(o, h, v);
  // The measured patterns are inputs: --to may not name one of them, by any path.
  std::vector<FileIdentity> inputs;
  // A file that yields no identity is left out of the list; with --both the one file is entered
  // twice.
  for (const MeasuredPattern* p : {&h, &v}) {
    if (auto id = IdentityOf(p->file)) inputs.push_back(*id);
  }
  const AppendResult r = AppendPatternType(o.to, name, table, o.dryRun, inputs);
  // Positions count from 0 and users see them from 1: position 4 is shown as type 5.
  const std::string type = std::to_string(r.position + 1);
  if (o.dryRun) {
    // The section goes to standard output without an added line end and the remark goes to
    // standard error, so redirecting the output captures the section alone.
    Say(stdout, ForTerminal(Cp1252ToUtf8(r.appended)), false);
    Say(stderr, "tolvane-pattern: dry run: \"" + Cp1252ToUtf8(name) + "\" would be type " + type +
                    " of " + o.to);
  } else {
    Say(stdout, "Appended \"" + Cp1252ToUtf8(name) + "\" as type " + type + " to " + o.to);
  }
  return 0;
}

}  // namespace
}  // namespace tolvane

namespace {

// Turns each outcome into an exit status. ParseArguments runs inside the try because it throws,
// and ArgumentError can also come from Run, when TypeName refuses --name; that too ends as a usage
// error.
int Main(int argc, char** argv) {
  using namespace tolvane;
  Options options;
  try {
    options = ParseArguments(argc, argv);
    if (options.information.Any()) {
      return ShowInformation(options.information, kUsage, "tolvane-pattern " TOLVANE_VERSION "\n");
    }
    return Run(options);
  } catch (const ArgumentError& e) {
    return UsageError("tolvane-pattern", e.text);
  } catch (const std::exception& e) {
    // An input or the pattern file names itself (and its line) in the reason.
    Say(stderr, std::string("tolvane-pattern: ") + e.what() + "\nNothing was written.");
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Main is an argument of the call, so it has finished, with its output made, before
  // FinishStandardOutput starts.
  return tolvane::FinishStandardOutput("tolvane-pattern", Main(argc, argv));
}
