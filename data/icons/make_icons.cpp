// Writes the desktop icons data/icons/SIZExSIZE/tolvane.png from the program's own icon, so
// the launcher shows what the window shows. Run it again after the icon changes:
//   cmake --build BUILD --target tolvane_make_icons && BUILD/data/tolvane_make_icons data/icons
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <cstdio>

#include "ui/app_icon.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s ICON-DIRECTORY\n", argv[0]);
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QDir root(QString::fromLocal8Bit(argv[1]));
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    const QString dir = QStringLiteral("%1x%1").arg(size);
    const QString path = root.filePath(dir + QStringLiteral("/tolvane.png"));
    if (!root.mkpath(dir) || !tolvane::TolvaneIconPixmap(size).save(path, "PNG")) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
      return 1;
    }
  }
  return 0;
}
