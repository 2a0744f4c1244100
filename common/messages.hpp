#pragma once
// Texts of the program's messages that both the window and the batch tool show. UTF-8; CR and
// LF exactly as the messages hold them.

#include <optional>
#include <string>

#include "common/failure.hpp"

namespace tolvane {

inline constexpr const char* kProgramTitle = "Tolvane for Windows";

inline constexpr const char* kHeightErrorTitle = "Error: Value of the Antenna Height";
inline constexpr const char* kHeightErrorText =
    "An error occured with the entry of antenna height above the ground.  Acceptable values for "
    "antenna radiation center height above ground level must be greater than two meters.";

// "Error Code: " number "   " description.
std::string ErrorCodeLine(FailureKind kind);

// lead CR LF CR LF and the error code's line: how every message that names a failure by its
// number ends.
std::string ErrorCodeText(const std::string& lead, FailureKind kind);

inline constexpr const char* kGeneralErrorTitle = "A general error has occured.";
// "A general Error has occured. ..." CR LF CR LF "Error Code: " number "   " description.
std::string GeneralErrorText(const Failure& failure);

inline constexpr const char* kFatalErrorTitle = "Fatal Error";
// The missing pattern file's message; patternFile is the file's name as the user knows it.
std::string FatalPatternText(const std::string& patternFile, const std::string& workingDirectory);

inline constexpr const char* kMaximumTitle = "Maximum Value of Graph.";
// The maximum sentence, CR LF CR LF, and the note on the resolution. An unset distance shows
// as an empty text.
std::string MaximumText(double maxPowerDensity, const std::optional<double>& maxDistance,
                        int numberOfSamplePoints);

}  // namespace tolvane
