// Form1's model and the widgets that show it: every field edit and list choice is copied into
// the model, and the model reader sets the widgets so that each change has the effects of a
// user's edit.
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <memory>
#include <new>

#include "common/messages.hpp"
#include "files/pattern_file.hpp"
#include "platform/prompts.hpp"
#include "platform/qt_text.hpp"
#include "ui/main_window.hpp"

namespace tolvane {

// The model reader applies each value by setting the widgets, so that every change has the
// effects of a user's edit.
class MainWindow::WindowModelSink : public ModelSink {
 public:
  explicit WindowModelSink(MainWindow& w) : w_(w) {}
  void SetDistance(const std::string& text) override { Set(ModelField::Distance, text); }
  void SetHorizontalErp(const std::string& text) override { Set(ModelField::HorizontalErp, text); }
  void SetVerticalErp(const std::string& text) override { Set(ModelField::VerticalErp, text); }
  void SetAntennaHeight(const std::string& text) override { Set(ModelField::AntennaHeight, text); }
  void SelectAntennaType(int position) override {
    if (position < -1 || position >= w_.Combo1->count()) throw Failure(FailureKind::ValueRefused);
    w_.Combo1->setCurrentIndex(position);
  }
  void SetNumberOfElements(const std::string& text) override { Set(ModelField::Elements, text); }
  void SetElementSpacing(const std::string& text) override { Set(ModelField::Spacing, text); }
  void RunLogarithmic() override { w_.CmdLogarithmic(); }
  void RunOnePerMeter() override { w_.CmdOnePerMeter(); }
  void SetNumberOfSamplePoints(std::int16_t n) override { w_.SetNumberOfSamplePoints(n); }

 private:
  void Set(ModelField field, const std::string& text) {
    w_.Field(field)->setText(FromCp1252(text));
  }
  MainWindow& w_;
};

std::unique_ptr<ModelSink> MainWindow::NewModelSink() {
  return std::make_unique<WindowModelSink>(*this);
}

ModelValues MainWindow::CurrentModel() const {
  ModelValues m;
  static_cast<Model&>(m) = model_;
  m.antennaName = m.antennaType >= 0 ? Cp1252(Combo1->currentText()) : std::string();
  return m;
}

bool MainWindow::LoadModelFile(const std::string& path) {
  std::optional<LoadError> error;
  try {
    error = ReadModelFile(path, *sink_);
  } catch (const std::bad_alloc&) {
    error = LoadError{" PreOpen " + path, Failure(FailureKind::OutOfMemory)};
  }
  if (error) {
    prompts_.Message(this, QString::fromUtf8(kProgramTitle),
                     FromPathBytes(LoadingErrorText(*error)), MessageIcon::None);
  }
  return !error;
}

bool MainWindow::SaveModelFile(const std::string& path) {
  try {
    WriteModelFile(path, CurrentModel());
    return true;
  } catch (const Failure& failure) {
    prompts_.Message(this, QString::fromUtf8(kProgramTitle),
                     FromPathBytes(DiskErrorText(path, failure)), MessageIcon::None);
    return false;
  }
}

// ---- Inputs ----

QLineEdit* MainWindow::Field(ModelField field) const {
  // In the order of kModelFields.
  QLineEdit* const fields[] = {Text1, Text3, Text4, Text5, Text6, Text7};
  return fields[static_cast<int>(field)];
}

std::optional<ModelField> MainWindow::FieldOf(const QObject* widget) const {
  for (ModelField f : kModelFields) {
    if (Field(f) == widget) return f;
  }
  return std::nullopt;
}

void MainWindow::MarkGraphStale() {
  CmdDraw->setEnabled(true);
  mDisplayData->setEnabled(false);
  mDisplayMaximum->setEnabled(false);
}

void MainWindow::FieldEdited(ModelField field, const QString& text) {
  if (field == ModelField::Distance) {
    model_.SetDistance(Cp1252(text));
  } else {
    model_.Text(field) = Cp1252(text);
  }
  MarkGraphStale();
  // With one per metre the count followed the distance; the caption is rewritten even when a
  // distance beyond the count's range kept the count.
  if (field == ModelField::Distance && model_.onePerMeter) ShowSamplePointsCaption();
}

void MainWindow::AntennaTypeChosen(int position) {
  model_.antennaType = position;
  LoadPatternForType();
}

void MainWindow::SetNumberOfSamplePoints(std::int16_t n) {
  model_.numberOfSamplePoints = n;
  ShowSamplePointsCaption();
}

void MainWindow::ShowSamplePointsCaption() {
  mNumberOfSamplePoints->setTitle(QString::fromStdString(model_.SamplePointsCaption()));
}

void MainWindow::LoadPatternForType() {
  MarkGraphStale();
  const std::string name = model_.antennaType >= 0 ? Cp1252(Combo1->currentText()) : "";
  try {
    tolvane::LoadPatternForType(PatternFilePath(), name, patterns_);
  } catch (const std::bad_alloc&) {
    // A change of the list runs from the event loop: report it there, as a sweep would.
    ShowMessage(QString::fromUtf8(kGeneralErrorTitle),
                QString::fromUtf8(GeneralErrorText(Failure(FailureKind::OutOfMemory))), true);
  }
}

void MainWindow::LeaveField(ModelField field) {
  const Model left = model_.AfterLeaving(field);
  auto show = [&](ModelField f) {
    const QString q = FromCp1252(left.Text(f));
    if (Field(f)->text() != q) Field(f)->setText(q);
  };
  show(field);
  // Leaving Number of Elements may also force the spacing.
  if (field == ModelField::Elements) show(ModelField::Spacing);
}

void MainWindow::EnterPressed(QLineEdit* field) {
  QWidget* next = nullptr;
  if (field == Text1) next = Text3;
  if (field == Text3) next = Text4;
  if (field == Text4) next = Text5;
  if (field == Text5) next = Text6;
  if (field == Text6) next = Text7;
  if (field == Text7) next = CmdDraw;
  // The button cannot take the focus while the graph is current: the focus stays.
  if (next && next->isEnabled() && next->isVisible()) next->setFocus(Qt::TabFocusReason);
}

}  // namespace tolvane
