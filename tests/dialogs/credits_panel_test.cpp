/*
 * Opens the credits panel over a shown main window and checks its look and which keys and mouse
 * presses close it. The fixture opens a panel before each test and holds it by a QPointer, which
 * turns null once the panel is deleted. The closing test reads its result from that pointer, after
 * Settle has run the pending events and deferred deletions.
 */
#include "dialogs/credits_panel.hpp"

#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>
#include <functional>

#include "dialogs/secondary_windows.hpp"
#include "dialogs_test_support.hpp"

namespace tolvane {
namespace {

using testing::Activate;
using testing::Settle;

class CreditsPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Activate(&main);
    panel = qobject_cast<CreditsPanel*>(OpenCreditsPanel(&main));
    ASSERT_TRUE(panel);
    Settle();
  }
  // A test may end with the panel already gone; the pointer is then null and the delete does
  // nothing.
  void TearDown() override { delete panel.data(); }

  QWidget main;
  QPointer<CreditsPanel> panel;
};

TEST_F(CreditsPanelTest, BorderlessWithTheEmblemFillingItsArea) {
  EXPECT_TRUE(panel->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(panel->isWindow());
  // At 15 twips a pixel 7215 makes 481, and 2975 makes 198.3, which ends as 198.
  EXPECT_EQ(panel->size(), QSize(481, 198));  // 7215 x (2895 + 80) twips at 96 dpi
  EXPECT_EQ(panel->Panel3D1->text(), "Orvexa");
  EXPECT_EQ(panel->Panel3D2->text(), "Office of Antenna Field Studies");
  EXPECT_EQ(panel->Panel3D5->text(), "Tolvane for Windows Created By the Tolvane developers");
  EXPECT_EQ(panel->Image1->size(), QSize(153, 131));
  EXPECT_TRUE(panel->Image1->hasScaledContents());
  // The label keeps the emblem at its full 303 x 296; scaled contents fit it to 153 x 131 only
  // when it is painted.
  const QPixmap emblem = panel->Image1->pixmap();
  EXPECT_EQ(emblem.size(), QSize(303, 296));
}

TEST_F(CreditsPanelTest, WhatClosesIt) {
  struct Case {
    const char* name;
    std::function<void(CreditsPanel*)> act;
    bool closes;
  };
  const Case cases[] = {
      {"letter key", [](CreditsPanel* p) { QTest::keyClick(p, Qt::Key_A); }, true},
      {"Enter", [](CreditsPanel* p) { QTest::keyClick(p, Qt::Key_Return); }, true},
      {"Shift alone", [](CreditsPanel* p) { QTest::keyClick(p, Qt::Key_Shift); }, false},
      {"arrow key", [](CreditsPanel* p) { QTest::keyClick(p, Qt::Key_Left); }, false},
      {"Alt+letter", [](CreditsPanel* p) { QTest::keyClick(p, Qt::Key_A, Qt::AltModifier); },
       false},
      {"Alt+Shift+letter",
       [](CreditsPanel* p) { QTest::keyClick(p, Qt::Key_A, Qt::AltModifier | Qt::ShiftModifier); },
       false},
      {"Shift+letter", [](CreditsPanel* p) { QTest::keyClick(p, Qt::Key_A, Qt::ShiftModifier); },
       true},
      {"press on the margin",
       [](CreditsPanel* p) { QTest::mousePress(p, Qt::LeftButton, {}, QPoint(2, 100)); }, true},
      {"press below the frame",
       [](CreditsPanel* p) { QTest::mousePress(p, Qt::RightButton, {}, QPoint(240, 196)); }, true},
      {"click on the emblem", [](CreditsPanel* p) { QTest::mouseClick(p->Image1, Qt::LeftButton); },
       true},
      {"click on a text line",
       [](CreditsPanel* p) { QTest::mouseClick(p->Panel3D2, Qt::LeftButton); }, false},
      {"click on the organisation",
       [](CreditsPanel* p) { QTest::mouseClick(p->Panel3D1, Qt::LeftButton); }, false},
      {"click on the frame",
       [](CreditsPanel* p) { QTest::mouseClick(p->Frame, Qt::LeftButton, {}, QPoint(5, 100)); },
       false},
      {"click on the emblem panel's edge",
       [](CreditsPanel* p) { QTest::mouseClick(p->Panel3D6, Qt::LeftButton, {}, QPoint(3, 3)); },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A case that closed the panel leaves the pointer null, so the next one needs a new panel;
    // otherwise the same panel goes on to the next case.
    if (!panel) {
      panel = qobject_cast<CreditsPanel*>(OpenCreditsPanel(&main));
      Settle();
    }
    c.act(panel);
    Settle();
    // Null means deleted, so a panel that was merely hidden would fail the closing cases.
    EXPECT_EQ(panel.isNull(), c.closes);
  }
}

}  // namespace
}  // namespace tolvane
