/*
 * Works out where the main window's button, frame and graph go for a given outer size, from the
 * arguments and fixed proportions alone.
 */
#include "ui/layout.hpp"

#include <cmath>

namespace tolvane {
namespace {

// A size the window system refuses (negative) leaves the one in force.
void SetSize(double& target, double value) {
  if (value >= 0) target = value;
}

}  // namespace

MainWindowLayout StoredMainWindowLayout() {
  MainWindowLayout l;
  l.button = {6450, 75, kButtonWidth, kButtonHeight};
  l.frameLeft = 0;
  l.frameTop = 2250;
  l.graphLeft = 0;
  l.graphWidth = 6315;
  l.graphHeight = 2130;
  return l;
}

MainWindowLayout LayoutMainWindow(double W, double H, double frameHeight,
                                  const MainWindowLayout& current) {
  MainWindowLayout l = current;
  SetSize(l.button.width, W * kButtonWidth / kLayoutWidth);
  SetSize(l.button.height, H * kButtonHeight / kLayoutHeight);
  l.button.left = W * (1 - kButtonWidth / kLayoutWidth - 0.015);
  l.button.top = H * (1 - kButtonHeight / kLayoutHeight - 0.05) - kNonClientHeight;
  l.frameLeft = W * 0.005;
  l.frameTop = H * 0.995 - frameHeight - kNonClientHeight;
  l.graphLeft = W * 0.005;
  SetSize(l.graphWidth, W * 0.98);
  // The graph reaches down to whichever starts higher, button or frame. At H = 7290 with a frame
  // of 1815, the button's top is 5360.5 and the frame's 4788.55, so the height becomes 4788.55.
  SetSize(l.graphHeight, l.button.top <= l.frameTop ? l.button.top : l.frameTop);
  return l;
}

}  // namespace tolvane
