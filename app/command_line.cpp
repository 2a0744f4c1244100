/*
 * Sorts the program's arguments into one CommandLine value and supplies the texts for help and
 * version; it prints nothing and leaves acting on the result to the caller. ParseCommandLine walks
 * the arguments once, left to right, and takes each as an option of its own, an option of Qt's or
 * the model's file name. Qt's options are recognised only to be stepped over. The first bad
 * argument ends the walk with an error, while a request for help or version is merely remembered
 * until the walk is done.
 */
#include "app/command_line.hpp"

#include <array>
#include <string_view>

#include "tolvane/version.hpp"

namespace tolvane {

namespace {

// The options QApplication takes out of the arguments itself, with one dash or two.
constexpr std::array<std::string_view, 15> kQtOptionsWithValue = {
    "platform",    "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "session",       "style",  "stylesheet",
    "display",     "geometry",           "title",         "name",   "qmljsdebugger",
};
// These take no value and are compared with the whole argument, so "-sync" passes but "-sync=1"
// ends as an unrecognized option.
constexpr std::array<std::string_view, 5> kQtFlags = {
    "reverse", "widgetcount", "nograb", "dograb", "sync",
};

template <std::size_t N>
bool Contains(const std::array<std::string_view, N>& names, std::string_view name) {
  for (std::string_view n : names) {
    if (n == name) return true;
  }
  return false;
}

// The argument without its one or two dashes.
std::string_view WithoutDashes(std::string_view arg) {
  // The argument must not be empty, as removing more characters than there are is undefined; the
  // caller passes only options of two characters or more. "-style" and "--style" both give
  // "style".
  arg.remove_prefix(arg.size() > 1 && arg[1] == '-' ? 2 : 1);
  return arg;
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  auto fail = [&line](std::string message) {
    line.action = CommandLine::Action::kError;
    line.error = std::move(message);
    return line;
  };
  bool optionsEnded = false;
  bool haveModel = false;
  CommandLine::Action asked = CommandLine::Action::kRun;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // A lone "-" is too short to count as an option and gets its own message further down. After
    // "--" a name such as "-x.TOL" is taken as the model.
    const bool isOption = !optionsEnded && arg.size() > 1 && arg[0] == '-';
    // This test has to precede the general option branch, which would otherwise reject "--" as
    // unrecognized.
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (isOption && (arg == "-h" || arg == "--help")) {
      // Help wins over the version, whatever their order.
      asked = CommandLine::Action::kHelp;
    } else if (isOption && (arg == "-V" || arg == "--version")) {
      if (asked == CommandLine::Action::kRun) asked = CommandLine::Action::kVersion;
    } else if (isOption) {
      const std::string_view bare = WithoutDashes(arg);
      if (Contains(kQtFlags, bare)) continue;
      const std::string_view name = bare.substr(0, bare.find('='));
      if (Contains(kQtOptionsWithValue, name)) {
        // Equal sizes mean that no "=" was found, so the value is the next argument and is skipped
        // unread: in "-style --help" the help option counts as the style's value. For
        // "-style=fusion" the name has 5 characters of 12, and nothing more is skipped.
        if (name.size() == bare.size()) {
          if (i + 1 >= argc) return fail("option '" + std::string(arg) + "' needs a value");
          ++i;
        }
        continue;
      }
      return fail("unrecognized option '" + std::string(arg) + "'");
    } else if (arg == "-") {
      return fail("a model cannot be read from standard input; give a file name");
    } else if (arg.empty()) {
      return fail("the model file name is empty");
    } else if (haveModel) {
      return fail("only one model file can be opened, not also '" + std::string(arg) + "'");
    } else {
      line.model = std::string(arg);
      haveModel = true;
    }
  }
  // Set only after the whole walk, so a bad argument wins over help: "--help --bogus" gives
  // kError.
  line.action = asked;
  return line;
}

std::string HelpText() {
  return "Usage: tolvane [OPTION]... [FILE.TOL]\n"
         "Predicts the RF power density 2 m above flat ground near an FM broadcast antenna.\n"
         "\n"
         "The program reads its pattern file tolvane.ANT and its settings file tolvane.ini\n"
         "in the current directory, writes the curve of the last graph to tolvane.OUT there\n"
         "and stores the model in use in tolvane.ini at exit. tolvane-start runs it in\n"
         "~/Tolvane and prepares that directory on the first start.\n"
         "\n"
         "With FILE.TOL the program starts with that model opened, as File > Open does; when\n"
         "a copy already runs, that copy opens the model in its window.\n"
         "\n"
         "  -h, --help     show this help and exit\n"
         "  -V, --version  show the version and exit\n"
         "\n"
         "Qt's own options, such as -platform NAME or -style NAME, are accepted too.\n"
         "Exit status: 0 done, 1 the program could not start or, ended by a signal, could\n"
         "not store its settings, 2 bad arguments.\n";
}

std::string VersionText() { return std::string("tolvane ") + kVersion + "\n"; }

}  // namespace tolvane
