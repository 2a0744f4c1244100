/*
 * Shows a curve file's distances and power densities as a two-column list in its own window, with
 * the row of the highest density selected. ReadDataList turns the file into tab-separated entries
 * and finds that row; FillList measures the entries, gives the column widths to the delegate that
 * paints them and then fills the model. The file is read at the first show, not in the
 * constructor. LayoutDataList works out the sizes in twips from the window's outer size, and
 * ApplyLayout turns them into pixels at each resize.
 */
#include "dialogs/data_list.hpp"

#include <QApplication>
#include <QFrame>
#include <QListView>
#include <QMenuBar>
#include <QPainter>
#include <QResizeEvent>
#include <QSet>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <exception>
#include <string>

#include "common/messages.hpp"
#include "common/number_format.hpp"
#include "dialogs/window_support.hpp"
#include "files/curve_file.hpp"
#include "platform/prompts.hpp"

namespace tolvane {

namespace {

// Shows each tab-separated field of an entry at a fixed column, so that the distances and
// power densities stand in two columns whatever their lengths.
class TabColumnsDelegate : public QStyledItemDelegate {
 public:
  explicit TabColumnsDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

  // Takes pixels: the step from one field to the next and the width of the second field. It asks
  // for no repaint or new layout, so it is called before the model is filled.
  void SetColumns(int column, int width) {
    column_ = column;
    width_ = width;
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = opt.text;
    // The text is copied first and then cleared, so that the style draws just the background and
    // the selection; otherwise the raw entry would show beneath the fields.
    opt.text.clear();
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    painter->save();
    painter->setFont(opt.font);
    const bool selected = opt.state & QStyle::State_Selected;
    painter->setPen(opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    const QRect rect = opt.rect.adjusted(kMargin, 0, -kMargin, 0);
    const QStringList fields = text.split(QLatin1Char('\t'));
    int x = rect.left();
    for (const QString& field : fields) {
      // The tab that closes each entry yields an empty last field, which needs no drawing.
      if (!field.isEmpty()) {
        painter->drawText(QRect(x, rect.top(), rect.right() - x, rect.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, field);
      }
      x += column_;
    }
    painter->restore();
  }

  // The index is ignored, so all rows get the same size, as the list's uniform item sizes require.
  // With the starting values the width is 80 + 80 + 6 = 166.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    const QFontMetrics metrics(option.font);
    return QSize(column_ + width_ + 2 * kMargin, metrics.height() + 2);
  }

 private:
  static constexpr int kMargin = 3;
  int column_ = 80;
  int width_ = 80;
};

// Widest of the texts. Digits share one advance in the list's font, so texts of the same
// shape (digits alike) have the same width and only the distinct shapes are measured.
int WidestText(const QFontMetrics& metrics, const QStringList& texts) {
  QSet<QString> shapes;
  for (const QString& text : texts) {
    QString shape = text;
    for (QChar& c : shape) {
      // "12.5" and "98.7" both become "00.0" and are measured once, which keeps a long list quick
      // to open.
      if (c.isDigit()) c = QLatin1Char('0');
    }
    shapes.insert(shape);
  }
  int widest = 0;
  for (const QString& shape : shapes) widest = std::max(widest, metrics.horizontalAdvance(shape));
  return widest;
}

}  // namespace

DataListContents ReadDataList(const std::string& curveFilePath,
                              const std::optional<DataListUnit>& unit) {
  DataListContents contents;
  std::vector<CurvePoint> points;
  try {
    // Only the lines the list can show are read: a huge file must not freeze the window.
    points = ReadCurvePoints(curveFilePath, kMaxDataListLines);
  } catch (const std::exception&) {
    return contents;  // no file (yet) or unreadable: an empty list
  }
  const int count = static_cast<int>(points.size());
  contents.entries.reserve(count);
  double maximum = 0;
  std::string entry;
  for (int line = 0; line < count; ++line) {
    const CurvePoint& point = points[line];
    entry.clear();
    AppendGeneral(entry, point.x);
    entry += '\t';
    AppendGeneral(
        entry, unit
                   ? ConvertDensity(point.p, unit->unit, unit->generalPublicLimit).value_or(point.p)
                   : point.p);
    // FillList counts on this closing tab when it cuts the density out of the entry.
    entry += '\t';
    contents.entries.append(
        QString::fromLatin1(entry.data(), static_cast<qsizetype>(entry.size())));
    // Compares the file's own values, not the converted ones. The first of several equal maxima
    // wins, and without a value above 0 maximumLine keeps its initial value.
    if (point.p > maximum) {
      maximum = point.p;
      contents.maximumLine = line;
    }
  }
  return contents;
}

// All sizes are in twips, and a small window can make some of them negative. An outer size of 3690
// by 3240, if the minimum height is no greater, gives a panel of 3510 by 2490 and a list of 3330
// by 2295.
DataListLayout LayoutDataList(int outerWidth, int outerHeight) {
  DataListLayout layout;
  layout.windowHeight = std::max(outerHeight, kDataListMinimumHeight);
  layout.panelWidth = outerWidth - 180;
  layout.listWidth = layout.panelWidth - 180;
  layout.listHeight = layout.windowHeight - 945;
  layout.panelHeight = layout.listHeight + 195;
  return layout;
}

DataList::DataList(const std::string& curveFilePath, Prompts& prompts, QWidget* mainWindow,
                   std::optional<DataListUnit> unit)
    : QMainWindow(mainWindow, Qt::Window),
      curveFilePath_(curveFilePath),
      unit_(unit),
      prompts_(prompts) {
  setObjectName(QStringLiteral("Form3"));
  setWindowTitle(QStringLiteral("Data List"));
  if (unit_) {
    // A percent without its limit stays in the curve's own unit.
    const DensityUnit shown =
        unit_->unit == DensityUnit::PercentOfGeneralPublic && !unit_->generalPublicLimit
            ? DensityUnit::MicrowattsPerCm2
            : unit_->unit;
    // Stored back so that FillList converts to the same unit that the title names.
    unit_->unit = shown;
    const std::string_view label = UnitLabel(shown);
    setWindowTitle(QStringLiteral("Data List - site total in ") +
                   QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size())));
  }
  setFont(ProgramFont(9.75));
  PaintLightGrey(this);

