#pragma once
// What a model is: the six field texts as they stand, the antenna type's list position, the
// Y-axis flag, the one-per-metre flag and the number of sample points, with the rules that tie
// them together. The window, the batch tool and the model-file fuzz target all hold one.

#include <cstdint>
#include <string>

#include "calc/model_rules.hpp"
#include "calc/sweep.hpp"

namespace tolvane {

// The six number fields, in the window's tab order.
enum class ModelField { Distance, HorizontalErp, VerticalErp, AntennaHeight, Elements, Spacing };
inline constexpr ModelField kModelFields[] = {ModelField::Distance,    ModelField::HorizontalErp,
                                              ModelField::VerticalErp, ModelField::AntennaHeight,
                                              ModelField::Elements,    ModelField::Spacing};

// The counts a model file may store; anything else there means the initial count.
inline constexpr std::int16_t kFewestStoredSamplePoints = 5;
inline constexpr std::int16_t kMostStoredSamplePoints = 10000;

struct Model {
  // Texts in Windows-1252, exactly as typed or read.
  std::string distance;
  std::string horizontalErp;
  std::string verticalErp;
  std::string antennaHeight;
  std::string numberOfElements;
  std::string elementSpacing;
  int antennaType = -1;  // 0-based list position, -1 when nothing is selected
  bool yAxisLinear = true;
  bool onePerMeter = false;
  std::int16_t numberOfSamplePoints = kInitialSamplePoints;

  std::string& Text(ModelField field);
  const std::string& Text(ModelField field) const;

  // A new distance text; with one per metre the count follows it.
  void SetDistance(std::string text);
  // One interval per metre of the distance from now on.
  void ChooseOnePerMeter();
  // A fixed count chosen by the user: the count no longer follows the distance.
  void FixSamplePoints(std::int16_t n);
  // With one per metre, the count becomes the distance rounded half to even; a distance
  // outside the count's 16-bit range keeps the count as it was.
  void FollowDistance();

  // The model after leaving a field: that field's normaliser and, for the two array fields,
  // the single-element rule. Only the texts it changes differ from this model's.
  Model AfterLeaving(ModelField field) const;

  // "&Number of Sample Points [N]".
  std::string SamplePointsCaption() const;
  // The antenna height must be greater than 2 m.
  bool HeightAcceptable() const;
  // The numbers of a sweep of this model. Throws Failure(Overflow) for an ERP too large to
  // scale.
  SweepInputs ReadSweepInputs() const;
};

// The count a model file's value stands for: kFewestStoredSamplePoints..kMostStoredSamplePoints
// as stored, anything else the initial count.
std::int16_t StoredSamplePoints(std::int16_t stored);

}  // namespace tolvane
