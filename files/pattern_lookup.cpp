/*
 * Turns a snapshot of the environment into an ordered list of candidate paths and picks the first
 * that exists and is not a folder. FromEnvironment fills a DataPlaces, PatternFilePlaces builds
 * the list from it without touching the disk, and FindPatternFile tests the list in order. The
 * places it records are what PatternNotFoundText prints.
 */
#include "files/pattern_lookup.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace tolvane {
namespace {

constexpr const char* kSubPath = "/tolvane/tolvane.ANT";

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  // A null must not reach std::string, so an unset variable reads the same as an empty one.
  return value ? value : "";
}

// Relative entries of the XDG variables are ignored, as the base-directory rules ask.
bool Absolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The folder above the one holding file, lexically: /usr/bin/tool gives /usr.
std::string Grandparent(const std::string& file) {
  std::string path = file;
  for (int i = 0; i < 2; ++i) {
    const std::size_t slash = path.rfind('/');
    // Too few slashes give an empty result: /bin/tool also ends empty, which makes the caller's
    // folder /share.
    if (slash == std::string::npos) return "";
    path.erase(slash);
  }
  return path;
}

}  // namespace

DataPlaces DataPlaces::FromEnvironment() {
  DataPlaces p;
  p.home = Environment("HOME");
  p.dataHome = Environment("XDG_DATA_HOME");
  p.dataDirs = Environment("XDG_DATA_DIRS");
  std::string exe(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size());
  // readlink adds no terminator and cuts a long path silently, so a completely filled buffer
  // counts as unknown.
  if (n > 0 && static_cast<std::size_t>(n) < exe.size()) p.programFile = exe.substr(0, n);
  return p;
}

std::vector<std::string> PatternFilePlaces(const DataPlaces& places) {
  std::vector<std::string> out{"tolvane.ANT"};
  const auto add = [&out](const std::string& dataDir) {
    const std::string path = WithoutTrailingSlashes(dataDir) + kSubPath;
    // A repeated folder keeps its earliest, highest-ranked position.
    if (std::find(out.begin(), out.end(), path) == out.end()) out.push_back(path);
  };
  if (Absolute(places.dataHome)) {
    add(places.dataHome);
  } else if (Absolute(places.home)) {
    add(WithoutTrailingSlashes(places.home) + "/.local/share");
  }
  bool anyDataDir = false;
  std::size_t from = 0;
  // With "/a:/b" (size 5), from goes 0, 3, 6: the last entry has no colon and ends at the size.
  while (from <= places.dataDirs.size()) {
    std::size_t colon = places.dataDirs.find(':', from);
    if (colon == std::string::npos) colon = places.dataDirs.size();
    const std::string entry = places.dataDirs.substr(from, colon - from);
    if (Absolute(entry)) {
      add(entry);
      // Set even if add dropped a duplicate; one absolute entry is enough to rule out the
      // defaults.
      anyDataDir = true;
    }
    from = colon + 1;
  }
  if (!anyDataDir) {
    add("/usr/local/share");
    add("/usr/share");
  }
  if (Absolute(places.programFile)) {
    add(Grandparent(places.programFile) + "/share");
  }
  return out;
}

PatternLookup FindPatternFile(const DataPlaces& places) {
  PatternLookup lookup;
  for (const std::string& place : PatternFilePlaces(places)) {
    lookup.looked.push_back(place);
    struct stat st {};
    // stat follows links, so a dangling one is passed over.
    if (::stat(place.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
      lookup.found = place;
      break;
    }
  }
  return lookup;
}

std::string PatternNotFoundText(const PatternLookup& lookup) {
  std::string text = "no pattern file found; looked for ";
  for (std::size_t i = 0; i < lookup.looked.size(); ++i) {
    if (i > 0) text += ", ";
    text += lookup.looked[i] == "tolvane.ANT" ? "./tolvane.ANT" : lookup.looked[i];
  }
  return text + " (name one with --patterns FILE)";
}

}  // namespace tolvane
