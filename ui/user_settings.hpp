#pragma once
// The user's own preferences (standard, units, heights), kept in QSettings apart from the
// model and settings files.

#include <QSettings>

namespace tolvane {

inline QSettings UserSettings() {
  return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tolvane"),
                   QStringLiteral("Tolvane"));
}

}  // namespace tolvane
