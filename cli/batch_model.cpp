#include "cli/batch_model.hpp"

#include "common/failure.hpp"
#include "common/lenient_number.hpp"
#include "files/pattern_file.hpp"

namespace tolvane {

BatchModel::BatchModel(std::vector<std::string> antennaTypes, std::string patternPath)
    : antennaTypes_(std::move(antennaTypes)), patternPath_(std::move(patternPath)) {}

bool BatchModel::FollowDistance() {
  const auto n = RoundToSamplePoints(ParseLenientNumber(distance));
  if (!n) return false;  // the count keeps its previous value
  numberOfSamplePoints = *n;
  return true;
}

void BatchModel::SetDistance(const std::string& text) {
  distance = text;
  if (onePerMeter) countFromDistance_ = FollowDistance();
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
  countFromDistance_ = FollowDistance();
}

void BatchModel::SetNumberOfSamplePoints(std::int16_t n) {
  // In one-per-metre mode the count follows the distance, also beyond the range a stored
  // count may take (a stored 20000 or 4 would otherwise read back as 500).
  if (onePerMeter && countFromDistance_) return;
  numberOfSamplePoints = n;
}

}  // namespace tolvane
