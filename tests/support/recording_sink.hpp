#pragma once
// A model sink that records every call as "Step value", so a whole read compares as one list.

#include <cstdint>
#include <string>
#include <vector>

#include "common/failure.hpp"
#include "files/model_file.hpp"

namespace tolvane::test_support {

using Calls = std::vector<std::string>;

// A list position outside a list of listSize entries throws, as the window's list does.
class RecordingSink : public ModelSink {
 public:
  explicit RecordingSink(int listSize = 3) : listSize_(listSize) {}
  void SetDistance(const std::string& t) override { calls.push_back("Dist " + t); }
  void SetHorizontalErp(const std::string& t) override { calls.push_back("HERP " + t); }
  void SetVerticalErp(const std::string& t) override { calls.push_back("VERP " + t); }
  void SetAntennaHeight(const std::string& t) override { calls.push_back("AntHT " + t); }
  void SelectAntennaType(int position) override {
    if (position < -1 || position >= listSize_) throw Failure(FailureKind::ValueRefused);
    calls.push_back("Type " + std::to_string(position));
  }
  void SetNumberOfElements(const std::string& t) override { calls.push_back("Ele " + t); }
  void SetElementSpacing(const std::string& t) override { calls.push_back("Spc " + t); }
  void RunLogarithmic() override { calls.push_back("Log"); }
  void RunOnePerMeter() override { calls.push_back("OnePerMeter"); }
  void SetNumberOfSamplePoints(std::int16_t n) override {
    calls.push_back("N " + std::to_string(n));
  }
  Calls calls;

 private:
  int listSize_;
};

}  // namespace tolvane::test_support
