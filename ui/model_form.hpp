#pragma once
// The model as the window's fields, type list and axis menus show it: every edit and choice is
// copied into the model, and the model reader sets the widgets, so that each value read has the
// effects of a user's edit.

#include <QObject>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "calc/model.hpp"
#include "files/model_file.hpp"

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QWidget;

namespace tolvane {

class Prompts;

class ModelForm : public QObject, public ModelSink {
  Q_OBJECT
 public:
  struct Widgets {
    std::array<QLineEdit*, 6> fields;  // in the order of kModelFields
    QComboBox* types;
    QMenu* samplePoints;
    QAction* yLinear;
    QAction* yLog;
    QAction* fixValue;
    QAction* onePerMeter;
  };
  ModelForm(Widgets widgets, QWidget& window, Prompts& prompts);

  // Every change of a field or of the list is copied here.
  const Model& model() const { return model_; }
  // The model with the chosen type's name, as a model file stores it.
  ModelValues CurrentModel() const;

  QLineEdit* Field(ModelField field) const;
  std::optional<ModelField> FieldOf(const QObject* widget) const;
  // A real focus move out of a field tidies its number.
  void LeaveField(ModelField field);
  // The pattern file's types as the list's entries, none of them chosen.
  void SetTypes(const std::vector<std::string>& names);
  // The types read again after the pattern file grew: models refer to a type by its place, so
  // the list keeps its entries and the selection and gains the new types at its end.
  void ReplaceTypes(const std::vector<std::string>& names);
  // The list's entries, Windows-1252.
  std::vector<std::string> TypeNames() const;

  // The axis commands; the ticks follow the model.
  void SetLinear(bool linear);
  void CmdOnePerMeter();
  void CmdFixValue();

  // ModelSink: the reader's values go into the widgets.
  void SetDistance(const std::string& text) override { Set(ModelField::Distance, text); }
  void SetHorizontalErp(const std::string& text) override { Set(ModelField::HorizontalErp, text); }
  void SetVerticalErp(const std::string& text) override { Set(ModelField::VerticalErp, text); }
  void SetAntennaHeight(const std::string& text) override { Set(ModelField::AntennaHeight, text); }
  void SelectAntennaType(int position) override;
  void SetNumberOfElements(const std::string& text) override { Set(ModelField::Elements, text); }
  void SetElementSpacing(const std::string& text) override { Set(ModelField::Spacing, text); }
  void RunLogarithmic() override { emit LogarithmicRead(); }
  void RunOnePerMeter() override { CmdOnePerMeter(); }
  void SetNumberOfSamplePoints(std::int16_t n) override;

 signals:
  // The model no longer matches the graph.
  void Edited();
  // Another type was chosen: its pattern is to be read.
  void TypeChosen();
  // A model file asked for the logarithmic axis.
  void LogarithmicRead();

 private:
  void Set(ModelField field, const std::string& text);
  void FieldEdited(ModelField field, const QString& text);
  void ApplyTicks();
  void ShowSamplePointsCaption();
  // Each type name is its own tooltip, for the names the list is too narrow for.
  void ShowWholeTypeNames();

  Widgets w_;
  QWidget& window_;
  Prompts& prompts_;
  Model model_;
};

}  // namespace tolvane
