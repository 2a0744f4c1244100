#include "dialogs/secondary_windows.hpp"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include "dialogs/credits_panel.hpp"
#include "dialogs/data_list.hpp"
#include "dialogs/print_dialog.hpp"
#include "dialogs/print_target.hpp"
#include "dialogs/window_support.hpp"

// The emblem lives in a static library, so its resource is registered by hand.
static void InitDialogResources() { Q_INIT_RESOURCE(dialogs); }

namespace tolvane {

namespace {

// The frame's size is known only once the window manager has framed the window, some time
// after the showing: the placement is done again whenever the frame appears or changes.
void ShowPlacedAndActivate(QWidget* window, const QWidget* reference) {
  PlaceCentredHigh(window, reference);
  QPointer<const QWidget> owner(reference);
  KeepOuterSize(window, QSize(), [window, owner] { PlaceCentredHigh(window, owner); });
  window->show();
  window->raise();
  window->activateWindow();
}

void ShowAndActivate(QWidget* window) {
  window->show();
  window->raise();
  window->activateWindow();
}

}  // namespace

QWidget* OpenPrintDialog(PrintTarget& target, Prompts& prompts) {
  auto* dialog = new PrintDialog(target, prompts);
  dialog->adjustSize();
  ShowPlacedAndActivate(dialog, target.PrintWindow());
  return dialog;
}

QWidget* OpenDataList(const std::string& curveFilePath, Prompts& prompts, QWidget* mainWindow,
                      std::optional<DataListUnit> unit) {
  auto* list = new DataList(curveFilePath, prompts, mainWindow, unit);
  ShowAndActivate(list);
  return list;
}

QWidget* OpenCreditsPanel(QWidget* mainWindow) {
  InitDialogResources();
  auto* panel = new CreditsPanel(mainWindow);
  ShowPlacedAndActivate(panel, mainWindow);
  panel->setFocus();
  return panel;
}

bool IsSecondaryWindowName(const QString& objectName) {
  return objectName == QLatin1String("Form2") || objectName == QLatin1String("Form3") ||
         objectName == QLatin1String("CreditsPanel");
}

QString ProgramWindowName(QWindow* focusWindow) {
  if (!focusWindow) return {};
  QWidget* widget = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->windowHandle() == focusWindow) {
      widget = w;
      break;
    }
  }
  if (!widget) return focusWindow->objectName();
  // A submenu belongs to its menu, the menu to the menu bar's window.
  while (widget->windowType() == Qt::Popup && widget->parentWidget())
    widget = widget->parentWidget()->window();
  return widget->objectName();
}

}  // namespace tolvane
