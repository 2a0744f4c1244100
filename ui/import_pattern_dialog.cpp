/*
 * Turns one or two measured antenna patterns into a new type in a pattern file, showing the result
 * before anything is written. A change of file, unit or normalisation goes through Reload, which
 * reads the files afresh, converts them into table_ and written_, then calls Plot and Recheck.
 * Recheck tries the name and table against the target file and sets okToImport_, which governs the
 * OK button. ImportClicked repeats that append for real and closes the dialog only when it
 * succeeds. When Plot and Recheck run, table_ and written_ are either both set or both empty.
 */
#include "ui/import_pattern_dialog.hpp"

#include <qcustomplot.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <new>
#include <string_view>
#include <utility>

#include "common/text_lines.hpp"
#include "platform/prompts.hpp"
#include "platform/qt_text.hpp"
#include "ui/exports.hpp"

namespace tolvane {
namespace {

// The command whose folder Browse starts in.
const QString kBrowseCommand = QStringLiteral("Import Pattern Browse");

// The graphs of the plot, in the legend's order.
enum PlotGraph { kHorizontalTable, kVerticalTable, kFirstMeasured, kSecondMeasured };

// Makes the start of a sentence from a bare reason; the caller adds the full stop. An empty reason
// stays empty, since there is no first letter to change.
QString Sentence(std::string_view reason) {
  QString s = QString::fromUtf8(reason.data(), static_cast<qsizetype>(reason.size()));
  if (!s.isEmpty()) s[0] = s[0].toUpper();
  return s;
}

// "FILE: line N: reason", as the batch tool says it.
QString FaultText(const ImportError& e) {
  QString s = FromPathBytes(e.file()) + QStringLiteral(": ");
  if (e.line() != 0) s += QStringLiteral("line %1: ").arg(e.line());
  return s + QString::fromStdString(e.reason());
}

// Sums up in one sentence what was read from a file. Parts the file left empty are dropped: an MSI
// file a.msi with no name, frequency, gain or horizontal block and 360 points gives "a.msi: MSI
// pattern; 360 VERTICAL points used."
QString Describe(const MeasuredPattern& p) {
  QString s = QFileInfo(FromPathBytes(p.file)).fileName() + QStringLiteral(": ");
  if (p.format == MeasuredPattern::Format::Msi) {
    s += QStringLiteral("MSI pattern");
    if (!Trim(p.name).empty()) s += QStringLiteral(" \"%1\"").arg(FromCp1252(Trim(p.name)));
    if (!p.frequency.empty()) s += QStringLiteral(", frequency ") + FromCp1252(p.frequency);
    if (!p.gain.empty()) s += QStringLiteral(", gain ") + FromCp1252(p.gain);
    s += QStringLiteral("; %1 VERTICAL points used").arg(p.points.size());
    // Tells the user that the azimuth data in the file plays no part in the new type, so that its
    // absence from the plot is no surprise.
    if (p.horizontalBlockPoints != 0) {
      s += QStringLiteral(", the HORIZONTAL block (azimuth pattern, %1 points) not used")
               .arg(p.horizontalBlockPoints);
    }
  } else {
    s += QStringLiteral("table of %1 points, %2")
             .arg(p.points.size())
             .arg(p.lossInDb ? QStringLiteral("loss in dB") : QStringLiteral("relative field"));
  }
  return s + QLatin1Char('.');
}

// A label that wraps its lines, in a frameless scroll area: a path too long for any line
// scrolls instead of widening the dialog past the screen.
QScrollArea* Scrolling(QLabel* label, QWidget* parent) {
  auto* area = new QScrollArea(parent);
  area->setFrameShape(QFrame::NoFrame);
  // The label must follow the area's width, or its word wrap would have no width to wrap to.
  area->setWidgetResizable(true);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Maximum keeps the area from growing past its size hint, so spare height in the dialog goes to
  // the plot.
  area->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  area->viewport()->setAutoFillBackground(false);
  // Two lines at least, without the height the scroll bars would claim.
  area->setMinimumHeight(2 * label->fontMetrics().lineSpacing());
  label->setAutoFillBackground(false);
  // The area takes ownership of the label here; the dialog's member pointer stays valid for as
  // long as the area lives.
  area->setWidget(label);
  return area;
}

// Sets the colour in both cases, because the same label shows a fault at one moment and a good
// result the next; setting only the red would leave it red.
void ShowAsFault(QLabel* label, bool fault) {
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, fault ? QColor(0xA0, 0, 0) : QColor(Qt::black));
  label->setPalette(p);
}

}  // namespace

