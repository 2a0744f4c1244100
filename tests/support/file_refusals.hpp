#pragma once
// The model reader's and Save As's failures caught, for tests that look at what was refused.

#include <optional>
#include <string>
#include <string_view>

#include "common/failure.hpp"
#include "files/model_file.hpp"
#include "files/save_as_file.hpp"

namespace tolvane {

// The reader's refusal; nothing when the whole file was applied.
template <typename Input>
std::optional<ModelLoadFailure> Refusal(void (*read)(Input, ModelSink&), Input input,
                                        ModelSink& sink) {
  try {
    read(input, sink);
  } catch (const ModelLoadFailure& failure) {
    return failure;
  }
  return std::nullopt;
}
inline std::optional<ModelLoadFailure> RefusedFile(const std::string& path, ModelSink& sink) {
  return Refusal<const std::string&>(ReadModelFile, path, sink);
}
inline std::optional<ModelLoadFailure> RefusedBytes(std::string_view bytes, ModelSink& sink) {
  return Refusal<std::string_view>(ReadModelBytes, bytes, sink);
}

// What Save As ended with, as the window shows it: the model lines' failure, then the error.
struct SaveAsOutcome {
  std::optional<Failure> modelFailure;
  std::optional<SaveAsFailure> error;
};
inline SaveAsOutcome Saved(const std::string& chosen, const ModelValues& model,
                           const std::string& curve, const std::string& baseName) {
  SaveAsOutcome outcome;
  try {
    WriteSaveAsFile(chosen, model, curve, baseName);
  } catch (const SaveAsFailure& failure) {
    if (failure.modelLinesFailed()) outcome.modelFailure = failure;
    outcome.error = failure;
  }
  return outcome;
}

}  // namespace tolvane
