#include "platform/look.hpp"

#include <QApplication>
#include <QCursor>
#include <QWidget>
#include <cmath>

#include "platform/twips.hpp"

namespace tolvane {

int TwipsToPixelsX(const QWidget* widget, int twips) {
  return TwipsToPixels(twips, widget->logicalDpiX());
}
int TwipsToPixelsY(const QWidget* widget, int twips) {
  return TwipsToPixels(twips, widget->logicalDpiY());
}
int PixelsToTwipsX(const QWidget* widget, int pixels) {
  return static_cast<int>(std::lround(PixelsToTwips(pixels, widget->logicalDpiX())));
}
int PixelsToTwipsY(const QWidget* widget, int pixels) {
  return static_cast<int>(std::lround(PixelsToTwips(pixels, widget->logicalDpiY())));
}

QFont ProgramFont(double pointSize) {
  QFont font(QStringLiteral("Arial"));
  font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
  font.setPointSizeF(pointSize);
  font.setBold(true);
  return font;
}

WaitCursor::WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
WaitCursor::~WaitCursor() { QApplication::restoreOverrideCursor(); }

ArrowCursor::ArrowCursor() : active_(QApplication::overrideCursor() != nullptr) {
  if (active_) QApplication::setOverrideCursor(Qt::ArrowCursor);
}
ArrowCursor::~ArrowCursor() {
  if (active_) QApplication::restoreOverrideCursor();
}

}  // namespace tolvane
