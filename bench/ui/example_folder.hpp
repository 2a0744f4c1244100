#pragma once
// The working folder the picture tools draw in: the shipped pattern file, a configuration of
// this run only, and the example model as its settings file.

#include <QFile>
#include <QSettings>
#include <QString>

namespace tolvane::bench {

// A 4-bay circularly polarised array 20 m up with 80 kW in each polarisation, over 200 m.
inline constexpr const char* kExampleModel =
    "Distance (meters)  = 200\r\n"
    "Horizontal ERP (W) = 80000\r\n"
    "Vertical ERP (W)   = 80000\r\n"
    "Antenna Height (m) = 20\r\n"
    "Antenna Type       = 5     '\r\n"
    "Number of Elements = 4\r\n"
    "Element Spacing    = 1\r\n"
    "Y-axis (Linear)    = -1\r\n"
    "X-axis Setup       = 0, 2000\r\n";

inline bool WriteFileBytes(const QString& path, const char* bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == qint64(qstrlen(bytes));
}

// wd ends in "/". False when a file could not be written.
inline bool PrepareExampleFolder(const QString& wd) {
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, wd + "config");
  QFile::copy(QStringLiteral(TOLVANE_SOURCE_DIR "/data/tolvane.ANT"), wd + "tolvane.ANT");
  return WriteFileBytes(wd + "tolvane.ini", kExampleModel);
}

}  // namespace tolvane::bench
