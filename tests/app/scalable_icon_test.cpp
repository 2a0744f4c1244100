// The scalable icon the desktop shows is the program's own icon: drawn from the SVG at a
// window icon's sizes, it matches what the program paints, pixel for pixel.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <cstdlib>

#include "ui/app_icon.hpp"

namespace tolvane {
namespace {

TEST(ScalableIcon, DrawsThePaintedIcon) {
  QSvgRenderer svg(QStringLiteral(TOLVANE_SOURCE_DIR "/data/icons/scalable/tolvane.svg"));
  ASSERT_TRUE(svg.isValid());
  EXPECT_EQ(svg.viewBoxF(), QRectF(0, 0, 32, 32));
  for (int size : {64, 128, 256}) {
    QImage drawn(size, size, QImage::Format_ARGB32);
    drawn.fill(Qt::transparent);
    {
      QPainter p(&drawn);
      p.setRenderHint(QPainter::Antialiasing);
      svg.render(&p);
    }
    const QImage painted = TolvaneIconPixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
    int different = 0;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const QRgb a = drawn.pixel(x, y), b = painted.pixel(x, y);
        const int worst =
            std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                      std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
        if (worst > 8) ++different;
      }
    }
    // The same drawing through two painters: at most a few pixels of smoothing apart.
    EXPECT_LE(different, size / 8) << size << " px";
  }
}

}  // namespace
}  // namespace tolvane
