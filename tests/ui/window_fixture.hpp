#pragma once
// A main window in a temporary working directory holding a small pattern file and a
// settings file, with scripted prompts.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <memory>
#include <string>

#include "tests/support/fake_prompts.hpp"
#include "tests/support/form1_controls.hpp"
#include "ui/main_window.hpp"

namespace tolvane::testing {

// Two types: a unity pattern and one at half field.
inline constexpr const char* kPatternFile =
    "[Unity]\r\n"
    "Horizontal Data = 1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1\r\n"
    "Vertical Data = 1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1\r\n"
    "[Half]\r\n"
    "Horizontal Data = .5,.5,.5,.5,.5,.5,.5,.5,.5,.5,.5,.5,.5,.5,.5,.5,.5,.5,.5\r\n"
    "Vertical Data = .5,.5,.5,.5,.5,.5,.5,.5,.5,.5,.5,.5,.5,.5,.5,.5,.5,.5,.5\r\n";

struct Model {
  std::string distance = "100";
  std::string horizontalErp = "100";
  std::string verticalErp = "100";
  std::string height = "10";
  int type = 1;  // 1-based, as stored
  std::string elements = "1";
  std::string spacing = "1";
  std::string yLinear = "-1";
  std::string xSetup = "0, 100";
};

std::string ModelText(const Model& m);

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string Dir() const { return dir_.path().toStdString() + "/"; }
  std::string PathOf(const std::string& name) const { return Dir() + name; }
  void WriteFile(const std::string& name, const std::string& bytes) const;
  std::string ReadFile(const std::string& name) const;
  bool Exists(const std::string& name) const;
  int LineCount(const std::string& name) const;

  // Writes the settings file and the pattern file (unless told not to).
  void WriteSettings(const Model& m) { WriteFile("tolvane.ini", ModelText(m)); }
  // Creates and loads the window; the settings must be in place.
  MainWindow& Open(bool withPattern = true);
  // Shows it and lets the first activation happen.
  void ShowAndActivate();
  // Loads the model (by default the worked example: H 10, D 100, N 100, one element, unity
  // pattern), shows the window and checks that the first graph was drawn; no prompts left.
  void StartDrawn(const Model& m = Model());
  // Runs posted and window-system events until nothing more happens.
  static void Settle();
  // A top-level window of the given name takes the activation, then the main window gets it
  // back.
  void ReturnFrom(const QString& windowName);

  QTemporaryDir dir_;
  FakePrompts prompts;
  std::unique_ptr<MainWindow> window;
};

// The user's stored choices, in the folder the test main set aside for them.
inline QSettings UserSettings() {
  return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tolvane"),
                   QStringLiteral("Tolvane"));
}

// A window test that starts with no stored choices.
class FreshSettingsWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    UserSettings().clear();
  }
};

// The window's states and the user's ways with its fields.
class MainWindowTest : public WindowTest {
 protected:
  void ExpectCurrent() {
    EXPECT_FALSE(Ui(*window).CmdDraw->isEnabled());
    EXPECT_TRUE(Ui(*window).mDisplayData->isEnabled());
    EXPECT_TRUE(Ui(*window).mDisplayMaximum->isEnabled());
  }
  void ExpectStale() {
    EXPECT_TRUE(Ui(*window).CmdDraw->isEnabled());
    EXPECT_FALSE(Ui(*window).mDisplayData->isEnabled());
    EXPECT_FALSE(Ui(*window).mDisplayMaximum->isEnabled());
  }
  QString Caption() const { return Ui(*window).mNumberOfSamplePoints->title(); }
  // Focus moved on as by the Tab key.
  void Leave(QLineEdit* field) {
    field->setFocus(Qt::OtherFocusReason);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(field, &out);
  }
  void Type(QLineEdit* field, const QString& text) {
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
    QTest::keyClicks(field, text);
  }
};

}  // namespace tolvane::testing
