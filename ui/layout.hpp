#pragma once
// The main window's proportional layout, in twips, as a pure function so that it can be
// checked with exact numbers.

#include "platform/twips.hpp"

namespace tolvane {

// The window size the stored layout was made for (the proportions come from it), and the
// fixed frame.
inline constexpr double kLayoutWidth = 9690.0;
inline constexpr double kLayoutHeight = 7290.0;
inline constexpr double kButtonWidth = 1515.0;
inline constexpr double kButtonHeight = 915.0;
inline constexpr double kFrameWidth = 7935.0;
inline constexpr double kFrameHeight = 1815.0;
// What the window's title bar, menu bar and borders take from the outer height.
inline constexpr double kNonClientHeight = 650.0;

struct TwipsRect {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
};

// Places and sizes that LayoutMainWindow sets, in client-area twips.
struct MainWindowLayout {
  TwipsRect button;      // CmdDraw
  double frameLeft = 0;  // Frame1 (its size never changes)
  double frameTop = 0;
  double graphLeft = 0;  // Graph (its top stays 0)
  double graphWidth = 0;
  double graphHeight = 0;
};

// The stored positions, before the first layout.
MainWindowLayout StoredMainWindowLayout();

// Lays the window out for an outer size of W x H twips. `current` holds the values in force;
// a negative size is refused and keeps its current value, and the later steps go on with the
// values actually set.
MainWindowLayout LayoutMainWindow(double outerWidth, double outerHeight, double frameHeight,
                                  const MainWindowLayout& current);

}  // namespace tolvane
