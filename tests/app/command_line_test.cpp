// tolvane's command line: what starts the window, what only prints, and what is refused.
#include "app/command_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvane {
namespace {

using Action = CommandLine::Action;

CommandLine Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "tolvane");
  return ParseCommandLine(static_cast<int>(args.size()), args.data());
}

struct Case {
  std::vector<const char*> args;
  Action action;
  std::string model;
  std::string error;
};

TEST(CommandLine, ReadsTheModelOptionsAndQtsOwnArguments) {
  const Case cases[] = {
      {{}, Action::kRun, "", ""},
      {{"site.TOL"}, Action::kRun, "site.TOL", ""},
      {{"--help"}, Action::kHelp, "", ""},
      {{"-h"}, Action::kHelp, "", ""},
      {{"--version"}, Action::kVersion, "", ""},
      {{"-V"}, Action::kVersion, "", ""},
      // Help wins over the version whatever the order, and over a model.
      {{"--version", "--help"}, Action::kHelp, "", ""},
      {{"site.TOL", "-V", "-h"}, Action::kHelp, "site.TOL", ""},
      // Qt's options, their values not taken for the model.
      {{"-platform", "offscreen", "site.TOL"}, Action::kRun, "site.TOL", ""},
      {{"--style", "Fusion", "-reverse"}, Action::kRun, "", ""},
      {{"-style=Fusion", "site.TOL"}, Action::kRun, "site.TOL", ""},
      {{"-qwindowtitle", "a.TOL", "b.TOL"}, Action::kRun, "b.TOL", ""},
      // After "--", names that look like options are files.
      {{"--", "--help"}, Action::kRun, "--help", ""},
      {{"--", "-V"}, Action::kRun, "-V", ""},
  };
  for (const Case& c : cases) {
    const CommandLine line = Parse(c.args);
    std::string shown;
    for (const char* a : c.args) shown += std::string(a) + " ";
    EXPECT_EQ(line.action, c.action) << shown;
    EXPECT_EQ(line.model, c.model) << shown;
    EXPECT_EQ(line.error, c.error) << shown;
  }
}

TEST(CommandLine, RefusesWhatItDoesNotKnowNamingIt) {
  const Case cases[] = {
      {{"--bogus"}, Action::kError, "", "unrecognized option '--bogus'"},
      {{"-x", "site.TOL"}, Action::kError, "", "unrecognized option '-x'"},
      {{"--helpme"}, Action::kError, "", "unrecognized option '--helpme'"},
      {{"--help=yes"}, Action::kError, "", "unrecognized option '--help=yes'"},
      // A flag of Qt's takes no value; an option of Qt's must have one.
      {{"-reverse=1"}, Action::kError, "", "unrecognized option '-reverse=1'"},
      {{"site.TOL", "-platform"}, Action::kError, "", "option '-platform' needs a value"},
      // An error is not hidden by --help.
      {{"--help", "--bogus"}, Action::kError, "", "unrecognized option '--bogus'"},
      {{"a.TOL", "b.TOL"},
       Action::kError,
       "",
       "only one model file can be opened, not also 'b.TOL'"},
      {{"-"}, Action::kError, "", "a model cannot be read from standard input; give a file name"},
      {{""}, Action::kError, "", "the model file name is empty"},
  };
  for (const Case& c : cases) {
    const CommandLine line = Parse(c.args);
    std::string shown;
    for (const char* a : c.args) shown += std::string(a) + " ";
    EXPECT_EQ(line.action, c.action) << shown;
    EXPECT_EQ(line.error, c.error) << shown;
  }
}

TEST(CommandLine, HelpNamesEveryOptionAndTheVersionIsTheProjects) {
  const std::string help = HelpText();
  for (const char* option : {"-h, --help", "-V, --version", "FILE.TOL"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
  EXPECT_EQ(VersionText(), std::string("tolvane ") + TOLVANE_PROJECT_VERSION + "\n");
}

}  // namespace
}  // namespace tolvane
