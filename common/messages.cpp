/*
 * Assembles message texts from fixed wording, failure numbers with their descriptions, and
 * formatted values. The general error text passes through the lead-and-code form, which in turn
 * uses the code line, so a change to that line shows in all three.
 */
#include "common/messages.hpp"

#include "common/number_format.hpp"

namespace tolvane {

std::string ErrorCodeLine(FailureKind kind) {
  return "Error Code: " + std::to_string(FailureNumber(kind)) + "   " + FailureDescription(kind);
}

std::string ErrorCodeText(const std::string& lead, FailureKind kind) {
  return lead + "\r\n\r\n" + ErrorCodeLine(kind);
}

std::string GeneralErrorText(const Failure& failure) {
  // Only the kind goes on, so the failure's detail never reaches this text.
  return ErrorCodeText(
      "A general Error has occured.  Please check to see if all data is enter corectly.",
      failure.kind());
}

std::string FatalPatternText(const std::string& patternFile, const std::string& workingDirectory) {
  return "Cannot find the file " + patternFile +
         ".  This file contains the data for the antenna element gain.  It should be in the "
         "working directory as determined by the Program Manager.\r\rThe current working "
         "directory is set to [" +
         workingDirectory + "].";
}

std::string MaximumText(double maxPowerDensity, const std::optional<double>& maxDistance,
                        int numberOfSamplePoints) {
  // FormatGeneral keeps at most 15 significant digits and writes NaN as 0. With no distance, "at"
  // and "meters" stand with two spaces between them.
  return "The Max Power Density was found to be " + FormatGeneral(maxPowerDensity) +
         " \u00B5W/cm\u00B2 at " + (maxDistance ? FormatGeneral(*maxDistance) : std::string()) +
         " meters.\r\n\r\nNote: Graph resolution is " + std::to_string(numberOfSamplePoints) +
         " points.";
}

}  // namespace tolvane
