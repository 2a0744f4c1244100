#pragma once
// The file Save As writes: the nine model lines, then an empty line, a header, an empty line
// and a copy of the curve file.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "common/failure.hpp"
#include "files/model_file.hpp"

namespace tolvane {

// "X (meters)" padded to 14 characters, then "Y (µW/cm²)" in Windows-1252.
inline constexpr std::string_view kSaveAsHeader = "X (meters)    Y (\xB5W/cm\xB2)";

// Why Save As did not end with the whole file: the failure, with the step its message names.
class SaveAsFailure : public Failure {
 public:
  SaveAsFailure(std::string step, const Failure& failure, bool modelLines = false)
      : Failure(failure), step_(std::move(step)), modelLines_(modelLines) {}
  // Empty, "Opening: " + the chosen path, or "Opening: " + BaseName + ".Out".
  const std::string& step() const { return step_; }
  // The model lines themselves were not written: the " Disk Error!" message comes first.
  bool modelLinesFailed() const { return modelLines_; }

 private:
  std::string step_;
  bool modelLines_;
};

// The bytes after the model lines: empty line, header, empty line, then every line of the
// curve file unchanged, each ended by CR LF.
std::string SaveAsTailText(std::string_view curveBytes);

// The whole command after the dialog: the model lines, then the tail with the curve copied a
// piece at a time, written as one file that replaces the chosen one only once complete; on any
// failure the chosen file stays as it was. A failure of the model lines (also one while
// putting the file in place) throws under "Opening: " + the chosen path, its model lines
// failed. A curve file that cannot be opened leaves the model lines alone in the file; it, a
// failure while copying it and one while writing its lines, throw under "Opening: " + BaseName
// + ".Out". The curve file itself as the chosen file is refused before anything is written
// (TargetIsInput, not as a failure of the model lines).
void WriteSaveAsFile(const std::string& chosenPath, const ModelValues& model,
                     const std::string& curvePath, const std::string& baseName);

// The failure of a cancelled save dialog: empty step, the dialog's cancel failure.
SaveAsFailure CancelledSaveAsError();

// "Save As Error" CR step CR number CR description.
std::string SaveAsErrorText(const SaveAsFailure& failure);

}  // namespace tolvane
