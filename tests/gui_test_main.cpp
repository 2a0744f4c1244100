// Shared main of the GUI tests: a QApplication on the offscreen platform, C locale.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>
#include <clocale>

#include "tests/support/skips_fail_in_ci.hpp"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::setlocale(LC_ALL, "C");
  QLocale::setDefault(QLocale::c());
  // The user's own configuration is never read or written by a test.
  QTemporaryDir config;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
  // Nor the desktop's list of recently used files.
  qputenv("XDG_DATA_HOME", config.path().toLocal8Bit());
  ::testing::InitGoogleTest(&argc, argv);
  tolvane::test_support::FailSkipsUnderCi();
  return RUN_ALL_TESTS();
}
