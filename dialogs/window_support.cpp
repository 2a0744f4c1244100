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
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::WindowText, Qt::black);
    palette.setColor(group, QPalette::ButtonText, Qt::black);
  }
  // A disabled control must look disabled.
  palette.setColor(QPalette::Disabled, QPalette::WindowText, kDarkGrey);
  palette.setColor(QPalette::Disabled, QPalette::ButtonText, kDarkGrey);
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

bool ClosesOnFocusTo(const QWindow* own, const QWindow* focus) {
  if (!own || !focus) return false;
  for (const QWindow* w = focus; w; w = w->transientParent()) {
    if (w == own) return false;
  }
  if (focus->type() == Qt::Popup && !focus->transientParent()) return false;
  return focus->type() != Qt::ToolTip;
}

namespace {

// The nested loops a window runs, and whether it is to be deleted once they have returned.
constexpr char kNestedLoops[] = "tolvaneNestedLoops";
constexpr char kDeleteAfterLoops[] = "tolvaneDeleteAfterLoops";

int NestedLoops(const QWidget* window) { return window->property(kNestedLoops).toInt(); }

// A modal dialog is up whose parents lead back to the window.
bool HasOwnModalDialog(const QWidget* window) {
  for (const QWidget* w = QApplication::activeModalWidget(); w; w = w->parentWidget()) {
    if (w == window) return true;
  }
  return false;
}

}  // namespace

KeepWindowOpen::KeepWindowOpen(QWidget* window) : window_(window) {
  if (NestedLoops(window) == 0) {
    window->setProperty(kDeleteAfterLoops, window->testAttribute(Qt::WA_DeleteOnClose));
    window->setAttribute(Qt::WA_DeleteOnClose, false);
  }
  window->setProperty(kNestedLoops, NestedLoops(window) + 1);
}

KeepWindowOpen::~KeepWindowOpen() {
  if (!window_) return;
  const int loops = NestedLoops(window_) - 1;
  window_->setProperty(kNestedLoops, loops);
  if (loops > 0) return;
  const bool deleteOnClose = window_->property(kDeleteAfterLoops).toBool();
  window_->setAttribute(Qt::WA_DeleteOnClose, deleteOnClose);
  // Closed meanwhile: posted from here, the deletion waits for this loop level.
  if (deleteOnClose && !window_->isVisible()) window_->deleteLater();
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
                     if (NestedLoops(window) > 0 || HasOwnModalDialog(window)) return;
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
