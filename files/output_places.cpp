/*
 * Tells whether two names lead to one file by asking the system for device and inode, and falls
 * back on a resolved path for a file not there yet. SameOutputs compares each output with those
 * before it, while CheckOutputsAreNotInputs compares each with the identities already gathered in
 * the inputs. Both only look at files and write none. The last two functions work on the text of a
 * name alone.
 */
#include "files/output_places.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <utility>
#include <vector>

#include "common/failure.hpp"

namespace tolvane {
namespace {

// What an output names: its device and inode when it exists (one file under any name or
// link), else its absolute path without "." and ".."; "-" is what standard output is.
struct OutputPlace {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  std::string path;
  bool isNullDevice = false;
  bool operator==(const OutputPlace& o) const {
    // An inode number is unique only within its device, so both must match.
    return exists == o.exists && (exists ? device == o.device && inode == o.inode : path == o.path);
  }
};

OutputPlace PlaceOf(const std::string& name) {
  OutputPlace place;
  struct stat st {};
  // Asking the descriptor lets "-" redirected to a file match that same file given by name.
  if ((name == "-" ? ::fstat(STDOUT_FILENO, &st) : ::stat(name.c_str(), &st)) == 0) {
    place.exists = true;
    place.device = st.st_dev;
    place.inode = st.st_ino;
    struct stat null {};
    place.isNullDevice =
        S_ISCHR(st.st_mode) && ::stat("/dev/null", &null) == 0 && st.st_rdev == null.st_rdev;
    return place;
  }
  if (name == "-") {
    place.path = name;
    return place;
  }
  std::error_code error;
  std::filesystem::path path = std::filesystem::absolute(name, error);
  // Links in the part of the path that exists are resolved, so a new file reached through a linked
  // folder and directly compares equal.
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
  place.path = (error ? path.lexically_normal() : resolved).string();
  return place;
}

}  // namespace

std::string SameOutputs(std::span<const NamedOutput> outputs) {
  std::vector<std::pair<const char*, OutputPlace>> places;
  for (const NamedOutput& output : outputs) {
    if (!*output.path) continue;
    const OutputPlace place = PlaceOf(**output.path);
    if (place.isNullDevice) continue;
    for (const auto& [earlier, other] : places) {
      if (other == place)
        return std::string(earlier) + " and " + output.option + " name the same file";
    }
    places.emplace_back(output.option, place);
  }
  return {};
}

void CheckOutputsAreNotInputs(std::span<const NamedOutput> outputs, const ReplaceOptions& inputs,
                              const char*& option, std::string& path) {
  for (const NamedOutput& output : outputs) {
    if (!*output.path || **output.path == "-") continue;
    const std::optional<FileIdentity> out = IdentityOf(**output.path);
    if (!out) continue;
    for (const FileIdentity& input : inputs.inputs) {
      if (input.device == out->device && input.inode == out->inode) {
        // Set before the throw, since the failure carries only the input's path.
        option = output.option;
        path = **output.path;
        throw Failure(FailureKind::TargetIsInput, input.path);
      }
    }
  }
}

std::string FileNameOf(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // "a/b/" has become "a/b" here and gives "b"; "/" alone gives an empty name.
  if (const std::size_t slash = path.rfind('/'); slash != std::string::npos) {
    path.erase(0, slash + 1);
  }
  return path;
}

std::string OutDirFile(const std::string& dir, const std::string& model, const char* suffix) {
  std::string name = model == "-" ? "stdin" : FileNameOf(model);
  // A leading dot starts no extension: ".TOL" stays whole, while "a/run.v2.TOL" gives "run.v2".
  if (const std::size_t dot = name.rfind('.');
      model != "-" && dot != std::string::npos && dot > 0) {
    name.erase(dot);
  }
  return dir + "/" + name + suffix;
}

}  // namespace tolvane
