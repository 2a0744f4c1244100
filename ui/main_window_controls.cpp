// Form1's controls: where they are created, their colours, and their layout as the window
// is resized.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "pictures/graph.hpp"
#include "platform/look.hpp"
#include "ui/main_window.hpp"

namespace tolvane {
namespace {

// The antenna type list keeps its width; its drop-down opens as wide as the longest name,
// whatever the style would give it, and stays on the screen.
class TypeList : public QComboBox {
 public:
  using QComboBox::QComboBox;
  void showPopup() override {
    QComboBox::showPopup();
    QAbstractItemView* list = view();
    QWidget* popup = list->window();
    if (popup == this) return;
    int widest = 0;
    for (int i = 0; i < count(); ++i) {
      widest = std::max(widest, list->sizeHintForIndex(list->model()->index(i, 0)).width());
    }
    const int wanted = widest + (popup->width() - list->viewport()->width());
    if (popup->width() >= wanted) return;
    QRect r = popup->geometry();
    r.setWidth(wanted);
    if (const QScreen* screen = popup->screen()) {
      const QRect room = screen->availableGeometry();
      if (r.right() > room.right()) r.moveRight(std::max(room.right(), room.left() + r.width()));
    }
    popup->setGeometry(r);
  }
};

// The organisation and its office, two blanks apart.
const QString kFrameCaption =
    QString::fromUtf8(kOrganisationName) + QStringLiteral("  ") + QString::fromUtf8(kOfficeName);

// Bold Arial here runs a little wider than the captions' stored widths: a caption that
// does not fit grows away from its aligned edge, never over its own field.
void FitLabel(QLabel* label, bool rightAligned) {
  QString caption = label->text();
  caption.remove(QLatin1Char('&'));
  const int need = label->fontMetrics().horizontalAdvance(caption) + 2;
  QRect g = label->geometry();
  if (need <= g.width()) return;
  if (rightAligned) {
    g.setLeft(std::max(2, g.right() - need + 1));
  } else {
    g.setWidth(need);
    const int limit = label->buddy() ? label->buddy()->x() - 3 : g.right();
    if (g.right() > limit) g.moveRight(limit);
  }
  label->setGeometry(g);
}

}  // namespace

void MainWindow::CreateControls() {
  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("ClientArea"));
  setCentralWidget(client);
  client->installEventFilter(this);

  const double dpiX = logicalDpiX();
  const double dpiY = logicalDpiY();
  auto place = [&](QWidget* w, double left, double top, double width, double height) {
    w->setGeometry(TwipsToPixels(left, dpiX), TwipsToPixels(top, dpiY), TwipsToPixels(width, dpiX),
                   TwipsToPixels(height, dpiY));
  };

  CmdDraw = new QPushButton(tr("Update &Graph"), client);
  CmdDraw->setObjectName(QStringLiteral("CmdDraw"));
  CmdDraw->setAutoDefault(false);
  CmdDraw->installEventFilter(this);
  place(CmdDraw, 6450, 75, kButtonWidth, kButtonHeight);
  // Kept above the frame: in narrow windows the button overlaps the frame but stays usable.

  Graph = new tolvane::Graph(client);
  place(Graph, 0, 0, 6315, 2130);

  Frame1 = new QGroupBox(kFrameCaption, client);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  place(Frame1, 0, 2250, kFrameWidth, kFrameHeight);

  struct Row {
    QLabel** label;
    const char* labelName;
    const char* caption;
    double left, top, width;
    bool right;
    QWidget* field;
    double fieldLeft, fieldTop, fieldWidth;
  };
  auto edit = [&](QLineEdit** target, const char* name) {
    *target = new QLineEdit(Frame1);
    (*target)->setObjectName(QString::fromLatin1(name));
    (*target)->installEventFilter(this);
    return *target;
  };
  edit(&Text1, "Text1");
  edit(&Text3, "Text3");
  edit(&Text4, "Text4");
  edit(&Text5, "Text5");
  Combo1 = new TypeList(Frame1);
  Combo1->setObjectName(QStringLiteral("Combo1"));
  Combo1->setEditable(false);
  // A wheel passing over the list neither takes the focus nor turns the type.
  Combo1->setFocusPolicy(Qt::StrongFocus);
  Combo1->installEventFilter(this);
  edit(&Text6, "Text6");
  edit(&Text7, "Text7");

