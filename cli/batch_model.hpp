#pragma once
// The model as the batch tool holds it: a plain struct that the model reader fills with the
// same rules the main window applies to its fields and menus.

#include <cstdint>
#include <string>
#include <vector>

#include "calc/model_rules.hpp"
#include "calc/pattern_table.hpp"
#include "files/model_file.hpp"

namespace tolvane {

class BatchModel : public ModelSink {
 public:
  // The antenna-type list (the pattern file's section names in file order) and the file the
  // selected type's pattern is loaded from.
  BatchModel(std::vector<std::string> antennaTypes, std::string patternPath);

  void SetDistance(const std::string& text) override;
  void SetHorizontalErp(const std::string& text) override { horizontalErp = text; }
  void SetVerticalErp(const std::string& text) override { verticalErp = text; }
  void SetAntennaHeight(const std::string& text) override { antennaHeight = text; }
  void SelectAntennaType(int position) override;
  void SetNumberOfElements(const std::string& text) override { numberOfElements = text; }
  void SetElementSpacing(const std::string& text) override { elementSpacing = text; }
  void RunLogarithmic() override { yAxisLinear = false; }
  void RunOnePerMeter() override;
  void SetNumberOfSamplePoints(std::int16_t n) override;

  std::string distance;
  std::string horizontalErp;
  std::string verticalErp;
  std::string antennaHeight;
  std::string numberOfElements;
  std::string elementSpacing;
  int antennaType = -1;
  bool yAxisLinear = true;
  bool onePerMeter = false;
  std::int16_t numberOfSamplePoints = kInitialSamplePoints;
  PatternTable pattern;
  bool patternLoaded = false;

  const std::vector<std::string>& antennaTypes() const { return antennaTypes_; }

 private:
  // One interval per metre of the distance.
  void FollowDistance();

  std::vector<std::string> antennaTypes_;
  std::string patternPath_;
};

}  // namespace tolvane
