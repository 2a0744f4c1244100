#pragma once
// The file Save As writes: the nine model lines, then an empty line, a header, an empty line
// and a copy of the curve file.

#include <optional>
#include <string>
#include <string_view>

#include "common/failure.hpp"
#include "files/model_file.hpp"

namespace tolvane {

// "X (meters)" padded to 14 characters, then "Y (µW/cm²)" in Windows-1252.
inline constexpr std::string_view kSaveAsHeader = "X (meters)    Y (\xB5W/cm\xB2)";

struct SaveAsError {
  std::string step;  // empty, "Opening: " + the chosen path, or "Opening: " + BaseName + ".Out"
  Failure failure;
};

// The bytes appended after the model lines: empty line, header, empty line, then every line
// of the curve file unchanged, each ended by CR LF.
std::string SaveAsTailText(std::string_view curveBytes);

// Appends the tail to the chosen file (which must exist: the model lines were written to it)
// with exclusive access. Nothing on success; otherwise the step and the failure. A missing
// curve file leaves the chosen file as it was.
std::optional<SaveAsError> AppendSaveAsTail(const std::string& chosenPath,
                                            const std::string& curvePath,
                                            const std::string& baseName);

// The whole command after the dialog: the model lines (their failure is shown first as the
// " Disk Error!" message), then the tail, which is tried even when the model lines failed.
struct SaveAsResult {
  std::optional<Failure> modelFailure;
  std::optional<SaveAsError> error;
};
SaveAsResult WriteSaveAsFile(const std::string& chosenPath, const ModelValues& model,
                             const std::string& curvePath, const std::string& baseName);

// The error of a cancelled save dialog: empty step, the dialog's cancel failure.
SaveAsError CancelledSaveAsError();

// "Save As Error" CR step CR number CR description.
std::string SaveAsErrorText(const SaveAsError& error);

}  // namespace tolvane
