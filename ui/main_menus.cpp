/*
 * Builds the main window's menu bar and fills a MainMenus struct with pointers that the window
 * connects afterwards. BuildMainMenus makes the stored menus from top to bottom through small
 * helpers that give each item its object name. AddStudyItems runs later on the same struct and
 * places its File entries relative to separators made in the first step. No command is handled
 * here: the code fixes captions, names, shortcuts, order, tick drawing and the first enabled
 * state.
 */
#include "ui/main_menus.hpp"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>
#include <algorithm>

#include "calc/model_rules.hpp"

namespace tolvane {
namespace {

// The tick pairs: a ticked item shows a tick and an unticked one nothing, where the
// widget style would draw an empty check box.
class TickOnlyStyle : public QProxyStyle {
 public:
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    // Only the check box of a menu is replaced. A null widget fails the cast too, so it gets the
    // base drawing.
    if (element != PE_IndicatorCheckBox || qobject_cast<const QMenu*>(widget) == nullptr) {
      QProxyStyle::drawPrimitive(element, option, painter, widget);
      return;
    }
    if (!(option->state & State_On)) return;
    const QRectF r = QRectF(option->rect).adjusted(3, 3, -3, -3);
    const bool selected = option->state & State_Selected;
    QPen pen(option->palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    // The stroke grows with the box but stays at least 1.5 wide: a 20 pixel indicator leaves 14
    // after the insets and gets 2, while a 13 pixel one leaves 7 and is raised from 1 to 1.5.
    pen.setWidthF(std::max(1.5, r.width() / 7));
    // The painter is shared with the rest of the menu's drawing, so the pen and antialiasing must
    // not outlast the tick.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(pen);
    // For a 20 by 20 box at the origin the tick runs (3, 10), (8.6, 17), (17, 3).
    const QPointF tick[] = {
        {r.left(), r.center().y()}, {r.left() + r.width() * 0.4, r.bottom()}, {r.right(), r.top()}};
    painter->drawPolyline(tick, 3);
    painter->restore();
  }
};

QMenu* Named(QMenu* m, const char* name) {
  m->setObjectName(QString::fromLatin1(name));
  // The menu's action carries the same name, so a search by name finds it as a QMenu or as a
  // QAction.
  m->menuAction()->setObjectName(QString::fromLatin1(name));
  return m;
}

QMenu* Submenu(QMenu* parent, const char* caption, const char* name) {
  return Named(parent->addMenu(QString::fromUtf8(caption)), name);
}

QAction* Item(QMenu* m, const char* caption, const char* name, const QKeySequence& key = {}) {
  QAction* a = m->addAction(QString::fromUtf8(caption));
  a->setObjectName(QString::fromLatin1(name));
  if (!key.isEmpty()) a->setShortcut(key);
  return a;
}

QAction* Separator(QMenu* m, const char* name) {
  QAction* a = m->addSeparator();
  a->setObjectName(QString::fromLatin1(name));
  return a;
}

// An item placed before `before` in its menu.
QAction* ItemBefore(QMainWindow& window, QMenu* m, QAction* before, const char* caption,
                    const char* name) {
  // insertAction takes no ownership, so the window is the parent and deletes the item.
  auto* a = new QAction(QString::fromUtf8(caption), &window);
  a->setObjectName(QString::fromLatin1(name));
  m->insertAction(before, a);
  return a;
}

}  // namespace

MainMenus BuildMainMenus(QMainWindow& window) {
  MainMenus m;
  QMenuBar* bar = window.menuBar();
  bar->setFont(QApplication::font());

  m.mFile = Named(bar->addMenu(QStringLiteral("&File")), "mFile");
  m.mOpen = Item(m.mFile, "&Open...", "mOpen", QKeySequence(Qt::CTRL | Qt::Key_O));
  m.mSaveAs = Item(m.mFile, "Save &As...", "mSaveAs");
  m.mPrint = Item(m.mFile, "&Print...", "mPrint", QKeySequence(Qt::CTRL | Qt::Key_P));
  m.mPrinterSetup = Item(m.mFile, "Printer &Setup...", "mPrinterSetup");
  m.mCopyToClipboard = Item(m.mFile, "&Copy to Clipboard", "mCopyToClipboard");
  m.mblanka = Separator(m.mFile, "mblanka");
  m.mRedrawGraph = Item(m.mFile, "Redraw &Graph", "mRedrawGraph");
  m.mBlankf = Separator(m.mFile, "mBlankf");
  m.mExit = Item(m.mFile, "E&xit", "mExit");

  m.mOptions = Named(bar->addMenu(QStringLiteral("&Options")), "mOptions");
  m.mYAxisSetup = Submenu(m.mOptions, "&Y-axis setup", "mYAxisSetup");
  m.mYLinear = Item(m.mYAxisSetup, "Linear", "mYLinear");
  m.mYLog = Item(m.mYAxisSetup, "Logarithmic", "mYLog");
  m.mXAxisSetup = Submenu(m.mOptions, "&X-axis setup", "mXAxisSetup");
  m.mNumberOfSamplePoints =
      Submenu(m.mXAxisSetup, kInitialSamplePointsCaption, "mNumberOfSamplePoints");
  m.mFixValue = Item(m.mNumberOfSamplePoints, "&Fix Value...", "mFixValue");
  m.mOnePerMeter = Item(m.mNumberOfSamplePoints, "&One per meter", "mOnePerMeter");
  m.mSpecialFunctions = Submenu(m.mOptions, "&Special Functions", "mSpecialFunctions");
  m.mDisplayData = Item(m.mSpecialFunctions, "&Display Data...", "mDisplayData",
                        QKeySequence(Qt::CTRL | Qt::Key_D));
  m.mDisplayMaximum = Item(m.mSpecialFunctions, "&Display Maximum...", "mDisplayMaximum",
                           QKeySequence(Qt::CTRL | Qt::Key_M));

  m.mHelp = Named(bar->addMenu(QStringLiteral("&Help")), "mHelp");
  m.mTolvaneInstructions = Submenu(m.mHelp, "&Tolvane Instructions", "mTolvaneInstructions");
  m.mCommandButtons = Item(m.mTolvaneInstructions, "&Command Buttons...", "mCommandButtons");
  m.mDataEntry = Item(m.mTolvaneInstructions, "&Data Entry...", "mDataEntry");
  m.mblank3 = Separator(m.mHelp, "mblank3");
  m.mOrvexaHelp = Item(m.mHelp, "&Orvexa...", "mOrvexaHelp");
  m.mblank2 = Separator(m.mHelp, "mblank2");
  m.mFileInformation = Item(m.mHelp, "File &Information...", "mFileInformation");
  m.mblank1 = Separator(m.mHelp, "mblank1");
  m.mAboutTolvane = Item(m.mHelp, "&About Tolvane...", "mAboutTolvane");

  // Nothing here makes a pair exclusive: a click flips the item's own tick before triggered is
  // sent and leaves its partner's alone.
  for (QAction* a : {m.mYLinear, m.mYLog, m.mFixValue, m.mOnePerMeter}) a->setCheckable(true);
  auto* tickStyle = new TickOnlyStyle;
  // setStyle does not take ownership either; the window owns the one style both menus share.
  tickStyle->setParent(&window);
  for (QMenu* menu : {m.mYAxisSetup, m.mNumberOfSamplePoints}) menu->setStyle(tickStyle);
  // A disabled action's shortcut is off as well, and IsCommandShortcut passes over it, so Ctrl+D
  // and Ctrl+M stay with the focused field until DrawGraph enables the two.
  m.mDisplayData->setEnabled(false);
  m.mDisplayMaximum->setEnabled(false);
  return m;
}

// Needs the struct BuildMainMenus filled: with a null separator, the inserted items would land at
// the end of the menu, after Exit.
void AddStudyItems(MainMenus& m, QMainWindow& window) {
  m.mFieldMap =
      Item(m.mSpecialFunctions, "Field &Map", "mFieldMap", QKeySequence(Qt::CTRL | Qt::Key_F));
  m.mSitePlan =
      Item(m.mSpecialFunctions, "Site P&lan", "mSitePlan", QKeySequence(Qt::CTRL | Qt::Key_L));

  // Before Exit, after the stored items.
  m.mblankSite = m.mFile->insertSeparator(m.mBlankf);
  m.mblankSite->setObjectName(QStringLiteral("mblankSite"));
  // Each insertion goes directly before mBlankf, so the order of the calls is the order shown:
  // separator, Open Site, Save Site, Open Recent, then mBlankf and Exit.
  m.mOpenSite = ItemBefore(window, m.mFile, m.mBlankf, "Open Si&te...", "mOpenSite");
  m.mSaveSite = ItemBefore(window, m.mFile, m.mBlankf, "Sa&ve Site...", "mSaveSite");
  m.mOpenRecent = new QMenu(QStringLiteral("Open &Recent"), m.mFile);
  m.mFile->insertMenu(m.mBlankf, m.mOpenRecent);

  // Anchored to the earlier separator, so it ends the group that starts with Open, above Redraw
  // Graph.
  m.mImportAntennaPattern =
      ItemBefore(window, m.mFile, m.mblanka, "&Import Antenna Pattern...", "mImportAntennaPattern");
}

}  // namespace tolvane
