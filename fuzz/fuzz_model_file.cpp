// A model file of any content read through a sink that behaves like the window's: a list of
// four antenna types, and the model's own rules for one per metre and the count.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "calc/model.hpp"
#include "common/failure.hpp"
#include "files/model_file.hpp"

namespace {

class RecordingSink : public tolvane::ModelSink {
 public:
  void SetDistance(const std::string& text) override {
    Check(text);
    model.SetDistance(text);
  }
  void SetHorizontalErp(const std::string& text) override { Check(model.horizontalErp = text); }
  void SetVerticalErp(const std::string& text) override { Check(model.verticalErp = text); }
  void SetAntennaHeight(const std::string& text) override { Check(model.antennaHeight = text); }
  void SelectAntennaType(int position) override {
    if (position < -1 || position >= 4) throw tolvane::Failure(tolvane::FailureKind::ValueRefused);
    model.antennaType = position;
  }
  void SetNumberOfElements(const std::string& text) override {
    Check(model.numberOfElements = text);
  }
  void SetElementSpacing(const std::string& text) override { Check(model.elementSpacing = text); }
  void RunLogarithmic() override { model.yAxisLinear = false; }
  void RunOnePerMeter() override { model.ChooseOnePerMeter(); }
  void SetNumberOfSamplePoints(std::int16_t n) override {
    // The reader falls back to the initial count outside the stored range.
    if (n < tolvane::kFewestStoredSamplePoints || n > tolvane::kMostStoredSamplePoints) {
      std::abort();
    }
    model.numberOfSamplePoints = n;
    (void)model.SamplePointsCaption();
  }

  static void Check(const std::string& text) {
    // The reader writes numbers in the general format: never inf, nan or an empty text.
    if (text.empty() || text.find_first_of("in") != std::string::npos) std::abort();
  }

  tolvane::Model model;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  RecordingSink sink;
  try {
    tolvane::ReadModelBytes(bytes, sink);
  } catch (const tolvane::ModelLoadFailure& failure) {
    (void)tolvane::LoadingErrorText(failure);
  }
  return 0;
}
