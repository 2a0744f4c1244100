#include "dialogs/secondary_windows.hpp"

namespace tolvane {

QWidget* OpenPrintDialog(PrintTarget&, Prompts&) { return nullptr; }
QWidget* OpenDataList(const QString&, Prompts&, QWidget*) { return nullptr; }
QWidget* OpenCreditsPanel(QWidget*) { return nullptr; }
bool IsSecondaryWindowName(const QString& objectName) {
  return objectName == "Form2" || objectName == "Form3" || objectName == "CreditsPanel";
}

}  // namespace tolvane
