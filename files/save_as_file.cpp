#include "files/save_as_file.hpp"

#include "common/text_lines.hpp"
#include "files/curve_file.hpp"
#include "files/safe_write.hpp"

namespace tolvane {

std::string SaveAsTailText(std::string_view curveBytes) {
  std::string out;
  out.reserve(curveBytes.size() + curveBytes.size() / 16 + 64);
  out += kCrLf;
  out += kSaveAsHeader;
  out += kCrLf;
  out += kCrLf;
  LineCursor cursor(curveBytes);
  std::string_view line;
  while (cursor.Next(line)) {
    out += line;
    out += kCrLf;
  }
  return out;
}

std::optional<SaveAsError> AppendSaveAsTail(const std::string& chosenPath,
                                            const std::string& curvePath,
                                            const std::string& baseName) {
  std::string step = "Opening: " + chosenPath;
  try {
    LockedAppendFile out(chosenPath);
    step = "Opening: " + baseName + ".Out";
    const std::string curve = ReadCurveFileBytes(curvePath);
    out.Append(SaveAsTailText(curve));
    out.Close();
  } catch (const Failure& failure) {
    return SaveAsError{step, failure};
  }
  return std::nullopt;
}

SaveAsResult WriteSaveAsFile(const std::string& chosenPath, const ModelValues& model,
                             const std::string& curvePath, const std::string& baseName) {
  SaveAsResult result;
  try {
    WriteModelFile(chosenPath, model);
  } catch (const Failure& failure) {
    // The previous file is still there, whole: a curve appended to it would mix this save
    // into an older one. The append fails the way the model lines did.
    result.modelFailure = failure;
    result.error = SaveAsError{"Opening: " + chosenPath, failure};
    return result;
  }
  result.error = AppendSaveAsTail(chosenPath, curvePath, baseName);
  return result;
}

SaveAsError CancelledSaveAsError() {
  return SaveAsError{std::string(), Failure(FailureKind::DialogCancelled)};
}

std::string SaveAsErrorText(const SaveAsError& error) {
  return StepFailureText("Save As Error", error.step, error.failure);
}

}  // namespace tolvane
