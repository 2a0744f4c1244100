/*
 * Lets the user print either an image of the main window or the graph alone. Print notes the
 * choice, closes the dialog, runs the matching printing function and shows any failure text over
 * the main window. Both functions take the printer from Prompts, reach the main window only
 * through PrintTarget and return the failure text instead of showing it. The window image also
 * needs temporary colours and a temporary printer resolution, which two guards undo on every
 * return.
 */
#include "dialogs/print_dialog.hpp"

#include <QGroupBox>
#include <QLayout>
#include <QMenuBar>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <exception>

#include "common/failure.hpp"
#include "common/messages.hpp"
#include "dialogs/print_target.hpp"
#include "dialogs/window_support.hpp"
#include "platform/prompts.hpp"

namespace tolvane {

namespace {

QString NoPrinterText() {
  return QString::fromUtf8(
      ErrorCodeText("No printer is available.  Choose a printer with Printer Setup and try again.",
                    FailureKind::NoPrinter));
}

// The general text, for failures that bring no kind of their own: an empty client area, a painter
// that will not begin or end, a printer in an error state, or an exception other than Failure.
QString PrintFailedText() {
  return QString::fromUtf8(ErrorCodeText("Printing failed.  The printer did not accept the page.",
                                         FailureKind::PrintFailed));
}

// The printing look for exactly as long as the guard lives, failures included.
class PrintColours {
 public:
  explicit PrintColours(PrintTarget& target) : target_(target) { target_.SetPrintColours(true); }
  ~PrintColours() { target_.SetPrintColours(false); }
  // A copy's destructor would switch the printing look off a second time, possibly while the page
  // is still being painted.
  PrintColours(const PrintColours&) = delete;
  PrintColours& operator=(const PrintColours&) = delete;

 private:
  PrintTarget& target_;
};

// Widget images are painted at screen resolution; the printer gets its own back afterwards so
// that a later graph printout still uses the full printer resolution.
class ScreenResolution {
 public:
  // The old resolution is saved in the initialiser list, before the body overwrites it.
  explicit ScreenResolution(QPrinter& printer) : printer_(printer), saved_(printer.resolution()) {
    printer_.setResolution(96);
  }
  ~ScreenResolution() { printer_.setResolution(saved_); }
  ScreenResolution(const ScreenResolution&) = delete;
  ScreenResolution& operator=(const ScreenResolution&) = delete;

 private:
  QPrinter& printer_;
  int saved_;
};

// Asked after the job, because a printer can fail without an exception or a false return value.
bool PrinterFailed(const QPrinter& printer) {
  return printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted;
}

}  // namespace

std::optional<QString> PrintWindowImage(PrintTarget& target, Prompts& prompts) {
  QPrinter* printer = prompts.CurrentPrinter();
  if (!printer) return NoPrinterText();
  QWidget* area = target.ClientArea();
  // Tested before the guards exist, so the window's look is not touched for nothing. The test also
  // keeps a zero width or height out of the divisions below.
  if (!area || area->width() <= 0 || area->height() <= 0) return PrintFailedText();

  // Locals are destroyed in reverse order: the painter first, then the resolution is restored,
  // then the colours. The resolution has to be set before begin(), since QPrinter does not change
  // it during a job.
  PrintColours colours(target);
  ScreenResolution resolution(*printer);
  QPainter painter;
  if (!painter.begin(printer)) return PrintFailedText();
  // The smaller ratio fits the whole area on the page without distortion. For a page of 800 by
  // 1100 and an area of 640 by 480 the ratios are 1.25 and about 2.29; 1.25 gives an image of 800
  // by 600.
  const double scale = std::min(static_cast<double>(printer->width()) / area->width(),
                                static_cast<double>(printer->height()) / area->height());
  painter.scale(scale, scale);
  area->render(&painter, QPoint(), QRegion(),
               QWidget::DrawWindowBackground | QWidget::DrawChildren);
  // Ended explicitly because the destructor could not report the result, and so that the printer's
  // state is read after the job is finished.
  const bool ended = painter.end();
  if (!ended || PrinterFailed(*printer)) return PrintFailedText();
  return std::nullopt;
}

// Uses neither guard: the graph is printed at the printer's own resolution, and the window keeps
// its colours.
std::optional<QString> PrintGraphOnly(PrintTarget& target, Prompts& prompts) {
  QPrinter* printer = prompts.CurrentPrinter();
  if (!printer) return NoPrinterText();
  try {
    target.PrintGraph(*printer);
  } catch (const Failure& failure) {
    // A Failure keeps its own kind in the message, while the handler below gives other standard
    // exceptions the general text.
    return QString::fromUtf8(ErrorCodeText("Printing failed.", failure.kind()));
  } catch (const std::exception&) {
    return PrintFailedText();
  }
  if (PrinterFailed(*printer)) return PrintFailedText();
  return std::nullopt;
}

// The main window becomes the parent. Target and prompts are kept as references and must outlive
// the dialog.
PrintDialog::PrintDialog(PrintTarget& target, Prompts& prompts)
    : QMainWindow(target.PrintWindow(), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                            Qt::WindowCloseButtonHint |
                                            Qt::MSWindowsFixedSizeDialogHint),
      target_(target),
      prompts_(prompts) {
  setObjectName(QStringLiteral("Form2"));
  setWindowTitle(QStringLiteral("Print"));
  setFont(ProgramFont(9.75));
  PaintLightGrey(this);

  MenuHelp = menuBar()->addMenu(QStringLiteral("&Help"));
  MenuHelp->setObjectName(QStringLiteral("MenuHelp"));
  MenuScreen = MenuHelp->addAction(QStringLiteral("Print &Screen"));
  MenuScreen->setObjectName(QStringLiteral("MenuScreen"));
  MenuGraph = MenuHelp->addAction(QStringLiteral("Print &Graph"));
  MenuGraph->setObjectName(QStringLiteral("MenuGraph"));

  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("client"));
  PaintLightGrey(client);
  setCentralWidget(client);
  auto px = [this](int twips) { return TwipsToPixelsX(this, twips); };
  auto py = [this](int twips) { return TwipsToPixelsY(this, twips); };
  client->setFixedSize(px(3615), py(2340));
  // Ties the window's size to its contents, the menu bar and the fixed client area, so the user
  // cannot resize it.
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  auto button = [&](const char* name, const QString& caption, int left, int top, int width,
                    int height) {
    auto* b = new QPushButton(caption, client);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(px(left), py(top), px(width), py(height));
    b->setAutoDefault(true);  // Return or Enter on the focused button presses it
    return b;
  };
  Command3D1 = button("Command3D1", QStringLiteral("&Print"), 2250, 150, 1215, 495);
  Command3D3 = button("Command3D3", QStringLiteral("&Setup..."), 2250, 750, 1215, 510);
  Command3D2 = button("Command3D2", QStringLiteral("&Cancel"), 2250, 1350, 1215, 495);

