#include "platform/look.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOption>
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

namespace {

// The application's style, drawing a focused control as it does after a Tab: the style
// itself draws focus frames only once the focus has moved by keyboard.
class FocusFrameStyle : public QProxyStyle {
 public:
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    const KeyboardFocus focus(option);
    QProxyStyle::drawPrimitive(element, option, painter, widget);
  }
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    const KeyboardFocus focus(option);
    QProxyStyle::drawControl(element, option, painter, widget);
  }

 private:
  // Marks a focused control's option as focused by keyboard while it is drawn. The options
  // are the painting widget's own objects, handed on as const.
  class KeyboardFocus {
   public:
    explicit KeyboardFocus(const QStyleOption* option)
        : option_(const_cast<QStyleOption*>(option)), saved_(option ? option->state : State{}) {
      if (option_ && (saved_ & State_HasFocus)) option_->state |= State_KeyboardFocusChange;
    }
    ~KeyboardFocus() {
      if (option_) option_->state = saved_;
    }
    KeyboardFocus(const KeyboardFocus&) = delete;
    KeyboardFocus& operator=(const KeyboardFocus&) = delete;

   private:
    QStyleOption* option_;
    State saved_;
  };
};

}  // namespace

void ShowFocusFrames(QWidget* window) {
  static QPointer<QStyle> style;
  if (!style) {
    style = new FocusFrameStyle;
    style->setParent(qApp);
  }
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) button->setStyle(style);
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
