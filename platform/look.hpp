#pragma once
// What every window of the program shares: the twips conversion for a widget, the program's
// font and colours, and the pointer guards.

#include <QColor>
#include <QFont>

class QWidget;

namespace tolvane {

// The program's organisation and its office, named in the input frame's caption and on the
// credits panel.
inline constexpr char kOrganisationName[] = "Orvexa";
inline constexpr char kOfficeName[] = "Office of Antenna Field Studies";

inline const QColor kLightGrey(0xC0, 0xC0, 0xC0);
inline const QColor kDarkBlue(0x00, 0x00, 0x80);
inline const QColor kDarkGrey(0x80, 0x80, 0x80);  // the text of a disabled control

// The twips conversion with the widget's logical dpi.
int TwipsToPixelsX(const QWidget* widget, int twips);
int TwipsToPixelsY(const QWidget* widget, int twips);
int PixelsToTwipsX(const QWidget* widget, int pixels);
int PixelsToTwipsY(const QWidget* widget, int pixels);

// Arial (Liberation Sans where Arial itself is missing), bold.
QFont ProgramFont(double pointSize);

// Every button of the window (push, radio, check) shows its focus frame when it has the
// focus, however the focus came to it (a click, the program), not only after a Tab.
void ShowFocusFrames(QWidget* window);

// The hourglass for as long as the guard lives, restored on every path.
class WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// The normal pointer over a message shown while the hourglass is up; nothing otherwise.
class ArrowCursor {
 public:
  ArrowCursor();
  ~ArrowCursor();
  ArrowCursor(const ArrowCursor&) = delete;
  ArrowCursor& operator=(const ArrowCursor&) = delete;

 private:
  bool active_;
};

}  // namespace tolvane
