#pragma once
// Windows shown without a screen, unless a platform is chosen in QT_QPA_PLATFORM.

#include <QApplication>

namespace tolvane::bench {

// Before the QApplication is made.
inline void UseOffscreenPlatform() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Lets what was shown or triggered be laid out and painted.
inline void Settle(int rounds = 10) {
  for (int i = 0; i < rounds; ++i) QApplication::processEvents();
}

}  // namespace tolvane::bench
