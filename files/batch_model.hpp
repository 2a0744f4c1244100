#pragma once
// A model read from a file without a window: the model reader fills it with the same rules the
// main window applies to its fields and menus, and it loads the pattern of the type it selects.
// The batch tool and the site loader read their models through it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "calc/model.hpp"
#include "calc/pattern_table.hpp"
#include "files/model_file.hpp"
#include "files/pattern_file.hpp"

namespace tolvane {

class BatchModel : public ModelSink {
 public:
  // The antenna-type list (the pattern file's section names in file order) and the file the
  // selected type's pattern is loaded from.
  BatchModel(std::vector<std::string> antennaTypes, std::string patternPath);

  void SetDistance(const std::string& text) override { model.SetDistance(text); }
  void SetHorizontalErp(const std::string& text) override { model.horizontalErp = text; }
  void SetVerticalErp(const std::string& text) override { model.verticalErp = text; }
  void SetAntennaHeight(const std::string& text) override { model.antennaHeight = text; }
  void SelectAntennaType(int position) override;
  void SetNumberOfElements(const std::string& text) override { model.numberOfElements = text; }
  void SetElementSpacing(const std::string& text) override { model.elementSpacing = text; }
  void RunLogarithmic() override { model.yAxisLinear = false; }
  void RunOnePerMeter() override { model.ChooseOnePerMeter(); }
  // As in the window: the stored count wins over the one that followed the distance, so a
  // model gives the same curve here and there.
  void SetNumberOfSamplePoints(std::int16_t n) override { model.numberOfSamplePoints = n; }
  void ValueText(ModelField field, std::string_view text) override {
    valueTexts[static_cast<int>(field)] = std::string(text);
  }

  Model model;
  PatternTable pattern;
  bool patternLoaded = false;
  PatternReadNotes patternNotes;
  // The type position the model asked for when it is not in the list.
  std::optional<int> refusedPosition;
  // The texts the six number fields were read from, in ModelField's order; nothing for one
  // the file did not reach.
  std::optional<std::string> valueTexts[6];

  const std::vector<std::string>& antennaTypes() const { return antennaTypes_; }
  // The pattern file's bytes, read already (from standard input), in place of the file.
  void UsePatternBytes(const std::string* bytes) { patternBytes_ = bytes; }

 private:
  std::vector<std::string> antennaTypes_;
  std::string patternPath_;
  const std::string* patternBytes_ = nullptr;
};

// What is said of a type's pattern: `type` names the type as the message does, patternPath the
// file. "line N of the pattern file P (TYPE) does not end with a complete number followed by a
// line end", and "the pattern of TYPE could not be loaded completely from the pattern file P".
std::string CutPatternLineText(std::size_t line, const std::string& patternPath,
                               const std::string& type);
std::string PatternNotLoadedText(const std::string& type, const std::string& patternPath);

}  // namespace tolvane
