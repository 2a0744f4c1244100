#pragma once
// A run's outputs checked before anything is written: no two of them in one file, and none of
// them one of the files the run reads, by any name or link.

#include <optional>
#include <span>
#include <string>

#include "files/safe_write.hpp"

namespace tolvane {

// An output as the user named it: "-" is standard output.
struct NamedOutput {
  const char* option;  // as messages name it: "--map"
  const std::optional<std::string>* path;
};

// "A and B name the same file" for the first two outputs in one file (or both on standard
// output); empty when there are none. /dev/null takes any number.
std::string SameOutputs(std::span<const NamedOutput> outputs);

// Throws Failure(TargetIsInput), detail the input's path, for the first output (other than
// standard output) that is one of the inputs; `option` and `path` then name it.
void CheckOutputsAreNotInputs(std::span<const NamedOutput> outputs, const ReplaceOptions& inputs,
                              const char*& option, std::string& path);

// A file's name without its folder ("a/b.TOL" gives "b.TOL").
std::string FileNameOf(std::string path);

// Where --out-dir puts a model's curve: DIR/NAME + suffix, NAME being the model file's name
// without its folder and its last extension ("stdin" for standard input, "-").
std::string OutDirFile(const std::string& dir, const std::string& model, const char* suffix);

}  // namespace tolvane
