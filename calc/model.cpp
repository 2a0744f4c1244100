/*
 * Keeps the field texts and the sample count of a model in step, leaving number parsing and field
 * rules to the free functions it calls. While onePerMeter is set, changes made through SetDistance
 * reach the count by way of FollowDistance; a text written through Text does not.
 */
#include "calc/model.hpp"

#include <utility>

#include "common/lenient_number.hpp"

namespace tolvane {

namespace {

// The texts in the order of kModelFields.
constexpr std::string Model::*kTexts[] = {&Model::distance,         &Model::horizontalErp,
                                          &Model::verticalErp,      &Model::antennaHeight,
                                          &Model::numberOfElements, &Model::elementSpacing};

}  // namespace

// The enum's value is the index into kTexts, so reordering one without the other would silently
// return another field's text.
std::string& Model::Text(ModelField field) { return this->*kTexts[static_cast<int>(field)]; }

const std::string& Model::Text(ModelField field) const {
  return this->*kTexts[static_cast<int>(field)];
}

void Model::SetDistance(std::string text) {
  distance = std::move(text);
  FollowDistance();
}

void Model::ChooseOnePerMeter() {
  // Set first, since FollowDistance returns at once without it.
  onePerMeter = true;
  FollowDistance();
}

void Model::FixSamplePoints(std::int16_t n) {
  // Otherwise the next SetDistance would overwrite n.
  onePerMeter = false;
  numberOfSamplePoints = n;
}

void Model::FollowDistance() {
  if (!onePerMeter) return;
  // A distance of 12.5 gives 12, while 40000 does not fit and leaves the count alone.
  if (const auto n = RoundToSamplePoints(ParseLenientNumber(distance))) numberOfSamplePoints = *n;
}

Model Model::AfterLeaving(ModelField field) const {
  Model out = *this;
  switch (field) {
    case ModelField::Elements: {
      // Both texts are taken, because an element count of 1 also rewrites the spacing.
      ArrayTexts t = LeaveElementsField(numberOfElements, elementSpacing);
      out.numberOfElements = std::move(t.elements);
      out.elementSpacing = std::move(t.spacing);
      break;
    }
    case ModelField::Spacing:
      out.elementSpacing = LeaveSpacingField(numberOfElements, elementSpacing).spacing;
      break;
    default:
      out.Text(field) = NormaliseNumberText(Text(field));
      break;
  }
  return out;
}

std::string Model::SamplePointsCaption() const {
  // The qualifier is needed: inside the member, the plain name finds the member itself.
  return tolvane::SamplePointsCaption(numberOfSamplePoints);
}

bool Model::HeightAcceptable() const {
  return tolvane::HeightAcceptable(ParseLenientNumber(antennaHeight));
}

SweepInputs Model::ReadSweepInputs() const {
  return tolvane::ReadSweepInputs(distance, horizontalErp, verticalErp, antennaHeight,
                                  numberOfElements, elementSpacing, numberOfSamplePoints);
}

std::int16_t StoredSamplePoints(std::int16_t stored) {
  // Both bounds are valid counts; only values outside them fall back to the initial count.
  if (stored < kFewestStoredSamplePoints || stored > kMostStoredSamplePoints) {
    return kInitialSamplePoints;
  }
  return stored;
}

}  // namespace tolvane