  Frame3D1 = new QGroupBox(QStringLiteral("Options"), client);
  Frame3D1->setObjectName(QStringLiteral("Frame3D1"));
  Frame3D1->setGeometry(px(150), py(75), px(1890), py(2160));
  // These coordinates are relative to the Options box, unlike the buttons' above, which are
  // relative to the client area.
  auto option = [&](const char* name, const QString& caption, int left, int top, int width,
                    int height) {
    auto* o = new QRadioButton(caption, Frame3D1);
    o->setObjectName(QString::fromLatin1(name));
    o->setGeometry(px(left), py(top), px(width), py(height));
    return o;
  };
  Option3D1 = option("Option3D1", QStringLiteral("&Screen"), 300, 375, 1215, 495);
  Option3D2 = option("Option3D2", QStringLiteral("&Graph"), 300, 900, 1215, 495);
  Option3D3 = option("Option3D3", QStringLiteral("&High Res."), 300, 1500, 1440, 465);
  // Radio buttons with the same parent exclude each other, so one is always checked. As the third
  // is disabled, Print needs to test only this one: unchecked means the graph.
  Option3D1->setChecked(true);
  Option3D3->setEnabled(false);

  // Tab positions: the frame (no focus of its own), Print, Cancel, Screen, Graph, Setup.
  setTabOrder(Command3D1, Command3D2);
  // Each call puts its second widget directly after its first, so the calls must follow the chain
  // from start to end.
  setTabOrder(Command3D2, Option3D1);
  setTabOrder(Option3D1, Option3D2);
  setTabOrder(Option3D2, Command3D3);
  setTabOrder(Command3D3, Option3D3);
  Command3D1->setFocus();
  ShowFocusFrames(this);

  connect(Command3D1, &QPushButton::clicked, this, &PrintDialog::Print);
  connect(Command3D3, &QPushButton::clicked, this, &PrintDialog::Setup);
  connect(Command3D2, &QPushButton::clicked, this, &QWidget::close);
  connect(MenuScreen, &QAction::triggered, this, [this] {
    KeepWindowOpen keep(this);
    prompts_.Message(this, QStringLiteral("Printing the Screen"),
                     QStringLiteral("Because of the intensive graphics envolved, printing the "
                                    "Tolvane for Windows form takes a few minutes."),
                     MessageIcon::None);
  });
  connect(MenuGraph, &QAction::triggered, this, [this] {
    KeepWindowOpen keep(this);
    prompts_.Message(this, QStringLiteral("Printing the graph"),
                     QStringLiteral("When you print just the graph a higher quality image of the "
                                    "graph can be printed without the entire Tolvane for Windows "
                                    "form."),
                     MessageIcon::None);
  });
  CloseWhenOtherProgramWindowActivates(this);
}

void PrintDialog::Print() {
  // The dialog is deleted later, so the references stay valid after close().
  PrintTarget& target = target_;
  Prompts& prompts = prompts_;
  // Read before close(), like the references, so that nothing after it depends on the dialog's
  // members.
  const bool screen = Option3D1->isChecked();
  std::optional<QString> failure;
  {
    // The inner block ends this guard before a failure message is shown; failure is declared
    // outside so that it survives the block.
    WaitCursor hourglass;
    close();
    failure = screen ? PrintWindowImage(target, prompts) : PrintGraphOnly(target, prompts);
  }
  // The main window is the message's parent because the dialog has already been closed.
  if (failure)
    prompts.Message(target.PrintWindow(), QString::fromUtf8(kProgramTitle), *failure,
                    MessageIcon::None);
}

// The dialog stays open here. Both printing functions ask for the current printer when they run,
// so no printer is stored in the dialog.
void PrintDialog::Setup() {
  KeepWindowOpen keep(this);
  prompts_.PrinterSetup(this);
}

}  // namespace tolvane
