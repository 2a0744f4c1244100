// tolvane-pattern: appends a type made from a measured elevation pattern to a pattern file.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
  std::fwrite(shown.data(), 1, shown.size(), to);
}

constexpr const char* kUsage =
    "Usage: tolvane-pattern --both FILE [options]\n"
    "       tolvane-pattern --horizontal FILE --vertical FILE [options]\n"
    "\n"
    "Appends an antenna type made from a measured elevation pattern to a pattern file.\n"
    "The existing types and their order stay as they are; the file is replaced as a whole.\n"
    "\n"
    "  --both FILE        one pattern for the horizontally and the vertically polarised\n"
    "                     component\n"
    "  --horizontal FILE  the pattern of the horizontally polarised component\n"
    "  --vertical FILE    the pattern of the vertically polarised component\n"
    "  --to FILE          the pattern file to append to (default: tolvane.ANT in the current\n"
    "                     directory); it must exist\n"
    "  --name NAME        the type's name (default: the NAME of the MSI file, else the file\n"
    "                     name without its extension)\n"
    "  --db               tables give the loss in dB instead of the relative field\n"
    "  --normalise        divide every field by the largest measured one, so that it is 1\n"
    "  --dry-run          print the section that would be appended and write nothing\n"
    "  --help             show this help\n"
    "  --version          show the version\n"
    "\n"
    "A pattern FILE is a Planet/MSI file, of which the VERTICAL block (0 at the horizon,\n"
    "90 straight down, 270 straight up, loss in dB) is used, or a table of depression angle\n"
    "(-90 to 90 degrees below the horizon) and relative field, separated by commas,\n"
    "semicolons or blanks, in any order, covering 0 to 90. The type holds the relative field\n"
    "at 0, 5, ... 90 degrees, interpolated linearly between the measured angles.\n"
    "\n"
    "Exit status: 0 done, 1 bad input or failed write (nothing is written), 2 bad arguments.\n";

struct Options {
  std::optional<std::string> both, horizontal, vertical, name;
  std::string to = "tolvane.ANT";
  bool toGiven = false;
  bool db = false;
  bool normalise = false;
  bool dryRun = false;
  bool help = false;
  bool version = false;
};

struct UsageError {
  std::string text;
};

Options ParseArguments(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const std::size_t eq = arg.find('=');
    const std::string_view key = arg.starts_with("--") ? arg.substr(0, eq) : arg;

    auto flag = [&](bool& target) {
      if (eq != std::string_view::npos)
        throw UsageError{"option " + std::string(key) + " takes no value"};
      target = true;
    };
    auto value = [&]() -> std::string {
      std::string v;
      if (eq != std::string_view::npos) {
        v = std::string(arg.substr(eq + 1));
      } else if (i + 1 < argc) {
        v = argv[++i];
      } else {
        throw UsageError{"option " + std::string(key) + " needs a value"};
      }
      if (v.empty()) throw UsageError{"option " + std::string(key) + " has an empty value"};
      return v;
    };
    auto once = [&](std::optional<std::string>& target) {
      if (target) throw UsageError{"option " + std::string(key) + " is given twice"};
      target = value();
    };

    if (key == "--help" || key == "-h") {
      flag(o.help);
    } else if (key == "--version") {
      flag(o.version);
    } else if (key == "--db") {
      flag(o.db);
    } else if (key == "--normalise" || key == "--normalize") {
      flag(o.normalise);
    } else if (key == "--dry-run") {
      flag(o.dryRun);
    } else if (key == "--both") {
      once(o.both);
    } else if (key == "--horizontal") {
      once(o.horizontal);
    } else if (key == "--vertical") {
      once(o.vertical);
    } else if (key == "--name") {
      once(o.name);
    } else if (key == "--to") {
      if (o.toGiven) throw UsageError{"option --to is given twice"};
      o.to = value();
      o.toGiven = true;
    } else if (arg.starts_with("-") && arg.size() > 1) {
      throw UsageError{"unknown option " + std::string(key)};
    } else {
      throw UsageError{"unexpected argument \"" + std::string(arg) +
                       "\" (give the pattern with --both, or --horizontal and --vertical)"};
    }
  }
  if (o.help || o.version) return o;
  if (o.both && (o.horizontal || o.vertical)) {
    throw UsageError{"--both cannot be combined with --horizontal or --vertical"};
  }
  if (!o.both && !o.horizontal && !o.vertical) {
    throw UsageError{"no pattern given (--both FILE, or --horizontal FILE and --vertical FILE)"};
  }
  if (!o.both && !o.vertical) throw UsageError{"--horizontal needs --vertical (or use --both)"};
  if (!o.both && !o.horizontal) throw UsageError{"--vertical needs --horizontal (or use --both)"};
  return o;
}

