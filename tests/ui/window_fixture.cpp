/*
 * Runs a main window in a temporary folder and reads back the files it leaves there. StartDrawn
 * chains the usual steps: settings written, window opened, loaded and shown, prompts cleared. The
 * helpers share the folder, the scripted prompts and the window pointer, which Open must fill
 * before anything dereferences it.
 */
#include "tests/ui/window_fixture.hpp"

#include <QFile>
#include <QGuiApplication>
#include <QTest>
#include <fstream>
#include <iterator>
#include <sstream>

#include "pictures/graph.hpp"

namespace tolvane::testing {

std::string ModelText(const Model& m) {
  std::string s;
  s += "Distance (meters)  = " + m.distance + "\r\n";
  s += "Horizontal ERP (W) = " + m.horizontalErp + "\r\n";
  s += "Vertical ERP (W)   = " + m.verticalErp + "\r\n";
  s += "Antenna Height (m) = " + m.height + "\r\n";
  // StudyWindowTest searches this text for the 'x mark to swap in the pattern name, so no earlier
  // line may contain it.
  s += "Antenna Type       = " + std::to_string(m.type) + "     'x\r\n";
  s += "Number of Elements = " + m.elements + "\r\n";
  s += "Element Spacing    = " + m.spacing + "\r\n";
  s += "Y-axis (Linear)    = " + m.yLinear + "\r\n";
  s += "X-axis Setup       = " + m.xSetup + "\r\n";
  return s;
}

void WindowTest::SetUp() {
  ASSERT_TRUE(dir_.isValid());
  QApplication::clipboard();
}

void WindowTest::TearDown() {
  window.reset();
  Settle();
}

void WindowTest::WriteFile(const std::string& name, const std::string& bytes) const {
  std::ofstream out(PathOf(name), std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string WindowTest::ReadFile(const std::string& name) const {
  std::ifstream in(PathOf(name), std::ios::binary);
  // A file that cannot be opened reads as an empty string.
  return {std::istreambuf_iterator<char>(in), {}};
}

bool WindowTest::Exists(const std::string& name) const {
  return QFile::exists(QString::fromStdString(PathOf(name)));
}

int WindowTest::LineCount(const std::string& name) const {
  const std::string bytes = ReadFile(name);
  int n = 0;
  // Writing i + 1 on the left keeps an empty file from wrapping size() - 1; "a\r\nb" counts as 1.
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
    if (bytes[i] == '\r' && bytes[i + 1] == '\n') ++n;
  }
  return n;
}

MainWindow& WindowTest::Open(bool withPattern) {
  if (withPattern) WriteFile("tolvane.ANT", kPatternFile);
  // The new window is built before the old one is destroyed, so reset the pointer first when
  // reopening.
  window = std::make_unique<MainWindow>(ProgramPaths{Dir(), "tolvane", "/usr/lib/"}, prompts);
  return *window;
}

void WindowTest::Settle() {
  for (int i = 0; i < 10; ++i) QApplication::processEvents();
}

void WindowTest::StartDrawn(const Model& m) {
  WriteSettings(m);
  Open();
  // A failed ASSERT leaves only this helper; the calling test carries on.
  ASSERT_TRUE(window->Load());
  ShowAndActivate();
  ASSERT_EQ(Ui(*window).Graph->lastAction(), GraphAction::Draw);
  prompts.Clear();
}

void WindowTest::ShowAndActivate() {
  window->show();
  window->activateWindow();
  // Under a real X server the activation arrives when the server sends it, later on a busy
  // machine; offscreen it is at once.
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    (void)QTest::qWaitForWindowActive(window.get(), 10000);  // the draw below tells
  }
  Settle();
}

void WindowTest::ReturnFrom(const QString& windowName) {
  QWidget other;
  other.setObjectName(windowName);
  other.resize(100, 100);
  other.show();
  other.activateWindow();
  Settle();
  // The other window is still open here and is destroyed on return.
  window->activateWindow();
  Settle();
}

}  // namespace tolvane::testing
