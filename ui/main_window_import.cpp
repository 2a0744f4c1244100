// File > Import Antenna Pattern and the type list that follows the grown pattern file.
#include <QComboBox>
#include <QSignalBlocker>
#include <new>
#include <string>
#include <vector>

#include "common/messages.hpp"
#include "files/pattern_file.hpp"
#include "platform/prompts.hpp"
#include "platform/qt_text.hpp"
#include "ui/import_pattern_dialog.hpp"
#include "ui/main_window.hpp"

namespace tolvane {

void MainWindow::CmdImportAntennaPattern() {
  ImportPatternDialog dialog(this, prompts_, PatternFilePath());
  prompts_.RunDialog(dialog);
  // The file is only written by the dialog's OK, which then closes it.
  if (dialog.appended()) ReloadAntennaTypes();
}

void MainWindow::ReloadAntennaTypes() {
  std::vector<std::string> names;
  try {
    names = LoadAntennaTypes(PatternFilePath());
  } catch (const Failure& failure) {
    prompts_.Message(
        this, QString::fromUtf8(kProgramTitle),
        QStringLiteral("The antenna types could not be read again from %1: %2")
            .arg(FromPathBytes(PatternFilePath()), QString::fromStdString(failure.description())),
        MessageIcon::None);
    return;
  } catch (const std::bad_alloc&) {
    ShowMessage(QString::fromUtf8(kGeneralErrorTitle),
                QString::fromUtf8(GeneralErrorText(Failure(FailureKind::OutOfMemory))), true);
    return;
  }
  const int selected = Combo1->currentIndex();
  const QString selectedName = Combo1->currentText();
  {
    // Models refer to a type by its place: the list keeps its entries and the selection, and
    // gains the new types at its end.
    const QSignalBlocker block(Combo1);
    const int count = static_cast<int>(names.size());
    for (int i = 0; i < count && i < Combo1->count(); ++i) {
      const QString name = FromCp1252(names[i]);
      if (Combo1->itemText(i) != name) Combo1->setItemText(i, name);
    }
    while (Combo1->count() > count) Combo1->removeItem(Combo1->count() - 1);
    for (int i = Combo1->count(); i < count; ++i) Combo1->addItem(FromCp1252(names[i]));
    Combo1->setCurrentIndex(selected < count ? selected : -1);
  }
  ShowWholeTypeNames();
  // Only a file changed by someone else meanwhile moves the selection onto another name.
  if (Combo1->currentIndex() != selected || Combo1->currentText() != selectedName) {
    Combo1->setToolTip(Combo1->currentText());
    AntennaTypeChosen(Combo1->currentIndex());
  }
}

}  // namespace tolvane