  mFile = menuBar()->addMenu(QStringLiteral("&File"));
  mFile->setObjectName(QStringLiteral("mFile"));
  mHelp = mFile->addAction(QStringLiteral("&Help..."));
  mHelp->setObjectName(QStringLiteral("mHelp"));
  mBlank = mFile->addSeparator();
  mBlank->setObjectName(QStringLiteral("mBlank"));
  mPrint = mFile->addAction(QStringLiteral("&Print Data"));
  mPrint->setObjectName(QStringLiteral("mPrint"));
  mBlank2 = mFile->addSeparator();
  mBlank2->setObjectName(QStringLiteral("mBlank2"));
  mExit = mFile->addAction(QStringLiteral("E&xit"));
  mExit->setObjectName(QStringLiteral("mExit"));

  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("client"));
  PaintLightGrey(client);
  setCentralWidget(client);

  Panel3D1 = new QFrame(client);
  Panel3D1->setObjectName(QStringLiteral("Panel3D1"));
  Panel3D1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel3D1->setLineWidth(2);
  PaintLightGrey(Panel3D1);
  Panel3D1->setGeometry(TwipsToPixelsX(this, 45), TwipsToPixelsY(this, 45),
                        TwipsToPixelsX(this, 3570), TwipsToPixelsY(this, 3120));

  List1 = new QListView(Panel3D1);
  List1->setObjectName(QStringLiteral("List1"));
  List1->setGeometry(TwipsToPixelsX(this, 90), TwipsToPixelsY(this, 75), TwipsToPixelsX(this, 3375),
                     TwipsToPixelsY(this, 2670));
  List1->setSelectionMode(QAbstractItemView::SingleSelection);
  List1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  List1->setUniformItemSizes(true);
  List1->setLayoutMode(QListView::SinglePass);
  QPalette listPalette = List1->palette();
  listPalette.setColor(QPalette::Base, kLightGrey);
  listPalette.setColor(QPalette::Text, Qt::black);
  List1->setPalette(listPalette);
  // The view does not own its delegate or its model, so both get List1 as parent and go with it.
  // FillList casts the delegate back to this type, so another type must not be installed without
  // changing it there.
  List1->setItemDelegate(new TabColumnsDelegate(List1));
  model_ = new QStringListModel(List1);
  List1->setModel(model_);
  List1->setFocus();

  connect(mHelp, &QAction::triggered, this, [this] {
    // The guard has to exist before the message opens and last until it is answered; as a local of
    // the handler it does both.
    KeepWindowOpen keep(this);
    prompts_.Message(this, QString::fromUtf8(kProgramTitle),
                     QStringLiteral("The highlighted line is the maximum value."),
                     MessageIcon::None);
  });
  connect(mPrint, &QAction::triggered, this, [this] {
    KeepWindowOpen keep(this);
    prompts_.Message(this, QString::fromUtf8(kProgramTitle),
                     QStringLiteral("In order to print this data please save the data with the "
                                    "\"File-Save As\" menu command.  Then print it with a word "
                                    "processor.  "),
                     MessageIcon::None);
  });
  connect(mExit, &QAction::triggered, this, &QWidget::close);

  // This first value is the outer minimum; ApplyLayout lowers it by the height of the frame.
  setMinimumHeight(TwipsToPixelsY(this, kDataListMinimumHeight));
  move(TwipsToPixelsX(this, 2520), TwipsToPixelsY(this, 1920));
  // The stored size is the outer one: the frame is taken off once it is known.
  const QSize outer(TwipsToPixelsX(this, 3690), TwipsToPixelsY(this, 3240));
  resize(outer);
  // Until the window has its frame, frameGeometry equals the plain geometry and a layout made from
  // it is provisional, hence ApplyLayout is handed over to be run again.
  KeepOuterSize(this, outer, [this] { ApplyLayout(); });
  CloseWhenOtherProgramWindowActivates(this);
}