  const Row rows[] = {
      {&Label1, "Label1", "&Distance (m):", 120, 360, 1125, false, Text1, 1425, 300, 975},
      {&Label3, "Label3", "Ho&rizontal ERP (W):", 330, 720, 1635, true, Text3, 2175, 675, 1695},
      {&Label4, "Label4", "&Vertical ERP (W):", 525, 1050, 1440, true, Text4, 2175, 1050, 1695},
      {&Label5, "Label5", "&Antenna Height (m):", 300, 1425, 1665, true, Text5, 2175, 1425, 1695},
      {&Label2, "Label2", "Antenna &Type:", 2640, 360, 1200, false, Combo1, 3975, 300, 3720},
      {&Label6, "Label6", "Number of &Elements:", 4320, 900, 1770, true, Text6, 6225, 825, 1455},
      {&Label7, "Label7", "Element &Spacing:", 4605, 1425, 1470, true, Text7, 6225, 1350, 1455},
  };
  for (const Row& r : rows) {
    auto* label = new QLabel(QString::fromUtf8(r.caption), Frame1);
    label->setObjectName(QString::fromLatin1(r.labelName));
    label->setAlignment((r.right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    label->setBuddy(r.field);
    label->installEventFilter(this);
    place(label, r.left, r.top, r.width, 225);
    place(r.field, r.fieldLeft, r.fieldTop, r.fieldWidth, 330);
    FitLabel(label, r.right);
    *r.label = label;
  }

  CmdDraw->raise();

  setTabOrder(Text1, Text3);
  setTabOrder(Text3, Text4);
  setTabOrder(Text4, Text5);
  setTabOrder(Text5, Combo1);
  setTabOrder(Combo1, Text6);
  setTabOrder(Text6, Text7);
  setTabOrder(Text7, CmdDraw);
  Text1->setFocus(Qt::OtherFocusReason);
}

void MainWindow::ApplyPalettes(bool printing) {
  const QColor back = printing ? QColor(Qt::white) : kDarkBlue;
  const QColor frame = printing ? QColor(Qt::white) : kLightGrey;

  QWidget* client = centralWidget();
  QPalette cp = client->palette();
  cp.setColor(QPalette::Window, back);
  client->setPalette(cp);
  client->setAutoFillBackground(true);

  QPalette fp = Frame1->palette();
  fp.setColor(QPalette::Window, frame);
  fp.setColor(QPalette::WindowText, Qt::black);
  fp.setColor(QPalette::Base, kLightGrey);
  fp.setColor(QPalette::Button, kLightGrey);
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    fp.setColor(group, QPalette::Text, Qt::black);
    fp.setColor(group, QPalette::ButtonText, Qt::black);
  }
  Frame1->setPalette(fp);
  Frame1->setAutoFillBackground(true);
  for (QLabel* label : {Label1, Label2, Label3, Label4, Label5, Label6, Label7}) {
    QPalette lp = label->palette();
    lp.setColor(QPalette::Window, frame);
    lp.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(lp);
    label->setAutoFillBackground(true);
  }

  // Disabled text keeps the style's grey: a disabled Update Graph is how a current graph shows.
  QPalette bp = CmdDraw->palette();
  bp.setColor(QPalette::Button, kLightGrey);
  bp.setColor(QPalette::Active, QPalette::ButtonText, Qt::black);
  bp.setColor(QPalette::Inactive, QPalette::ButtonText, Qt::black);
  CmdDraw->setPalette(bp);
}

void MainWindow::LayoutMainWindow() {
  QWidget* client = centralWidget();
  const double dpiX = logicalDpiX();
  const double dpiY = logicalDpiY();
  // The outer width is the window's; for the height, the real title and menu bars are taken
  // off and the stored allowance for them put back, so that the frame always ends just
  // above the bottom of the client area whatever the window manager's decorations measure.
  const double W = PixelsToTwips(frameGeometry().width(), dpiX);
  const double H = PixelsToTwips(client->height(), dpiY) + kNonClientHeight;
  layout_ = tolvane::LayoutMainWindow(W, H, kFrameHeight, layout_);
  auto px = [](double twips, double dpi) { return TwipsToPixels(twips, dpi); };
  CmdDraw->setGeometry(px(layout_.button.left, dpiX), px(layout_.button.top, dpiY),
                       px(layout_.button.width, dpiX), px(layout_.button.height, dpiY));
  Frame1->move(px(layout_.frameLeft, dpiX), px(layout_.frameTop, dpiY));
  Graph->setGeometry(px(layout_.graphLeft, dpiX), 0, px(layout_.graphWidth, dpiX),
                     px(layout_.graphHeight, dpiY));
}

}  // namespace tolvane
