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

// The bytes after the model lines: empty line, header, empty line, then every line of the
// curve file unchanged, each ended by CR LF.
std::string SaveAsTailText(std::string_view curveBytes);

// The whole command after the dialog: the model lines, then the tail with the curve copied a
// piece at a time, written as one file that replaces the chosen one only once complete; on any
// failure the chosen file stays as it was. A failure of the model lines (also one while
// putting the file in place) is modelFailure, shown first as the " Disk Error!" message, and
// the error under "Opening: " + the chosen path. A curve file that cannot be opened leaves the
// model lines alone in the file; it, a failure while copying it and one while writing its
// lines, are the error under "Opening: " + BaseName + ".Out". The curve file itself as the
// chosen file is refused before anything is written (TargetIsInput, the error alone).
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
