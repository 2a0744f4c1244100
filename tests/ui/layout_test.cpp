/*
 * Checks the main window's layout arithmetic. Each LayoutMainWindow call takes a window size, the
 * frame height and an earlier layout, and returns a new layout. The earlier one matters when a
 * computed size is refused, because its value is then carried over, while places are set even when
 * negative. The last test checks the twip and pixel conversions on their own.
 */
#include "ui/layout.hpp"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

TEST(LayoutMainWindow, StoredWindowSizeGivesTheStoredButtonAndTheFrameLimitsTheGraph) {
  const MainWindowLayout l = LayoutMainWindow(9690, 7290, kFrameHeight, StoredMainWindowLayout());
  EXPECT_DOUBLE_EQ(l.button.width, 1515);
  EXPECT_DOUBLE_EQ(l.button.height, 915);
  EXPECT_NEAR(l.button.left + l.button.width, 9690 * 0.985, 1e-9);
  EXPECT_NEAR(l.button.top + l.button.height, 7290 * 0.95 - 650, 1e-9);
  EXPECT_NEAR(l.frameLeft, 9690 * 0.005, 1e-9);
  EXPECT_NEAR(l.frameTop, 7290 * 0.995 - 1815 - 650, 1e-9);
  EXPECT_NEAR(l.frameTop + kFrameHeight, 7290 * 0.995 - 650, 1e-9);
  EXPECT_NEAR(l.graphLeft, 9690 * 0.005, 1e-9);
  EXPECT_NEAR(l.graphWidth, 9690 * 0.98, 1e-9);
  // The frame's top is 7253.55 - 1815 - 650 = 4788.55 and the button's is 6925.5 - 650 - 915 =
  // 5360.5, so the frame is the nearer limit.
  EXPECT_DOUBLE_EQ(l.graphHeight, l.frameTop);
}

TEST(LayoutMainWindow, StoredSizeLetsTheButtonOverlapTheFrame) {
  const MainWindowLayout l = LayoutMainWindow(8100, 4095, kFrameHeight, StoredMainWindowLayout());
  EXPECT_LT(l.button.left, l.frameLeft + kFrameWidth);
  EXPECT_DOUBLE_EQ(l.graphHeight, l.frameTop);
  // Only a wide window clears the frame.
  const MainWindowLayout wide =
      LayoutMainWindow(20000, 4095, kFrameHeight, StoredMainWindowLayout());
  EXPECT_GT(wide.button.left, wide.frameLeft + kFrameWidth);
}

TEST(LayoutMainWindow, VeryTallWindowTakesTheGraphDownToTheButton) {
  const MainWindowLayout l = LayoutMainWindow(9690, 60000, kFrameHeight, StoredMainWindowLayout());
  EXPECT_LT(l.button.top, l.frameTop);
  // The button's bottom edge, 57000 - 650 = 56350, already lies above the frame's top at 59700 -
  // 2465 = 57235.
  EXPECT_DOUBLE_EQ(l.graphHeight, l.button.top);
}

TEST(LayoutMainWindow, RefusedSizesKeepTheirValuesAndLaterStepsUseWhatWasSet) {
  MainWindowLayout before = StoredMainWindowLayout();
  // A marker value: finding 1234 later shows that the height was kept, not computed.
  before.graphHeight = 1234;
  // A minimised window: the tops go negative, so the graph height is refused.
  const MainWindowLayout small = LayoutMainWindow(300, 200, kFrameHeight, before);
  EXPECT_LT(small.frameTop, 0);
  EXPECT_DOUBLE_EQ(small.graphHeight, 1234);
  EXPECT_NEAR(small.button.width, 300 * 1515 / 9690.0, 1e-9);
  EXPECT_LT(small.button.top, 0);  // a place may be negative

  // A negative outer size refuses every size; the places are still set.
  const MainWindowLayout negative = LayoutMainWindow(-10, -10, kFrameHeight, before);
  EXPECT_DOUBLE_EQ(negative.button.width, before.button.width);
  EXPECT_DOUBLE_EQ(negative.button.height, before.button.height);
  EXPECT_DOUBLE_EQ(negative.graphWidth, before.graphWidth);
  EXPECT_DOUBLE_EQ(negative.graphHeight, 1234);
  EXPECT_NEAR(negative.frameLeft, -0.05, 1e-12);

  // Restoring gives the same layout as before minimising.
  const MainWindowLayout a = LayoutMainWindow(9690, 7290, kFrameHeight, before);
  // This starts from the places set for -10 by -10; none of them may affect a size where nothing
  // is refused.
  const MainWindowLayout b = LayoutMainWindow(9690, 7290, kFrameHeight, negative);
  EXPECT_DOUBLE_EQ(a.graphHeight, b.graphHeight);
  EXPECT_DOUBLE_EQ(a.button.left, b.button.left);
}

TEST(LayoutMainWindow, TwipsAndPixels) {
  // At 96 dots per inch a pixel is 1440 / 96 = 15 twips, so 1515 gives 101; at 144 it is 10 twips.
  EXPECT_EQ(TwipsToPixels(1515, 96), 101);
  EXPECT_EQ(TwipsToPixels(7935, 96), 529);
  EXPECT_EQ(TwipsToPixels(1440, 144), 144);
  EXPECT_DOUBLE_EQ(PixelsToTwips(101, 96), 1515);
}

}  // namespace
}  // namespace tolvane
