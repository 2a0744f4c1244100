#include "cli/batch_model.hpp"

#include "common/failure.hpp"
#include "common/lenient_number.hpp"
#include "files/pattern_file.hpp"

namespace tolvane {

BatchModel::BatchModel(std::vector<std::string> antennaTypes, std::string patternPath)
    : antennaTypes_(std::move(antennaTypes)), patternPath_(std::move(patternPath)) {}

void BatchModel::FollowDistance() {
  // A distance that does not fit the 16-bit count leaves the count as it was.
  if (const auto n = RoundToSamplePoints(ParseLenientNumber(distance))) numberOfSamplePoints = *n;
}

void BatchModel::SetDistance(const std::string& text) {
  distance = text;
  if (onePerMeter) FollowDistance();
}

void BatchModel::SelectAntennaType(int position) {
  if (position < -1 || position >= static_cast<int>(antennaTypes_.size())) {
    throw Failure(FailureKind::ValueRefused, "antenna type " + std::to_string(position + 1));
  }
  antennaType = position;
  if (position >= 0) {
    patternLoaded = LoadPatternForType(patternPath_, antennaTypes_[position], pattern);
  }
}

void BatchModel::RunOnePerMeter() {
  onePerMeter = true;
  FollowDistance();
}

void BatchModel::SetNumberOfSamplePoints(std::int16_t n) {
  // As in the window: the stored count wins over the one that followed the distance, so a
  // model gives the same curve here and there.
  numberOfSamplePoints = n;
}

}  // namespace tolvane
