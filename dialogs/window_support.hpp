#pragma once
// What the three secondary windows share besides the program's look: closing when the user
// moves on to another window of the program, and their placement.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include "platform/look.hpp"

class QWindow;

namespace tolvane {

// Light grey background for the widget and everything in it; black text, dark grey where
// disabled.
void PaintLightGrey(QWidget* widget);

// True when `focus` taking the focus should close the window `own`: it is another window of
// this program, not nothing (another application got the focus), not one of the window's
// own dialogs, message boxes or menus (their transient parent chain leads back to it) and
// not a popup without an owner (a completer of a system dialog), which only the window that
// has the focus can have opened.
bool ClosesOnFocusTo(const QWindow* own, const QWindow* focus);

// Held by a secondary window while it runs a nested loop of its own (a prompt, the printer
// setup). Meanwhile the window stays open whatever takes the focus, and a close only hides
// it: it is deleted once the last such loop has returned, never while its own code is still
// running under that loop.
class KeepWindowOpen {
 public:
  explicit KeepWindowOpen(QWidget* window);
  ~KeepWindowOpen();
  KeepWindowOpen(const KeepWindowOpen&) = delete;
  KeepWindowOpen& operator=(const KeepWindowOpen&) = delete;

 private:
  QPointer<QWidget> window_;
};

// Closes the top-level `window` (which is deleted on close) as soon as another window of the
// program becomes active. Only after the window itself has had the focus once, so that a
// focus change still pending from the menu that opened it does not close it at once; never
// while it runs a nested loop (KeepWindowOpen) or a modal dialog of its own is up.
void CloseWhenOtherProgramWindowActivates(QWidget* window);

// Gives the top-level `window` the outer size `outer` (pixels, frame included) once its frame
// margins are known. A window manager frames a window some time after it is shown, so the
// size is set again when the margins first appear or change; a maximised, minimised or
// full-screen window is left alone until it is back to normal. Stops once the user has given
// the window a size of his own. An invalid `outer` keeps the window's own size. `framed` runs
// after each such change (a placement that depends on the outer size).
void KeepOuterSize(QWidget* window, QSize outer, std::function<void()> framed = {});

// Left = (screen width - width) / 2, Top = (screen height - height) / 4, on the screen of
// `reference` (or the primary screen); width and height are the outer ones, frame included.
void PlaceCentredHigh(QWidget* window, const QWidget* reference);

}  // namespace tolvane
