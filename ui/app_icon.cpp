#include "ui/app_icon.hpp"

#include <QPainter>
#include <QPainterPath>

namespace tolvane {

QPixmap TolvaneIconPixmap(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing, size > 32);
  p.scale(size / 32.0, size / 32.0);

  // The raised tile: light grey face, white upper-left edge, dark grey lower-right edge.
  p.fillRect(QRectF(0, 0, 32, 32), QColor(0xC0, 0xC0, 0xC0));
  p.fillRect(QRectF(0, 0, 32, 1.5), Qt::white);
  p.fillRect(QRectF(0, 0, 1.5, 32), Qt::white);
  p.fillRect(QRectF(0, 30.5, 32, 1.5), QColor(0x80, 0x80, 0x80));
  p.fillRect(QRectF(30.5, 0, 1.5, 32), QColor(0x80, 0x80, 0x80));
  p.fillRect(QRectF(0, 31.25, 32, 0.75), Qt::black);
  p.fillRect(QRectF(31.25, 0, 0.75, 32), Qt::black);

  // The tower: two legs from a narrow top to a wide base, rungs and cross braces.
  QPen pen(Qt::black);
  pen.setWidthF(1.0);
  pen.setCapStyle(Qt::FlatCap);
  p.setPen(pen);
  const double top = 4, bottom = 28;
  const double topHalf = 1.5, baseHalf = 8;
  const double cx = 16;
  auto halfWidthAt = [&](double y) {
    return topHalf + (baseHalf - topHalf) * (y - top) / (bottom - top);
  };
  p.drawLine(QPointF(cx - topHalf, top), QPointF(cx - baseHalf, bottom));
  p.drawLine(QPointF(cx + topHalf, top), QPointF(cx + baseHalf, bottom));
  const int bays = 4;
  double y0 = top;
  for (int b = 1; b <= bays; ++b) {
    const double y1 = top + (bottom - top) * b / bays;
    const double w0 = halfWidthAt(y0);
    const double w1 = halfWidthAt(y1);
    p.drawLine(QPointF(cx - w1, y1), QPointF(cx + w1, y1));
    p.drawLine(QPointF(cx - w0, y0), QPointF(cx + w1, y1));
    p.drawLine(QPointF(cx + w0, y0), QPointF(cx - w1, y1));
    y0 = y1;
  }
  p.drawLine(QPointF(cx - topHalf, top), QPointF(cx + topHalf, top));
  // The antenna mast above the tower.
  p.drawLine(QPointF(cx, 1.5), QPointF(cx, top));
  return pixmap;
}

QIcon TolvaneIcon() {
  QIcon icon;
  for (int size : {16, 32, 48, 64, 128, 256}) icon.addPixmap(TolvaneIconPixmap(size));
  return icon;
}

}  // namespace tolvane