// The order matters: the controls must exist before they are connected, and the initial choice of
// OptBoth is made before its toggled signal has a receiver. The closing Reload runs with empty
// paths, so it only fills the labels with a request for a file and leaves OK disabled.
ImportPatternDialog::ImportPatternDialog(QWidget* parent, Prompts& prompts, std::string target)
    : QDialog(parent), prompts_(prompts), target_(std::move(target)) {
  setObjectName(QStringLiteral("ImportPatternDialog"));
  setWindowTitle(QString::fromLatin1(kImportPatternTitle));
  setModal(true);
  CreateControls();
  ConnectAll();
  ShowSourceRows();
  Reload(false);
}

ImportPatternDialog::~ImportPatternDialog() = default;

void ImportPatternDialog::CreateControls() {
  // Sets the object name and returns the widget with its own type, so that creation, naming and
  // assignment fit in one expression.
  auto named = [](auto* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
  };
  // The radio buttons and fields made below have no parent at first; adding them to this group
  // box's grid gives them one. Sharing that parent is also what makes the two radio buttons
  // exclude each other.
  auto* source = named(new QGroupBox(QStringLiteral("Measured pattern"), this), "FraSource");
  auto* grid = new QGridLayout(source);
  OptBoth = named(new QRadioButton(QStringLiteral("One file for &both polarisations")), "OptBoth");
  OptSeparate = named(
      new QRadioButton(QStringLiteral("&Separate files for the horizontal and vertical component")),
      "OptSeparate");
  OptBoth->setChecked(true);
  OptBoth->setAccessibleDescription(QStringLiteral("One measured file gives both tables"));
  OptSeparate->setAccessibleDescription(
      QStringLiteral("One measured file for the horizontal table, another for the vertical"));
  // Builds one line of the grid and stores its three widgets through the reference parameters,
  // which are the dialog's members. The buddy makes the caption's mnemonic move the focus to the
  // field.
  auto row = [&](int r, QLabel*& label, const char* caption, const char* labelName,
                 QLineEdit*& field, const char* fieldName, QPushButton*& browse,
                 const char* browseName) {
    label = named(new QLabel(QString::fromUtf8(caption)), labelName);
    field = named(new QLineEdit, fieldName);
    field->setMinimumWidth(320);
    label->setBuddy(field);
    browse = named(new QPushButton(QStringLiteral("Browse...")), browseName);
    // A push button in a dialog is an auto-default button unless told otherwise, and Enter could
    // then open the file dialog instead of pressing OK.
    browse->setAutoDefault(false);
    grid->addWidget(label, r, 0);
    grid->addWidget(field, r, 1);
    grid->addWidget(browse, r, 2);
  };
  grid->addWidget(OptBoth, 0, 0, 1, 3);
  row(1, LblBoth, "&File:", "LblBoth", TxtBoth, "TxtBoth", CmdBrowseBoth, "CmdBrowseBoth");
  grid->addWidget(OptSeparate, 2, 0, 1, 3);
  row(3, LblHorizontal, "Hori&zontal:", "LblHorizontal", TxtHorizontal, "TxtHorizontal",
      CmdBrowseHorizontal, "CmdBrowseHorizontal");
  row(4, LblVertical, "&Vertical:", "LblVertical", TxtVertical, "TxtVertical", CmdBrowseVertical,
      "CmdBrowseVertical");
  TxtBoth->setAccessibleName(QStringLiteral("Measured pattern file"));
  TxtBoth->setAccessibleDescription(
      QStringLiteral("An MSI pattern file or a table of angle and field"));
  TxtHorizontal->setAccessibleName(QStringLiteral("Horizontal component file"));
  TxtHorizontal->setAccessibleDescription(
      QStringLiteral("The measured file of the horizontal table"));
  TxtVertical->setAccessibleName(QStringLiteral("Vertical component file"));
  TxtVertical->setAccessibleDescription(QStringLiteral("The measured file of the vertical table"));
  CmdBrowseBoth->setAccessibleName(QStringLiteral("Browse for the measured pattern file"));
  CmdBrowseBoth->setAccessibleDescription(QStringLiteral("Opens a file dialog for the file"));
  CmdBrowseHorizontal->setAccessibleName(
      QStringLiteral("Browse for the horizontal component file"));
  CmdBrowseHorizontal->setAccessibleDescription(QStringLiteral("Opens a file dialog for the file"));
  CmdBrowseVertical->setAccessibleName(QStringLiteral("Browse for the vertical component file"));
  CmdBrowseVertical->setAccessibleDescription(QStringLiteral("Opens a file dialog for the file"));
  ChkDb =
      named(new QCheckBox(QStringLiteral("Tables give the &loss in dB, not the relative field")),
            "ChkDb");
  ChkNormalise =
      named(new QCheckBox(QStringLiteral("&Normalise: the largest measured field becomes 1")),
            "ChkNormalise");
  ChkDb->setAccessibleDescription(QStringLiteral("The tables' second column is a loss in dB"));
  ChkNormalise->setAccessibleDescription(
      QStringLiteral("Both tables are divided by the largest measured field"));
  grid->addWidget(ChkDb, 5, 0, 1, 3);
  grid->addWidget(ChkNormalise, 6, 0, 1, 3);

  PatternPlot = named(new QCustomPlot(this), "PatternPlot");
  // The axis numbers keep a decimal point whatever the user's language.
  PatternPlot->setLocale(QLocale::c());
  // Small enough for an 800 x 600 screen with the rest of the dialog; it grows with the dialog.
  PatternPlot->setMinimumSize(360, 140);
  PatternPlot->setAccessibleName(QStringLiteral("Pattern plot"));
  PatternPlot->setAccessibleDescription(QStringLiteral(
      "Relative field against depression angle: the two tables the type will hold over the "
      "measured points"));
  PatternPlot->xAxis->setLabel(QStringLiteral("Depression angle (degrees below the horizon)"));
  PatternPlot->yAxis->setLabel(QStringLiteral("Relative field"));
  // Plot replaces the data but leaves these ranges alone, so pictures of different files can be
  // compared by eye. The 1.05 leaves a little room above a full field of 1.
  PatternPlot->xAxis->setRange(0, 90);
  PatternPlot->yAxis->setRange(0, 1.05);
  auto ticks = QSharedPointer<QCPAxisTickerFixed>::create();
  // A tick every 10 degrees puts labels at 0, 10 and so on up to 90, both ends of the axis
  // included.
  ticks->setTickStep(10);
  PatternPlot->xAxis->setTicker(ticks);
  struct Look {
    const char* name;
    QColor colour;
    Qt::PenStyle line;
    QCPScatterStyle::ScatterShape shape;
    double size;
  };
  // The order must match PlotGraph: Plot addresses the graphs by those values, and addGraph
  // numbers them in the order they are made here.
  const Look looks[] = {
      {"Horizontal (table)", QColor(0, 0, 160), Qt::SolidLine, QCPScatterStyle::ssCircle, 6},
      {"Vertical (table)", QColor(190, 0, 0), Qt::DashLine, QCPScatterStyle::ssCross, 7},
      {"Measured", QColor(110, 110, 110), Qt::NoPen, QCPScatterStyle::ssDisc, 3},
      {"Measured, vertical file", QColor(220, 130, 0), Qt::NoPen, QCPScatterStyle::ssDisc, 3},
  };
  for (const Look& look : looks) {
    QCPGraph* g = PatternPlot->addGraph();
    g->setName(QString::fromLatin1(look.name));
    QPen pen(look.colour);
    pen.setStyle(look.line);
    pen.setWidthF(look.line == Qt::NoPen ? 1 : 1.5);
    g->setPen(look.line == Qt::NoPen ? QPen(look.colour) : pen);
    // Measured points are shown as separate dots; a line between them would suggest values that
    // were not measured.
    if (look.line == Qt::NoPen) g->setLineStyle(QCPGraph::lsNone);
    g->setScatterStyle(QCPScatterStyle(look.shape, look.colour, look.size));
  }
  PatternPlot->legend->setVisible(true);
  PatternPlot->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignRight);

  LblSource = named(new QLabel(this), "LblSource");
  LblSource->setWordWrap(true);
  LblSource->setAccessibleName(QStringLiteral("Measured pattern read"));
  LblSource->setAccessibleDescription(QStringLiteral("What the dialog read from the files"));
  // Lets the user select and copy a path or a fault from the label.
  LblSource->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* nameLabel = named(new QLabel(QStringLiteral("&Type name:"), this), "LblName");
  TxtName = named(new QLineEdit(this), "TxtName");
  nameLabel->setBuddy(TxtName);
  TxtName->setAccessibleName(QStringLiteral("Type name"));
  TxtName->setAccessibleDescription(QStringLiteral("The new antenna type's name in the list"));
  LblResult = named(new QLabel(this), "LblResult");
  LblResult->setWordWrap(true);
  LblResult->setAccessibleName(QStringLiteral("Import result"));
  LblResult->setAccessibleDescription(QStringLiteral("Where the new type goes, or what is wrong"));
  LblResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
  Buttons =
      named(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this), "Buttons");

  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(nameLabel);
  nameRow->addWidget(TxtName, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(source);
  // The plot alone has a stretch factor in this column, so it takes the extra height when the
  // dialog is enlarged.
  layout->addWidget(PatternPlot, 1);
  layout->addWidget(Scrolling(LblSource, this));
  layout->addLayout(nameRow);
  layout->addWidget(Scrolling(LblResult, this));
  layout->addWidget(Buttons);
}

