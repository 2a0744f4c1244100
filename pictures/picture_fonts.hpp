#pragma once
// What every picture (the graph, the maps, their files and the report) sets its text in, and
// the resolution it is laid out at.

#include <QFont>
#include <QString>

namespace tolvane {

// Pictures are laid out in pixels of 96 per inch, a screen's, so that their fonts come out
// as on screen whatever the device.
inline constexpr int kPictureResolution = 96;

// Arial, or the face metric-compatible with it where Arial is not installed.
inline QFont PictureFace() { return QFont(QStringLiteral("Arial")); }

inline QFont PictureFont(double points, bool bold = false) {
  QFont f = PictureFace();
  f.setPointSizeF(points);
  f.setBold(bold);
  return f;
}

}  // namespace tolvane
