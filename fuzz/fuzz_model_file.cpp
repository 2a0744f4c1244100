// A model file of any content read through a sink that behaves like the window's: a list of
// four antenna types, the one-per-metre rule and the caption.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "calc/model_rules.hpp"
#include "common/failure.hpp"
#include "common/lenient_number.hpp"
#include "files/model_file.hpp"

namespace {

class RecordingSink : public tolvane::ModelSink {
 public:
  void SetDistance(const std::string& text) override {
    distance = text;
    if (onePerMeter) {
      if (auto n = tolvane::RoundToSamplePoints(tolvane::ParseLenientNumber(text))) N = *n;
    }
  }
  void SetHorizontalErp(const std::string& text) override { Check(text); }
  void SetVerticalErp(const std::string& text) override { Check(text); }
  void SetAntennaHeight(const std::string& text) override { Check(text); }
  void SelectAntennaType(int position) override {
    if (position < -1 || position >= 4) throw tolvane::Failure(tolvane::FailureKind::ValueRefused);
    type = position;
  }
  void SetNumberOfElements(const std::string& text) override { Check(text); }
  void SetElementSpacing(const std::string& text) override { Check(text); }
  void RunLogarithmic() override { linear = false; }
  void RunOnePerMeter() override {
    onePerMeter = true;
    if (auto n = tolvane::RoundToSamplePoints(tolvane::ParseLenientNumber(distance))) N = *n;
  }
  void SetNumberOfSamplePoints(std::int16_t n) override {
    if (n < 5 || n > 10000) std::abort();  // the reader falls back to 500 outside that range
    N = n;
  }

  static void Check(const std::string& text) {
    // The reader writes numbers in the general format: never inf, nan or an empty text.
    if (text.empty() || text.find_first_of("in") != std::string::npos) std::abort();
  }

  std::string distance;
  int type = -1;
  bool linear = true;
  bool onePerMeter = false;
  std::int16_t N = 500;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  RecordingSink sink;
  auto error = tolvane::ReadModelBytes(bytes, sink);
  if (error) (void)tolvane::LoadingErrorText(*error);
  return 0;
}
