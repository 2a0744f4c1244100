/*
 * Keeps a model in step with the widgets that edit it. Typing and choosing a type reach model_
 * through Qt's change signals, and the form then emits Edited or TypeChosen for its listeners.
 * Setters for fields and types work through the widgets, so they take the same path as the user.
 * The tick marks and the sample-point caption run the other way and are rewritten from model_
 * after a change.
 */
#include "ui/model_form.hpp"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <limits>

#include "common/lenient_number.hpp"
#include "platform/prompts.hpp"
#include "platform/qt_text.hpp"

namespace tolvane {

ModelForm::ModelForm(Widgets widgets, QWidget& window, Prompts& prompts)
    : w_(widgets), window_(window), prompts_(prompts) {
  for (ModelField f : kModelFields) {
    connect(Field(f), &QLineEdit::textChanged, this,
            [this, f](const QString& text) { FieldEdited(f, text); });
  }
  connect(w_.types, &QComboBox::currentIndexChanged, this, [this](int position) {
    model_.antennaType = position;
    emit TypeChosen();
  });
  connect(w_.types, &QComboBox::currentIndexChanged, this,
          [this] { w_.types->setToolTip(w_.types->currentText()); });
  ApplyTicks();
}

ModelValues ModelForm::CurrentModel() const {
  ModelValues m;
  // Assigns only the Model part of the result. The name is not in model_ and is read from the
  // list, or left empty when no type is selected.
  static_cast<Model&>(m) = model_;
  m.antennaName = m.antennaType >= 0 ? Cp1252(w_.types->currentText()) : std::string();
  return m;
}

QLineEdit* ModelForm::Field(ModelField field) const {
  // The enum's value is the index, so the widgets must be given in the order of ModelField.
  return w_.fields[static_cast<std::size_t>(field)];
}

std::optional<ModelField> ModelForm::FieldOf(const QObject* widget) const {
  for (ModelField f : kModelFields) {
    if (Field(f) == widget) return f;
  }
  return std::nullopt;
}

void ModelForm::SetTypes(const std::vector<std::string>& names) {
  {
    // Filling the list selects nothing.
    const QSignalBlocker block(w_.types);
    for (const std::string& name : names) w_.types->addItem(FromCp1252(name));
    w_.types->setCurrentIndex(-1);
  }
  ShowWholeTypeNames();
  model_.antennaType = w_.types->currentIndex();
}

// Brings the list to the new names in place, so that the selected position survives: shared
// positions are renamed, surplus ones removed from the end, missing ones added. With three types,
// the third selected and two new names, the selection becomes -1 and TypeChosen is sent.
void ModelForm::ReplaceTypes(const std::vector<std::string>& names) {
  QComboBox* list = w_.types;
  const int selected = list->currentIndex();
  const QString selectedName = list->currentText();
  {
    const QSignalBlocker block(list);
    const int count = static_cast<int>(names.size());
    for (int i = 0; i < count && i < list->count(); ++i) {
      const QString name = FromCp1252(names[i]);
      if (list->itemText(i) != name) list->setItemText(i, name);
    }
    while (list->count() > count) list->removeItem(list->count() - 1);
    for (int i = list->count(); i < count; ++i) list->addItem(FromCp1252(names[i]));
    list->setCurrentIndex(selected < count ? selected : -1);
  }
  ShowWholeTypeNames();
  // Only a file changed by someone else meanwhile moves the selection onto another name.
  if (list->currentIndex() != selected || list->currentText() != selectedName) {
    list->setToolTip(list->currentText());
    model_.antennaType = list->currentIndex();
    emit TypeChosen();
  }
}

std::vector<std::string> ModelForm::TypeNames() const {
  std::vector<std::string> types;
  for (int i = 0; i < w_.types->count(); ++i) types.push_back(Cp1252(w_.types->itemText(i)));
  return types;
}

void ModelForm::ShowWholeTypeNames() {
  for (int i = 0; i < w_.types->count(); ++i) {
    w_.types->setItemData(i, w_.types->itemText(i), Qt::ToolTipRole);
  }
}

void ModelForm::Set(ModelField field, const std::string& text) {
  Field(field)->setText(FromCp1252(text));
}

void ModelForm::SelectAntennaType(int position) {
  // -1 is accepted and clears the selection; a position equal to the count is already outside the
  // list.
  if (position < -1 || position >= w_.types->count()) throw Failure(FailureKind::ValueRefused);
  w_.types->setCurrentIndex(position);
}

void ModelForm::SetNumberOfSamplePoints(std::int16_t n) {
  model_.numberOfSamplePoints = n;
  ShowSamplePointsCaption();
}

void ModelForm::FieldEdited(ModelField field, const QString& text) {
  if (field == ModelField::Distance) {
    // The distance has its own setter because the number of sample points may depend on it. The
    // model is updated before Edited goes out, so listeners read the new value.
    model_.SetDistance(Cp1252(text));
  } else {
    model_.Text(field) = Cp1252(text);
  }
  emit Edited();
  // With one per metre the count followed the distance; the caption is rewritten even when a
  // distance beyond the count's range kept the count.
  if (field == ModelField::Distance && model_.onePerMeter) ShowSamplePointsCaption();
}

void ModelForm::LeaveField(ModelField field) {
  // AfterLeaving returns a changed copy and model_ is not assigned here. Setting a field's text
  // raises textChanged, and FieldEdited carries it into the model.
  const Model left = model_.AfterLeaving(field);
  auto show = [&](ModelField f) {
    const QString q = FromCp1252(left.Text(f));
    // Text that is already right is left alone, since setText would move the cursor and clear the
    // undo history.
    if (Field(f)->text() != q) Field(f)->setText(q);
  };
  show(field);
  // Leaving Number of Elements may also force the spacing.
  if (field == ModelField::Elements) show(ModelField::Spacing);
}

void ModelForm::ShowSamplePointsCaption() {
  w_.samplePoints->setTitle(QString::fromStdString(model_.SamplePointsCaption()));
}

void ModelForm::ApplyTicks() {
  w_.yLinear->setChecked(model_.yAxisLinear);
  w_.yLog->setChecked(!model_.yAxisLinear);
  w_.onePerMeter->setChecked(model_.onePerMeter);
  w_.fixValue->setChecked(!model_.onePerMeter);
}

void ModelForm::SetLinear(bool linear) {
  model_.yAxisLinear = linear;
  ApplyTicks();
}

void ModelForm::CmdOnePerMeter() {
  model_.ChooseOnePerMeter();
  ApplyTicks();
  ShowSamplePointsCaption();
}

// Asks until the answer is usable or empty. The model changes only at FixSamplePoints, so leaving
// earlier keeps both the count and the choice of one per metre.
void ModelForm::CmdFixValue() {
  static const QString kPrompt = QStringLiteral(
      "Enter the Number of sample points that you want Tolvane for Windows to calculate.  Rember "
      "the higher the value the better the graph looks the lower the value the faster the "
      "graphing routine runs.");
  QString proposed = QStringLiteral("500");
  for (;;) {
    const QString answer = prompts_.InputBox(
        &window_, QStringLiteral("X-axis Setup [Number of Points]"), kPrompt, proposed);
    // An empty answer ends the dialog without a message, whether it was cancelled or confirmed
    // empty.
    if (answer.isEmpty()) break;
    const double v = ParseLenientNumber(Cp1252(answer));
    // Tested before rounding, so 0.6 is refused and not rounded up to 1.
    if (v < 1) {
      prompts_.Message(&window_, QStringLiteral("Number Out of Range."),
                       QStringLiteral("Please enter a positive value."), MessageIcon::None);
      continue;
    }
    // The count is a 16-bit number: a larger answer is refused, and the largest count is
    // offered in its place.
    const std::optional<std::int16_t> n = RoundToSamplePoints(v);
    // An answer of 40000 does not fit in 16 bits, so no count comes back and the next prompt
    // proposes 32767.
    if (!n) {
      constexpr int kMost = std::numeric_limits<std::int16_t>::max();
      prompts_.Message(&window_, QStringLiteral("Number Out of Range."),
                       QStringLiteral("The largest number of sample points is %1.").arg(kMost),
                       MessageIcon::None);
      proposed = QString::number(kMost);
      continue;
    }
    model_.FixSamplePoints(*n);
    ShowSamplePointsCaption();
    break;
  }
  // Qt toggled the clicked item; the ticks follow the model, also after a cancel.
  ApplyTicks();
}

}  // namespace tolvane
