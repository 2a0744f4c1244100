// File > Import Antenna Pattern, also of a dropped pattern file, and the type list that follows
// the grown pattern file.
#include <QLineEdit>
#include <new>
#include <string>
#include <vector>

#include "common/messages.hpp"
#include "files/pattern_file.hpp"
#include "platform/prompts.hpp"
#include "platform/qt_text.hpp"
#include "ui/import_pattern_dialog.hpp"
#include "ui/main_window.hpp"
#include "ui/model_form.hpp"

namespace tolvane {

void MainWindow::CmdImportAntennaPattern() {
  ImportPatternDialog dialog(this, prompts_, PatternFilePath());
  prompts_.RunDialog(dialog);
  // The file is only written by the dialog's OK, which then closes it.
  if (dialog.appended()) ReloadAntennaTypes();
}

void MainWindow::ImportPatternFrom(const QString& path) {
  ImportPatternDialog dialog(this, prompts_, PatternFilePath());
  // Filled in as if typed and left: the dialog reads it at once and says what it finds.
  if (auto* both = dialog.findChild<QLineEdit*>(QStringLiteral("TxtBoth"))) {
    both->setText(path);
    both->setModified(true);
    emit both->editingFinished();
  }
  prompts_.RunDialog(dialog);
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
  form_->ReplaceTypes(names);
}

}  // namespace tolvane
