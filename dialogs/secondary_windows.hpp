#pragma once
// Opening the three small windows of the main window's menus. Each is modeless, created
// afresh by every opening, and closes itself (and is deleted) as soon as another window of
// the program becomes active.

#include <QString>
#include <optional>
#include <string>

#include "dialogs/data_list.hpp"

class QWidget;
class QWindow;

namespace tolvane {

class Prompts;
class PrintTarget;

// The print dialog (objectName "Form2"), centred left to right with a quarter of the free
// screen height above it.
QWidget* OpenPrintDialog(PrintTarget& target, Prompts& prompts);

// The data list window (objectName "Form3") at its stored place, listing the curve file.
// The path is the file name's bytes, which need not be UTF-8.
QWidget* OpenDataList(const std::string& curveFilePath, Prompts& prompts, QWidget* mainWindow,
                      std::optional<DataListUnit> unit = std::nullopt);

// The borderless credits panel (objectName "CreditsPanel"), placed like the print dialog.
QWidget* OpenCreditsPanel(QWidget* mainWindow);

// Names of the secondary windows, so that the main window can tell a return from one of
// them (which redraws a stale graph) from a return from a message box or another program.
bool IsSecondaryWindowName(const QString& objectName);

// The objectName of the program's window behind a focus window. A popup or menu counts as the
// window it belongs to (the data list's File menu is the data list); a popup without an owner
// and a window that is no widget's answer their own name.
QString ProgramWindowName(QWindow* focusWindow);

}  // namespace tolvane
