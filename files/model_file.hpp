#pragma once
// The model file: nine labelled lines, used for the settings file and for saved models.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "calc/model.hpp"
#include "common/failure.hpp"

namespace tolvane {

// The model as the writer needs it: the model and, for the comment of line 5, the name of
// the selected entry.
struct ModelValues : Model {
  std::string antennaName;
};

// The nine lines, each ended by CR LF.
std::string ModelFileText(const ModelValues& model);

// Replaces the file at path with ReplaceFileAtomically (a temporary in the same directory,
// then rename; in place with the old bytes kept where a rename cannot keep the file) while
// holding an advisory exclusive lock on it; a lock held elsewhere is FileInUse. Throws
// Failure; the previous file stays whole on every failure.
void WriteModelFile(const std::string& path, const ModelValues& model);

// path + " Disk Error!" CR LF description CR LF "The file is not being shared Correctly for
// this program."
std::string DiskErrorText(const std::string& path, const Failure& failure);

// The reader applies each value as soon as it is read, in the file's order. A method may
// throw Failure (a list position the list refuses): the reader stops there.
class ModelSink {
 public:
  virtual ~ModelSink() = default;
  virtual void SetDistance(const std::string& text) = 0;
  virtual void SetHorizontalErp(const std::string& text) = 0;
  virtual void SetVerticalErp(const std::string& text) = 0;
  virtual void SetAntennaHeight(const std::string& text) = 0;
  // -1 clears the selection; a position outside the list throws Failure(ValueRefused).
  virtual void SelectAntennaType(int position) = 0;
  virtual void SetNumberOfElements(const std::string& text) = 0;
  virtual void SetElementSpacing(const std::string& text) = 0;
  // The "Logarithmic" command (the reader never switches back to linear).
  virtual void RunLogarithmic() = 0;
  // The "&One per meter" command.
  virtual void RunOnePerMeter() = 0;
  // Sets N and rewrites the caption "&Number of Sample Points [N]".
  virtual void SetNumberOfSamplePoints(std::int16_t n) = 0;
  // The text a number field's value is read from, from the value column on, just before the
  // value is applied: for a caller that tells the user how a text was read.
  virtual void ValueText(ModelField /*field*/, std::string_view /*text*/) {}
};

// A model file the reader stopped in: the failure, with the step it had reached.
class ModelLoadFailure : public Failure {
 public:
  ModelLoadFailure(std::string step, const Failure& failure)
      : Failure(failure), step_(std::move(step)) {}
  const std::string& step() const { return step_; }

 private:
  std::string step_;
};

// Reads the file strictly in order and applies each value through the sink. Throws
// ModelLoadFailure when the whole file could not be applied (values applied before it stay
// applied).
void ReadModelFile(const std::string& path, ModelSink& sink);
void ReadModelBytes(std::string_view bytes, ModelSink& sink);

// "Loading Error:" CR step CR number CR description.
std::string LoadingErrorText(const ModelLoadFailure& failure);

}  // namespace tolvane
