#include "dialogs/window_support.hpp"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPalette>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <cmath>
#include <memory>

namespace tolvane {

void PaintLightGrey(QWidget* widget) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, kLightGrey);
  palette.setColor(QPalette::Button, kLightGrey);
  palette.setColor(QPalette::WindowText, Qt::black);
  palette.setColor(QPalette::ButtonText, Qt::black);
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

bool ClosesOnFocusTo(const QWindow* own, const QWindow* focus) {
  if (!own || !focus) return false;
  for (const QWindow* w = focus; w; w = w->transientParent()) {
    if (w == own) return false;
  }
  return focus->type() != Qt::ToolTip;
}

void CloseWhenOtherProgramWindowActivates(QWidget* window) {
  window->setAttribute(Qt::WA_DeleteOnClose);
  auto armed = std::make_shared<bool>(false);
  QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, window,
                   [window, armed](QWindow* focus) {
                     const QWindow* own = window->windowHandle();
                     if (!own || !window->isVisible()) return;
                     if (focus == own) {
                       *armed = true;
                       return;
                     }
                     if (*armed && ClosesOnFocusTo(own, focus)) window->close();
                   });
}

void PlaceCentredHigh(QWidget* window, const QWidget* reference) {
  QScreen* screen = reference ? reference->screen() : nullptr;
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->geometry();
  const QSize size = window->frameGeometry().size();
  window->move(area.x() + (area.width() - size.width()) / 2,
               area.y() + (area.height() - size.height()) / 4);
}

}  // namespace tolvane
