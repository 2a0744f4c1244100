#pragma once
// What the three secondary windows share: the twips conversion, the designed font and colour,
// the hourglass guard, and closing when the user moves on to another window of the program.

#include <QColor>
#include <QFont>
#include <QString>

class QWidget;
class QWindow;

namespace tolvane {

inline const QString kMessageTitle = QStringLiteral("Tolvane for Windows");
inline const QColor kLightGrey(0xC0, 0xC0, 0xC0);

// px = twips x logicalDpi / 1440, rounded to the nearest pixel.
int TwipsToPixelsX(const QWidget* widget, int twips);
int TwipsToPixelsY(const QWidget* widget, int twips);
int PixelsToTwipsX(const QWidget* widget, int pixels);
int PixelsToTwipsY(const QWidget* widget, int pixels);

// Arial (Liberation Sans where Arial itself is missing), bold.
QFont DesignFont(double pointSize);

// Light grey background for the widget and everything in it.
void PaintLightGrey(QWidget* widget);

// The hourglass for as long as the guard lives, restored on every path.
class WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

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
