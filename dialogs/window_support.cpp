/*
 * State is attached to plain widgets from outside, as dynamic properties, a signal connection and
 * a child event filter, so a window needs no special base class. KeepWindowOpen counts nested
 * loops in a property, and the focus handler of CloseWhenOtherProgramWindowActivates reads that
 * count before it closes anything. The handler is to be set up before the first KeepWindowOpen,
 * which saves WA_DeleteOnClose and later restores it. OuterSizeKeeper works apart from them,
 * driven by the window's events and two timers.
 */
#include "dialogs/window_support.hpp"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cmath>
#include <memory>
#include <utility>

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
  // The walk starts at focus itself, so the window's own focus answers false. A message box over a
  // dialog of the window is found two steps up.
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
  // Only the outermost guard saves the attribute: an inner one would save the false set here, and
  // the window would never be deleted on close.
  if (NestedLoops(window) == 0) {
    window->setProperty(kDeleteAfterLoops, window->testAttribute(Qt::WA_DeleteOnClose));
    window->setAttribute(Qt::WA_DeleteOnClose, false);
  }
  window->setProperty(kNestedLoops, NestedLoops(window) + 1);
}

KeepWindowOpen::~KeepWindowOpen() {
  // The window may have been destroyed during the loop, by its parent for instance; the QPointer
  // is null then.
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
  // Shared because the handler outlives this call and has to change the flag.
  auto armed = std::make_shared<bool>(false);
  // With window as the context, the connection ends when it is destroyed, so the handler never
  // runs with a dangling pointer.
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

namespace {

// Remembers the last margins and the size it set, to tell its own resize from the user's. An outer
// size of 400 x 300 with margins of 8 x 30 gives set_ = 392 x 270.
class OuterSizeKeeper : public QObject {
 public:
  OuterSizeKeeper(QWidget* window, QSize outer, std::function<void()> framed)
      : QObject(window), window_(window), outer_(outer), framed_(std::move(framed)) {
    window->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != window_) return false;
    switch (event->type()) {
      case QEvent::Show:
      case QEvent::Move:
      case QEvent::WindowStateChange:
        Apply();
        break;
      case QEvent::Resize:
        // A size that is not ours, with the frame unchanged: the user's.
        if (applied_ && Margins() == margins_ && window_->size() != set_ && Normal()) {
          // Deletion is deferred because this code runs inside the object; without the filter it
          // sees no further events meanwhile.
          deleteLater();
          window_->removeEventFilter(this);
        } else {
          Apply();
        }
        break;
      default:
        break;
    }
    return false;
  }

 private:
  QSize Margins() const { return window_->frameGeometry().size() - window_->size(); }
  bool Normal() const {
    return !(window_->windowState() &
             (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
  }

  void Apply() {
    if (!window_->isVisible() || !Normal()) return;
    const QSize margins = Margins();
    // Ends the cycle: the resize below and both timers lead back here, and unchanged margins do
    // nothing.
    if (applied_ && margins == margins_) return;
    applied_ = true;
    margins_ = margins;
    // The window manager announces a frame without any event of its own, sometimes after
    // the move or resize that goes with it: look again a little later.
    for (int delay : {150, 600}) QTimer::singleShot(delay, this, [this] { Apply(); });
    if (outer_.isValid()) {
      // resize() holds to the minimum size anyway; set_ has to match the result, or the event that
      // follows would pass for the user's.
      set_ = (outer_ - margins).expandedTo(window_->minimumSize());
      if (window_->size() != set_) window_->resize(set_);
    } else {
      set_ = window_->size();
    }
    if (framed_) framed_();
  }

  QWidget* window_;
  QSize outer_;
  std::function<void()> framed_;
  QSize margins_;
  QSize set_;
  bool applied_ = false;
};

}  // namespace

void KeepOuterSize(QWidget* window, QSize outer, std::function<void()> framed) {
  new OuterSizeKeeper(window, outer, std::move(framed));
}

void PlaceCentredHigh(QWidget* window, const QWidget* reference) {
  QScreen* screen = reference ? reference->screen() : nullptr;
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->geometry();
  // On a 1920 x 1080 screen at 0,0 a window of 400 x 280 goes to 760,200.
  const QSize size = window->frameGeometry().size();
  window->move(area.x() + (area.width() - size.width()) / 2,
               area.y() + (area.height() - size.height()) / 4);
}

}  // namespace tolvane