// Wires the controls so that a change in the input ends in Reload, while a change of the name
// alone needs only Recheck, which does not read the measured files again.
void ImportPatternDialog::ConnectAll() {
  // One connection covers both radio buttons, as choosing either of them toggles OptBoth.
  // Switching shows a fault in the label but opens no message, since the user has not just named a
  // file.
  connect(OptBoth, &QRadioButton::toggled, this, [this] {
    ShowSourceRows();
    Reload(false);
  });
  for (auto [field, browse] :
       {std::pair{TxtBoth, CmdBrowseBoth}, std::pair{TxtHorizontal, CmdBrowseHorizontal},
        std::pair{TxtVertical, CmdBrowseVertical}}) {
    // The init-capture copies the pointer under its own name, because C++17 does not let a lambda
    // capture a structured binding directly.
    connect(browse, &QPushButton::clicked, this, [this, field = field] { Browse(field); });
    // A typed path is read when the user leaves it, once per change.
    connect(field, &QLineEdit::textEdited, this, [field = field] { field->setModified(true); });
    connect(field, &QLineEdit::editingFinished, this, [this, field = field] {
      if (!field->isModified()) return;
      // Cleared before Reload, not after: a message box opened there can take the focus from the
      // field and raise editingFinished a second time, which then finds nothing to do.
      field->setModified(false);
      Reload(true);
    });
  }
  // The unit changes how the numbers in the file are read, so the file itself has to be loaded
  // again; the same values can be valid in one unit and a fault in the other, hence the message.
  connect(ChkDb, &QCheckBox::toggled, this, [this] { Reload(true); });
  connect(ChkNormalise, &QCheckBox::toggled, this, [this] { Reload(true); });
  // textEdited comes only from the user's typing, not from the setText in Reload, so a default
  // name never counts as typed. Emptying the field gives the name back to the program, and the
  // next Reload fills in a default again.
  connect(TxtName, &QLineEdit::textEdited, this,
          [this](const QString& text) { nameTyped_ = !text.trimmed().isEmpty(); });
  connect(TxtName, &QLineEdit::textChanged, this, &ImportPatternDialog::Recheck);
  // OK leads to ImportClicked and not straight to accept, so the dialog stays open when the append
  // fails.
  connect(Buttons, &QDialogButtonBox::accepted, this, &ImportPatternDialog::ImportClicked);
  connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void ImportPatternDialog::keyPressEvent(QKeyEvent* e) {
  // Enter in a path reads the file, so that its plot can be looked at; it is no OK.
  const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
  // A line edit has already emitted editingFinished for Enter, which read the file, and then
  // passes the key on to its parent. Left to QDialog, the key would press the default button.
  QWidget* focus = focusWidget();
  if (enter && (focus == TxtBoth || focus == TxtHorizontal || focus == TxtVertical)) {
    e->accept();
    return;
  }
  QDialog::keyPressEvent(e);
}

bool ImportPatternDialog::BothFromOneFile() const { return OptBoth->isChecked(); }

TableUnit ImportPatternDialog::Unit() const {
  return ChkDb->isChecked() ? TableUnit::LossDb : TableUnit::RelativeField;
}

// Enables the rows of the chosen mode and disables the others. The disabled fields keep their
// text, so switching back brings the earlier paths into use again.
void ImportPatternDialog::ShowSourceRows() {
  const bool both = BothFromOneFile();
  for (QWidget* w : {static_cast<QWidget*>(LblBoth), static_cast<QWidget*>(TxtBoth),
                     static_cast<QWidget*>(CmdBrowseBoth)}) {
    w->setEnabled(both);
  }
  for (QWidget* w :
       {static_cast<QWidget*>(LblHorizontal), static_cast<QWidget*>(TxtHorizontal),
        static_cast<QWidget*>(CmdBrowseHorizontal), static_cast<QWidget*>(LblVertical),
        static_cast<QWidget*>(TxtVertical), static_cast<QWidget*>(CmdBrowseVertical)}) {
    w->setEnabled(!both);
  }
}

// Lets the user pick a file for one field and reads it at once. The dialog starts from the path
// already in the field, or from the shared export folder when the field is blank; cancelling
// changes nothing.
void ImportPatternDialog::Browse(QLineEdit* field) {
  const FileDialogRequest request{QString::fromLatin1(kImportPatternTitle),
                                  QString::fromLatin1(kMeasuredPatternFilter), QString(),
                                  field->text().trimmed().isEmpty()
                                      ? ExportFolder::Of(this).Folder()
                                      : field->text().trimmed()};
  const std::optional<QString> chosen = prompts_.OpenFileName(this, request);
  if (!chosen) return;
  field->setText(*chosen);
  // The path is read right below, so leaving the field later must not read it again.
  field->setModified(false);
  // The folder is remembered only after a read without a fault. With separate files, one chosen
  // file is enough, as a path still missing is no fault; a fault in the other file, however,
  // counts against this choice too.
  if (Reload(true)) ExportFolder::Of(this).Worked(kBrowseCommand, *chosen);
}

void ImportPatternDialog::Report(const QString& text) {
  prompts_.Message(this, QString::fromLatin1(kImportPatternTitle), text, MessageIcon::None);
}

// Rebuilds everything derived from the files: patterns, tables, scale, default name, labels, plot
// and the OK button. Returns false only on a fault; a path not yet given returns true but leaves
// no table. With report set, a fault is also shown in a message, otherwise only in the label.
bool ImportPatternDialog::Reload(bool report) {
  // Everything is dropped first, so that a failure part of the way through cannot leave an earlier
  // file's data beside a new one's.
  first_.reset();
  second_.reset();
  table_.reset();
  written_.reset();
  scale_ = 1;

  const bool both = BothFromOneFile();
  struct Input {
    QLineEdit* field;
    std::optional<MeasuredPattern>* into;
    const char* role;
  };
  std::vector<Input> inputs;
  // With one file second_ stays empty, and the code below and in Plot takes that as the sign that
  // first_ serves both polarisations.
  if (both) {
    inputs.push_back({TxtBoth, &first_, "Both"});
  } else {
    inputs.push_back({TxtHorizontal, &first_, "Horizontal"});
    inputs.push_back({TxtVertical, &second_, "Vertical"});
  }

  QStringList lines;
  QString fault;
  bool complete = true;
  try {
    for (const Input& in : inputs) {
      const QString path = in.field->text().trimmed();
      // A blank path stops the conversion but not the loop, so the other file is still read and
      // described. With only the vertical file given, the label asks for the horizontal one and
      // sums up the vertical one.
      if (path.isEmpty()) {
        lines << QStringLiteral("%1: choose a pattern file.").arg(QLatin1String(in.role));
        complete = false;
        continue;
      }
      *in.into = LoadMeasuredPattern(PathBytes(path), Unit());
      lines << QStringLiteral("%1: ").arg(QLatin1String(in.role)) + Describe(**in.into);
    }
    if (complete) {
      const MeasuredPattern& h = *first_;
      const MeasuredPattern& v = second_ ? *second_ : *first_;
      // Also sets scale_, the factor by which Plot multiplies the measured points so that they lie
      // on the converted curves.
      table_ = ConvertPatterns(h, v, ChkNormalise->isChecked(), &scale_);
      // table_ is what gets appended to the file; written_ is the form that Plot draws.
      written_ = WrittenTable(*table_);
      if (ChkNormalise->isChecked()) {
        lines << QStringLiteral("Fields scaled by %1.").arg(scale_, 0, 'g', 6);
      }
    }
  } catch (const ImportError& e) {
    fault = FaultText(e);
  } catch (const std::bad_alloc&) {
    fault = QStringLiteral("There is not enough memory to read the pattern.");
  }
  // A throw can come after table_ was assigned. Recheck reads a set table_ as something to import,
  // so it must not survive a fault. first_ may stay set, and DefaultName can still use it.
  if (!fault.isEmpty()) {
    table_.reset();
    written_.reset();
  }

  if (!nameTyped_) {
    const QSignalBlocker once(TxtName);  // Recheck follows below
    TxtName->setText(DefaultName());
  }
  // A fault replaces the summary of any file that was read well, so the label shows either the
  // fault or the summaries.
  LblSource->setText(fault.isEmpty() ? lines.join(QLatin1Char('\n')) : fault);
  ShowAsFault(LblSource, !fault.isEmpty());
  Plot();
  Recheck();
  // Comes last, so that the labels, plot and OK button behind the message already show the new
  // state.
  if (report && !fault.isEmpty()) Report(fault);
  return fault.isEmpty();
}

// Proposes a name from the patterns read and the path in use; with separate files that is the
// horizontal one. A pattern that could not be read is passed as null.
QString ImportPatternDialog::DefaultName() const {
  const QString path = (BothFromOneFile() ? TxtBoth : TxtHorizontal)->text().trimmed();
  return QString::fromStdString(DefaultTypeName(first_ ? &*first_ : nullptr,
                                                second_ ? &*second_ : nullptr, path.toStdString()));
}

// Recheck and ImportClicked both take the name from here, so the bytes that were checked are the
// bytes that are written.
std::string ImportPatternDialog::NameBytes() const { return Cp1252(TxtName->text().trimmed()); }

// Decides whether OK may be pressed, and says why not. It runs on each change of the name, after
// each Reload and after a failed import. okToImport_ starts out false, so each path that does not
// reach a successful trial leaves OK disabled.
void ImportPatternDialog::Recheck() {
  okToImport_ = false;
  const QString fileName = QFileInfo(FromPathBytes(target_)).fileName();
  QString problem;
  if (!table_) {
    LblResult->clear();
  } else {
    const QString name = TxtName->text().trimmed();
    const std::string bytes = NameBytes();
    // A name that does not survive the trip to code page 1252 and back would be stored altered.
    // Greek letters such as alpha have no place in that code page, so a name with one is refused
    // here.
    if (FromCp1252(bytes) != name) {
      problem = QStringLiteral("The type name \"%1\" has characters a pattern file cannot hold.")
                    .arg(name);
    } else if (const std::string p = TypeNameProblem(bytes); !p.empty()) {
      problem = Sentence(p) + QLatin1Char('.');
    } else {
      try {
        // The trial run: the last argument is true here and false in ImportClicked. Faults in the
        // target file, or a name it refuses, thus show up while the user is still typing.
        const AppendResult r = AppendPatternType(target_, bytes, *table_, true);
        LblResult->setText(QStringLiteral("\"%1\" becomes type %2 of %3.")
                               .arg(name)
                               .arg(r.position + 1)
                               .arg(fileName));
        okToImport_ = true;
      } catch (const ImportError& e) {
        problem = FaultText(e);
      }
    }
    if (!problem.isEmpty()) LblResult->setText(problem);
  }
  ShowAsFault(LblResult, !problem.isEmpty());
  Buttons->button(QDialogButtonBox::Ok)->setEnabled(okToImport_);
}

// Empties the graphs and fills them again from written_ and the measured patterns. Without a
// converted table the plot stays empty, even if one of two files was read.
void ImportPatternDialog::Plot() {
  for (int g = 0; g < PatternPlot->graphCount(); ++g) PatternPlot->graph(g)->data()->clear();
  if (written_) {
    QVector<double> angles, horizontal, vertical;
    for (int k = 0; k < kPatternPoints; ++k) {
      // The angle follows from the index alone: entry k lies k steps below the horizon, starting
      // at 0 degrees.
      angles << kPatternStepDegrees * k;
      horizontal << written_->Horizontal[k];
      vertical << written_->Vertical[k];
    }
    PatternPlot->graph(kHorizontalTable)->setData(angles, horizontal, true);
    PatternPlot->graph(kVerticalTable)->setData(angles, vertical, true);
    auto measured = [this](const MeasuredPattern& p, int graph) {
      QVector<double> a, f;
      for (const MeasuredPoint& point : p.points) {
        // Points outside the axis range are left out of the picture only; the conversion has
        // already had the whole pattern.
        if (point.angle < 0 || point.angle > 90) continue;
        a << point.angle;
        // With a scale of 1.25, a measured field of 0.8 is drawn at 1.0, where the normalised
        // table has it.
        f << point.field * scale_;
      }
      // The true tells QCustomPlot that the keys are already sorted, so the points must come in
      // ascending angle.
      PatternPlot->graph(graph)->setData(a, f, true);
    };
    // A set written_ implies that first_ was read, so it can be dereferenced without a test.
    measured(*first_, kFirstMeasured);
    if (second_) measured(*second_, kSecondMeasured);
  }
  // The measured points of a second file only when there is one.
  PatternPlot->graph(kFirstMeasured)
      ->setName(second_ ? QStringLiteral("Measured, horizontal file") : QStringLiteral("Measured"));
  QCPGraph* second = PatternPlot->graph(kSecondMeasured);
  // Both conditions are needed: second_ can be set while a missing first file leaves nothing to
  // draw. Adding or removing an entry twice does no harm.
  if (second_ && written_) {
    second->addToLegend();
  } else {
    second->removeFromLegend();
  }
  PatternPlot->replot();
}

// Joins the two labels as last set by Reload and Recheck; the second part is empty while there is
// no table.
QString ImportPatternDialog::statusText() const {
  return LblSource->text() + QLatin1Char('\n') + LblResult->text();
}

void ImportPatternDialog::ImportClicked() {
  // okToImport_ is set only when table_ holds a value, so this test also guards the dereference
  // below.
  if (!okToImport_) return;
  // The pattern file is read again: what another program put there meanwhile is kept, and a
  // name taken since is refused.
  try {
    // Assigned only when the append returns, so a failed attempt leaves appended_ as it was.
    appended_ = AppendPatternType(target_, NameBytes(), *table_, false);
  } catch (const ImportError& e) {
    Report(FaultText(e) + QStringLiteral("\r\nNothing was written."));
    // The target may have changed since the last check, so the label and the OK button are brought
    // up to date with it.
    Recheck();
    return;
  } catch (const std::bad_alloc&) {
    Report(QStringLiteral("There is not enough memory to write %1.\r\nNothing was written.")
               .arg(FromPathBytes(target_)));
    Recheck();
    return;
  }
  accept();
}

}  // namespace tolvane
