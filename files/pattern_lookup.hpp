#pragma once
// Where the shell tools find the pattern file when none is named: the current folder first,
// then the user's and the system's data folders, then the share folder beside the tool's own
// installation (so that a build tree or a moved install finds its own copy).

#include <string>
#include <vector>

namespace tolvane {

// The environment the lookup reads, plain values so that tests can give their own.
struct DataPlaces {
  std::string home;         // $HOME; empty when unset
  std::string dataHome;     // $XDG_DATA_HOME; empty when unset
  std::string dataDirs;     // $XDG_DATA_DIRS; empty when unset
  std::string programFile;  // the running program's own file (/proc/self/exe); may be empty

  static DataPlaces FromEnvironment();
};

// The candidates in the order they are tried, each once. The current folder's is
// "tolvane.ANT" as such, so that messages name it as they always have.
std::vector<std::string> PatternFilePlaces(const DataPlaces& places);

struct PatternLookup {
  std::string found;                // empty when none was found
  std::vector<std::string> looked;  // every place tried, in order
};

// The first candidate that exists and is not a folder. A file that exists but cannot be read
// is still the one found: its reader then says why, rather than another file being used.
PatternLookup FindPatternFile(const DataPlaces& places);

// One line for a lookup that found nothing, naming every place tried.
std::string PatternNotFoundText(const PatternLookup& lookup);

}  // namespace tolvane