void DataList::FillList() {
  DataListContents contents = ReadDataList(curveFilePath_, unit_);
  const QFontMetrics metrics(List1->font());
  QStringList distances, powers;
  distances.reserve(contents.entries.size());
  powers.reserve(contents.entries.size());
  for (const QString& entry : contents.entries) {
    const qsizetype tab = entry.indexOf(QLatin1Char('\t'));
    distances.append(entry.left(tab));
    // Leaves out both tabs: "100\t0.5\t" has 8 characters with the first tab at 3, so 3 characters
    // from position 4 give "0.5".
    powers.append(entry.mid(tab + 1, entry.size() - tab - 2));
  }
  const int gap = metrics.horizontalAdvance(QStringLiteral("00"));
  // The distance column is as wide as its longest text plus two digits, but at least eight average
  // characters, so that short distances do not crowd the densities.
  static_cast<TabColumnsDelegate*>(List1->itemDelegate())
      ->SetColumns(std::max(WidestText(metrics, distances) + gap, 8 * metrics.averageCharWidth()),
                   WidestText(metrics, powers));

  // Filled after the widths are set: the new list makes the view ask for the row size again, and
  // it then gets the right one.
  model_->setStringList(contents.entries);
  // An empty list has no row to select, and maximumLine would point at nothing.
  if (!contents.entries.isEmpty()) {
    const QModelIndex maximum = model_->index(contents.maximumLine);
    // Making the row current also selects it, and this is the highlighted line that the help
    // message speaks of.
    List1->setCurrentIndex(maximum);
    List1->scrollTo(maximum, QAbstractItemView::EnsureVisible);
  }
  // Set after an empty or failed read too, so showing the same window again does not retry the
  // file.
  filled_ = true;
}

void DataList::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Read once per opening: the window closes when the user leaves it, and a refill on the
  // return from its own message boxes would lose the user's place in a long list.
  if (!filled_) FillList();
}

// ApplyLayout uses Panel3D1 and List1 without a check, so the constructor creates both before it
// sets a size.
void DataList::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  ApplyLayout();
}

void DataList::ApplyLayout() {
  // The rule works on the outer size; the title bar and borders are the frame margins.
  const QSize frameExtra = frameGeometry().size() - size();
  const DataListLayout layout = LayoutDataList(PixelsToTwipsX(this, frameGeometry().width()),
                                               PixelsToTwipsY(this, frameGeometry().height()));
  // Qt's minimum height leaves out the frame, while the rule's includes it: with 30 pixels of
  // title bar and borders the client minimum is 30 pixels less.
  const int minimumClient = TwipsToPixelsY(this, kDataListMinimumHeight) - frameExtra.height();
  // A new minimum can resize the window and lead back here through resizeEvent; the comparison
  // keeps that from repeating.
  if (minimumHeight() != minimumClient) setMinimumHeight(std::max(minimumClient, 0));
  // A negative size would be refused: that step is skipped, the others still run.
  QSize panel = Panel3D1->size();
  // Both start from the present sizes, so a skipped step leaves that side as it was. An outer
  // width of 300 gives a panel width of 120 and a list width of -60: the panel shrinks and the
  // list keeps its width.
  QSize list = List1->size();
  if (layout.panelWidth >= 0) panel.setWidth(TwipsToPixelsX(this, layout.panelWidth));
  if (layout.listWidth >= 0) list.setWidth(TwipsToPixelsX(this, layout.listWidth));
  if (layout.listHeight >= 0) list.setHeight(TwipsToPixelsY(this, layout.listHeight));
  if (layout.panelHeight >= 0) panel.setHeight(TwipsToPixelsY(this, layout.panelHeight));
  List1->resize(list);
  Panel3D1->resize(panel);
}

}  // namespace tolvane
