/*
 * Selecting an antenna type checks its position, stores it in the model and loads that type's
 * pattern. A refused position throws before the model changes; running out of memory throws after
 * the new position is stored.
 */
#include "files/batch_model.hpp"

#include <new>

#include "common/failure.hpp"
#include "files/pattern_file.hpp"

namespace tolvane {

BatchModel::BatchModel(std::vector<std::string> antennaTypes, std::string patternPath)
    : antennaTypes_(std::move(antennaTypes)), patternPath_(std::move(patternPath)) {}

void BatchModel::SelectAntennaType(int position) {
  // -1 passes and loads no pattern. The cast keeps the comparison signed: against an unsigned
  // size, -1 would become huge and be refused.
  if (position < -1 || position >= static_cast<int>(antennaTypes_.size())) {
    refusedPosition = position;
    // Counted from 1 in the message: with three types, position 3 is refused as "antenna type 4".
    throw Failure(FailureKind::ValueRefused, "antenna type " + std::to_string(position + 1));
  }
  model.antennaType = position;
  patternNotes = {};
  if (position >= 0) {
    try {
      // Bytes given through UsePatternBytes win over the path; they are not owned, so they must
      // still exist here.
      patternLoaded = patternBytes_ ? LoadPatternFromBytes(*patternBytes_, antennaTypes_[position],
                                                           pattern, &patternNotes)
                                    : LoadPatternForType(patternPath_, antennaTypes_[position],
                                                         pattern, &patternNotes);
    } catch (const std::bad_alloc&) {
      // The reader reports it as the failure of this step.
      throw Failure(FailureKind::OutOfMemory);
    }
  }
}

std::string CutPatternLineText(std::size_t line, const std::string& patternPath,
                               const std::string& type) {
  return "line " + std::to_string(line) + " of the pattern file " + patternPath + " (" + type +
         ") does not end with a complete number followed by a line end";
}

std::string PatternNotLoadedText(const std::string& type, const std::string& patternPath) {
  return "the pattern of " + type + " could not be loaded completely from the pattern file " +
         patternPath;
}

}  // namespace tolvane