// The type name in the pattern file's character set, from --name or the input.
std::string TypeName(const Options& o, const MeasuredPattern& h, const MeasuredPattern& v) {
  if (o.name) {
    std::string name = Utf8ToCp1252(*o.name);
    if (Cp1252ToUtf8(name) != *o.name) {
      throw UsageError{"--name \"" + *o.name + "\" has characters a pattern file cannot hold"};
    }
    if (auto problem = TypeNameProblem(name); !problem.empty()) {
      throw UsageError{"--name \"" + *o.name + "\": " + problem};
    }
    return name;
  }
  return Utf8ToCp1252(DefaultTypeName(&h, &v, h.file));
}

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

std::string ForTerminal(std::string_view cp1252) {
  std::string out;
  for (char c : Cp1252ToUtf8(cp1252)) {
    if (c != '\r') out += c;
  }
  return out;
}

int Run(const Options& o) {
  const TableUnit unit = o.db ? TableUnit::LossDb : TableUnit::RelativeField;
  const MeasuredPattern first = LoadMeasuredPattern(o.both ? *o.both : *o.horizontal, unit);
  std::optional<MeasuredPattern> second;
  if (!o.both) second = LoadMeasuredPattern(*o.vertical, unit);
  const MeasuredPattern& h = first;
  const MeasuredPattern& v = second ? *second : first;
  Describe(h, o.both ? "both" : "horizontal");
  if (second) Describe(v, "vertical");

  double scale = 1;
  const PatternTable table = ConvertPatterns(h, v, o.normalise, &scale);
  if (o.normalise) std::fprintf(stderr, "tolvane-pattern: fields scaled by %.6g\n", scale);
  const std::string name = TypeName(o, h, v);
  // The measured patterns are inputs: --to may not name one of them, by any path.
  std::vector<FileIdentity> inputs;
  for (const MeasuredPattern* p : {&h, &v}) {
    if (auto id = IdentityOf(p->file)) inputs.push_back(*id);
  }
  const AppendResult r = AppendPatternType(o.to, name, table, o.dryRun, inputs);
  const std::string type = std::to_string(r.position + 1);
  if (o.dryRun) {
    Say(stdout, ForTerminal(r.appended), false);
    Say(stderr, "tolvane-pattern: dry run: \"" + Cp1252ToUtf8(name) + "\" would be type " + type +
                    " of " + o.to);
  } else {
    Say(stdout, "Appended \"" + Cp1252ToUtf8(name) + "\" as type " + type + " to " + o.to);
  }
  return 0;
}

}  // namespace
}  // namespace tolvane

int main(int argc, char** argv) {
  using namespace tolvane;
  Options options;
  try {
    options = ParseArguments(argc, argv);
    if (options.help) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (options.version) {
      std::puts("tolvane-pattern " TOLVANE_VERSION);
      return 0;
    }
    return Run(options);
  } catch (const UsageError& e) {
    Say(stderr, "tolvane-pattern: " + e.text + "\nTry 'tolvane-pattern --help'.");
    return 2;
  } catch (const ImportError& e) {
    Say(stderr, std::string("tolvane-pattern: ") + e.what() + "\nNothing was written.");
    return 1;
  } catch (const std::exception& e) {
    Say(stderr, std::string("tolvane-pattern: ") + e.what() + "\nNothing was written.");
    return 1;
  }
}
