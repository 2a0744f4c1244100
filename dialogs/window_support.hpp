#pragma once
// What the three secondary windows share besides the program's look: closing when the user
// moves on to another window of the program, and their placement.

#include <QString>

#include "platform/look.hpp"

class QWidget;
class QWindow;

namespace tolvane {

// Light grey background for the widget and everything in it.
void PaintLightGrey(QWidget* widget);

// True when `focus` taking the focus should close the window `own`: it is another window of
// this program, not nothing (another application got the focus) and not one of the window's
// own dialogs, message boxes or menus (their transient parent chain leads back to it).
bool ClosesOnFocusTo(const QWindow* own, const QWindow* focus);

// Closes the top-level `window` (which is deleted on close) as soon as another window of the
// program becomes active. Only after the window itself has had the focus once, so that a
// focus change still pending from the menu that opened it does not close it at once.
void CloseWhenOtherProgramWindowActivates(QWidget* window);

// Left = (screen width - width) / 2, Top = (screen height - height) / 4, on the screen of
// `reference` (or the primary screen).
void PlaceCentredHigh(QWidget* window, const QWidget* reference);

}  // namespace tolvane
