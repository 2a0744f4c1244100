/*
 * Builds a frameless window from fixed twip coordinates and closes it on a typed character, a
 * press on a bare margin or a click on the emblem. Mouse input is divided between the widgets: the
 * frame stops presses from reaching the panel, while the emblem takes its own and turns a full
 * click into a signal connected to close(). The panel itself holds no state; only the emblem
 * remembers whether a press began on it.
 */
#include "dialogs/credits_panel.hpp"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>

#include "dialogs/window_support.hpp"

namespace tolvane {

namespace {

// The parent owns the label. Position and size are left to the caller, and the word wrap keeps a
// long caption within whatever width it is given.
QLabel* TextPanel(QWidget* parent, const char* name, const QString& caption, double points) {
  auto* panel = new QLabel(caption, parent);
  panel->setObjectName(QString::fromLatin1(name));
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel->setLineWidth(1);
  panel->setFont(ProgramFont(points));
  panel->setAlignment(Qt::AlignCenter);
  panel->setWordWrap(true);
  PaintLightGrey(panel);
  return panel;
}

}  // namespace

EmblemImage::EmblemImage(QWidget* parent) : QLabel(parent) {}

void EmblemImage::mousePressEvent(QMouseEvent* event) {
  // A press with another button disarms a left press still held, so only an unbroken left click
  // counts.
  pressed_ = event->button() == Qt::LeftButton;
  event->accept();
}

void EmblemImage::mouseReleaseEvent(QMouseEvent* event) {
  // Qt sends the release to the widget that took the press, even with the pointer outside it.
  // Pressing on the emblem, dragging off and releasing therefore fails the rect() test and cancels
  // the click.
  const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->pos());
  pressed_ = false;
  event->accept();
  // Emitted last, with pressed_ already reset, because the connected slot closes the whole panel.
  if (click) emit clicked();
}

CreditsPanel::CreditsPanel(QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Window | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("CreditsPanel"));
  setWindowTitle(QString::fromUtf8(kOrganisationName));
  setFont(ProgramFont(9.75));
  PaintLightGrey(this);
  // A plain QWidget accepts no focus by default, and keyPressEvent needs it.
  setFocusPolicy(Qt::StrongFocus);
  auto px = [this](int twips) { return TwipsToPixelsX(this, twips); };
  auto py = [this](int twips) { return TwipsToPixelsY(this, twips); };

  Frame = new QFrame(this);
  Frame->setObjectName(QStringLiteral("Frame"));
  Frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Frame->setLineWidth(2);
  PaintLightGrey(Frame);
  Frame->setGeometry(px(75), 0, px(7095), py(2895));
  // Presses on the frame and its text lines stay there: only the margins close the panel.
  Frame->setAttribute(Qt::WA_NoMousePropagation);

  auto place = [&](QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(px(left), py(top), px(width), py(height));
  };
  Panel3D1 = TextPanel(Frame, "Panel3D1", QString::fromUtf8(kOrganisationName), 18.75);
  place(Panel3D1, 120, 120, 6855, 615);
  Panel3D2 = TextPanel(Frame, "Panel3D2", QString::fromUtf8(kOfficeName), 15);
  place(Panel3D2, 3000, 750, 3975, 705);
  Panel3D3 = TextPanel(Frame, "Panel3D3", QStringLiteral("Spectrum Division"), 13.5);
  place(Panel3D3, 3000, 1530, 3975, 375);
  Panel3D4 = TextPanel(Frame, "Panel3D4", QStringLiteral("Field Measurement Branch"), 9.75);
  place(Panel3D4, 2970, 1935, 3975, 375);
  Panel3D5 =
      TextPanel(Frame, "Panel3D5",
                QStringLiteral("Tolvane for Windows Created By the Tolvane developers"), 9.75);
  place(Panel3D5, 3480, 2310, 3135, 465);

  Panel3D6 = new QFrame(Frame);
  Panel3D6->setObjectName(QStringLiteral("Panel3D6"));
  Panel3D6->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel3D6->setLineWidth(1);
  PaintLightGrey(Panel3D6);
  place(Panel3D6, 240, 720, 2535, 2055);

  Image1 = new EmblemImage(Panel3D6);
  Image1->setObjectName(QStringLiteral("Image1"));
  // Stretches the picture to the label's size instead of cropping it.
  Image1->setScaledContents(true);
  Image1->setPixmap(QPixmap(QStringLiteral(":/dialogs/emblem.bmp")));
  place(Image1, 120, 45, 2295, 1965);
  connect(Image1, &EmblemImage::clicked, this, &QWidget::close);

  // The height is the frame's plus a margin below it, and the panel cannot be resized.
  setFixedSize(px(7215), py(2895 + 80));
  CloseWhenOtherProgramWindowActivates(this);
}

void CreditsPanel::keyPressEvent(QKeyEvent* event) {
  // Only keys that type a character (letters, digits, Enter, Esc, ...), not Shift or arrows,
  // and not Alt+letter, which is a menu key rather than typing.
  const bool typesCharacter =
      !event->text().isEmpty() && !(event->modifiers() & (Qt::AltModifier | Qt::MetaModifier));
  if (typesCharacter) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

void CreditsPanel::mousePressEvent(QMouseEvent* event) {
  event->accept();
  close();
}

}  // namespace tolvane
