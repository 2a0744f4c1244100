/*
 * Edits a site in tables, opens and saves its file, and gives callers the checked and loaded site.
 * The table is the store: Description turns cells and their hidden roles back into a
 * SiteDescription, from which both Load and the file text are made. Paths are held whole and made
 * relative to the site file only for writing and for the pattern cells, so path_ must be right
 * before rows are filled. Unsaved changes are found by comparing FileText with savedText_. Single
 * texts are checked as they are entered, the site as a whole in Load.
 */
#include "ui/site_window.hpp"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "calc/exposure_limits.hpp"
#include "calc/model.hpp"
#include "calc/model_rules.hpp"
#include "common/failure.hpp"
#include "common/lenient_number.hpp"
#include "common/number_format.hpp"
#include "files/model_file.hpp"
#include "files/safe_write.hpp"
#include "files/site_file_writer.hpp"
#include "files/site_loader.hpp"
#include "platform/prompts.hpp"
#include "platform/qt_text.hpp"
#include "ui/exports.hpp"
#include "ui/receptor_table.hpp"

namespace tolvane {
namespace {

const QString kTitle = QStringLiteral("Site");
const QString kAddModelCommand = QStringLiteral("Add from Model File");
// Holds the whole path of the row's model file. Whether it is empty also tells Description if the
// row's values come from a model file or from the cells.
constexpr int kModelPathRole = Qt::UserRole;
// The azimuth pattern as a whole path; the cell shows it as the site file gives it.
constexpr int kPatternPathRole = Qt::UserRole + 1;
// The last text of a numeric cell that was a number, put back when an edit is not one.
constexpr int kGoodTextRole = Qt::UserRole + 2;

// The numeric columns as a message names them.
QString NumericField(int column) {
  // An empty result also serves FillRow and CheckCell as the test for a column that is not
  // numeric. A numeric column not listed here would be neither checked nor given a text to fall
  // back on.
  switch (column) {
    case kSiteFrequency:
      return QStringLiteral("frequency");
    case kSiteHorizontalErp:
      return QStringLiteral("horizontal ERP");
    case kSiteVerticalErp:
      return QStringLiteral("vertical ERP");
    case kSiteHeight:
      return QStringLiteral("antenna height");
    case kSiteElements:
      return QStringLiteral("number of elements");
    case kSiteSpacing:
      return QStringLiteral("element spacing");
    case kSiteX:
      return QStringLiteral("x position");
    case kSiteY:
      return QStringLiteral("y position");
    case kSiteOrientation:
      return QStringLiteral("orientation");
    default:
      return {};
  }
}

QString Number(double v) { return QString::fromStdString(FormatGeneral(v)); }
// A cell without an item reads as 0. Reading can be lenient because CheckCell has already turned
// back typed text that is not an exact number.
double Read(const QTableWidget* t, int row, int column) {
  const QTableWidgetItem* item = t->item(row, column);
  return item ? ParseLenientNumber(Cp1252(item->text())) : 0;
}

// While a whole site goes into the table its columns are not fitted to their contents row by
// row (in a shown window that took minutes for a few thousand antennas), but once at the end.
class BulkFill {
 public:
  explicit BulkFill(QTableWidget* table) : table_(table) {
    table_->setUpdatesEnabled(false);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  }
  // Runs on each way out of the scope, early returns and exceptions included. The columns are
  // fitted while updates are still off, so the table is painted with its final widths.
  ~BulkFill() {
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->setUpdatesEnabled(true);
  }
  BulkFill(const BulkFill&) = delete;
  BulkFill& operator=(const BulkFill&) = delete;

 private:
  QTableWidget* table_;
};

}  // namespace

SiteWindow::SiteWindow(Parts parts, QWidget* parent)
    : QWidget(parent, Qt::Window),
      prompts_(parts.prompts),
      antennaTypes_(std::move(parts.antennaTypes)),
      patternPath_(std::move(parts.patternPath)) {
  setObjectName(QStringLiteral("SiteWindow"));
  setWindowTitle(kTitle);

  distance_ = new QLineEdit(this);
  distance_->setObjectName(QStringLiteral("SiteDistance"));
  distance_->setAccessibleName(QStringLiteral("Distance (m)"));
  distance_->setAccessibleDescription(QStringLiteral("How far from the antennas the graph goes"));
  points_ = new QLineEdit(this);
  points_->setObjectName(QStringLiteral("SitePoints"));
  points_->setAccessibleName(QStringLiteral("Sample points"));
  points_->setAccessibleDescription(QStringLiteral("The number of sample intervals of the graph"));
  auto* axis = new QFormLayout;
  axis->addRow(QStringLiteral("&Distance (m):"), distance_);
  axis->addRow(QStringLiteral("Sample &points:"), points_);

  table_ = new QTableWidget(0, kSiteColumns, this);
  table_->setObjectName(QStringLiteral("SiteTable"));
  table_->setAccessibleName(QStringLiteral("Antennas"));
  table_->setAccessibleDescription(
      QStringLiteral("One row per antenna of the site, its values or its model file"));
  table_->setHorizontalHeaderLabels(
      {QStringLiteral("Name"), QStringLiteral("Frequency (MHz)"), QStringLiteral("Model File"),
       QStringLiteral("Horizontal ERP (W)"), QStringLiteral("Vertical ERP (W)"),
       QStringLiteral("Antenna Height (m)"), QStringLiteral("Antenna Type"),
       QStringLiteral("Number of Elements"), QStringLiteral("Element Spacing"),
       QStringLiteral("x East (m)"), QStringLiteral("y North (m)"),
       QStringLiteral("Azimuth Pattern"), QStringLiteral("Orientation (\u00B0)")});
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Tab leaves the table for the buttons, in reading order; the arrows move among the cells.
  table_->setTabKeyNavigation(false);
  table_->installEventFilter(this);

  receptors_ = new ReceptorTable(prompts_, this);

  auto button = [this](const char* caption, const char* name) {
    auto* b = new QPushButton(QString::fromUtf8(caption), this);
    b->setObjectName(QString::fromLatin1(name));
    return b;
  };
  QPushButton* add = button("&Add", "SiteAdd");
  QPushButton* addModel = button("Add from &Model File...", "SiteAddModel");
  QPushButton* remove = button("&Remove", "SiteRemove");
  QPushButton* update = button("Update &Graph", "SiteUpdate");
  QPushButton* addReceptor = button("Add Re&ceptor", "SiteAddReceptor");
  QPushButton* removeReceptor = button("Remo&ve Receptor", "SiteRemoveReceptor");
  addReceptor->setAccessibleDescription(QStringLiteral("Adds a place where people are"));
  removeReceptor->setAccessibleDescription(QStringLiteral("Removes the selected receptor"));
  add->setAccessibleDescription(QStringLiteral("Adds an antenna row"));
  addModel->setAccessibleDescription(QStringLiteral("Adds an antenna taken from a model file"));
  remove->setAccessibleDescription(QStringLiteral("Removes the selected antenna rows"));
  update->setAccessibleDescription(QStringLiteral("Draws the site's total in the main window"));
  connect(add, &QPushButton::clicked, this, &SiteWindow::CmdAdd);
  connect(addModel, &QPushButton::clicked, this, &SiteWindow::CmdAddFromModelFile);
  connect(remove, &QPushButton::clicked, this, &SiteWindow::CmdRemove);
  connect(update, &QPushButton::clicked, this, &SiteWindow::UpdateRequested);
  // itemChanged comes for changes made by code as well as by the user. A method that rewrites a
  // cell in answer to it therefore blocks the table's signals first, or it would be called again
  // for its own change.
  connect(table_, &QTableWidget::itemChanged, this, &SiteWindow::CheckCell);
  connect(addReceptor, &QPushButton::clicked, receptors_, &ReceptorTable::CmdAdd);
  connect(removeReceptor, &QPushButton::clicked, receptors_, &ReceptorTable::CmdRemove);
  for (QLineEdit* field : {distance_, points_}) {
    connect(field, &QLineEdit::editingFinished, this, [this, field] { CheckAxisField(field); });
  }

  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {add, addModel, remove}) buttons->addWidget(b);
  buttons->addStretch(1);
  buttons->addWidget(update);
  // In reading order: the receptors come below the antennas' buttons.
  setTabOrder(update, receptors_);
  setTabOrder(receptors_, addReceptor);
  setTabOrder(addReceptor, removeReceptor);
  auto* receptorButtons = new QHBoxLayout;
  receptorButtons->addWidget(addReceptor);
  receptorButtons->addWidget(removeReceptor);
  receptorButtons->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(axis);
  layout->addWidget(table_, 2);
  layout->addLayout(buttons);
  layout->addWidget(receptors_, 1);
  layout->addLayout(receptorButtons);
  // Within an 800 x 600 screen; the tables scroll.
  resize(760, 480);
}

SiteWindow::~SiteWindow() {
  // A field losing the focus as the window goes would be checked against members already gone.
  for (QObject* sender : {static_cast<QObject*>(distance_), static_cast<QObject*>(points_),
                          static_cast<QObject*>(table_)}) {
    sender->disconnect(this);
  }
}

void SiteWindow::ShowInFront() {
  // Only the minimized flag is taken out, so a window that was maximized before comes back
  // maximized.
  if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  raise();
  activateWindow();
}

void SiteWindow::Message(const QString& text) {
  prompts_.Message(this, kTitle, text, MessageIcon::None);
}

int SiteWindow::AddRow(const SiteEntry& e, const std::string& modelFile) {
  const int row = table_->rowCount();
  table_->insertRow(row);
  FillRow(row, e, modelFile);
  return row;
}

// Replaces the items of the whole row, which must exist already. Description takes the name, model
// and pattern items without a null test, so a row has to pass through here before it is read.
void SiteWindow::FillRow(int row, const SiteEntry& e, const std::string& modelFile,
                         const std::string& azimuthPattern) {
  auto set = [&](int column, const QString& text, bool editable) {
    auto* item = new QTableWidgetItem(text);
    // The first text is also the first fallback: without it, a bad edit in a fresh cell would be
    // put back to an empty text.
    if (editable && !NumericField(column).isEmpty()) item->setData(kGoodTextRole, text);
    if (!editable) {
      item->setFlags(item->flags() & ~Qt::ItemIsEditable);
      item->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
    }
    table_->setItem(row, column, item);
  };
  set(kSiteName, QString::fromStdString(e.name), true);
  // The place on the plan is the site's, whatever gives the antenna's values.
  set(kSiteX, Number(e.x), true);
  set(kSiteY, Number(e.y), true);
  set(kSiteOrientation, Number(e.orientation), true);
  const QString pattern = FromPathBytes(azimuthPattern);
  auto* patternItem = new QTableWidgetItem(PatternText(pattern));
  // The role carries the whole path, while the cell's text may be relative. Description reads only
  // the role, so the two must be set together.
  patternItem->setData(kPatternPathRole, pattern);
  patternItem->setToolTip(pattern);
  table_->setItem(row, kSiteAzimuthPattern, patternItem);
  set(kSiteFrequency, Number(e.frequencyMHz), true);
  const bool fromModel = !modelFile.empty();
  set(kSiteModelFile, fromModel ? QFileInfo(FromPathBytes(modelFile)).fileName() : QString(),
      false);
  if (fromModel) {
    table_->item(row, kSiteModelFile)->setData(kModelPathRole, FromPathBytes(modelFile));
    table_->item(row, kSiteModelFile)->setToolTip(FromPathBytes(modelFile));
    for (int c : {kSiteHorizontalErp, kSiteVerticalErp, kSiteHeight, kSiteType, kSiteElements,
                  kSiteSpacing}) {
      set(c, QString::fromLatin1(kFromModelFile), false);
    }
    return;
  }
  set(kSiteHorizontalErp, Number(e.horizontalErp), true);
  set(kSiteVerticalErp, Number(e.verticalErp), true);
  set(kSiteHeight, Number(e.antennaHeight), true);
  set(kSiteType, QString(), false);
  auto* type = new QComboBox(table_);
  // A list's accessible name is its current entry: the row goes into the description.
  type->setAccessibleDescription(QStringLiteral("Antenna type of row %1").arg(row + 1));
  for (const std::string& name : antennaTypes_) type->addItem(FromCp1252(name));
  // Type numbers count from 1 and list entries from 0: type 3 selects entry 2. Type 0 gives -1,
  // which leaves the list without a choice, and with five types a 9 is held at entry 4. With an
  // empty list both bounds are -1.
  type->setCurrentIndex(std::clamp(e.antennaType - 1, -1, type->count() - 1));
  // Not a stop of its own for Tab: each row's would come after the buttons.
  type->setFocusPolicy(Qt::ClickFocus);
  table_->setCellWidget(row, kSiteType, type);
  set(kSiteElements, Number(e.elements), true);
  set(kSiteSpacing, Number(e.spacing), true);
}

// Gives the cell's text relative to the site file's folder, once there is a site file. With the
// site in /s/a, the pattern /s/p/x.txt is shown as ../p/x.txt. Only the names are compared, so
// neither file has to exist.
QString SiteWindow::PatternText(const QString& wholePath) const {
  if (wholePath.isEmpty() || path_.empty()) return wholePath;
  const std::filesystem::path folder = std::filesystem::path(path_).parent_path();
  return FromPathBytes(
      std::filesystem::path(PathBytes(wholePath)).lexically_proximate(folder).string());
}

void SiteWindow::ShowPatternPaths() {
  // setText raises itemChanged, which would send each cell through TakePattern as if the user had
  // typed it.
  const QSignalBlocker quiet(table_);
  for (int row = 0; row < table_->rowCount(); ++row) {
    QTableWidgetItem* item = table_->item(row, kSiteAzimuthPattern);
    if (item) item->setText(PatternText(item->data(kPatternPathRole).toString()));
  }
}

// Takes a whole path, or an empty one for none. Nothing is redrawn here; once the site has a file,
// the change shows in Modified through the file text.
void SiteWindow::SetBackground(const std::string& wholePath) { background_ = wholePath; }

void SiteWindow::SetAxis(double distance, std::int16_t points) {
  // Setting a text from code does not raise editingFinished, so CheckAxisField will not record
  // these values. The texts to fall back on have to be stored here.
  goodDistance_ = Number(distance);
  goodPoints_ = QString::number(points);
  distance_->setText(goodDistance_);
  points_->setText(goodPoints_);
}

// Starts a new site of one antenna. With path_ cleared the site no longer belongs to an earlier
// file, and Modified counts it as unsaved from its first row on. settled_ goes back to false so
// that closing asks again.
void SiteWindow::StartWith(const SiteEntry& first, double distance, std::int16_t points) {
  const BulkFill fill(table_);
  table_->setRowCount(0);
  receptors_->setRowCount(0);
  path_.clear();
  origin_.reset();
  background_.clear();
  savedText_.clear();
  settled_ = false;
  SetAxis(distance, points);
  AddRow(first, {});
}

// The file is read in full before anything in the window changes, so a file that cannot be read
// leaves the present site as it was.
bool SiteWindow::Open(const std::string& path) {
  SiteDescription site;
  try {
    site = ReadSiteFile(path);
  } catch (const SiteFileError& e) {
    Message(QString::fromStdString(e.what()));
    return false;
  }
  const BulkFill fill(table_);
  table_->setRowCount(0);
  // Set before the rows are filled, because PatternText shortens the pattern paths against it and
  // TakePattern resolves them against it.
  path_ = path;
  SetAxis(site.distance, site.points);
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  // All rows at once: one by one, each would move every row after it in the view.
  table_->setRowCount(static_cast<int>(site.antennas.size()));
  for (std::size_t row = 0; row < site.antennas.size(); ++row) {
    const SiteEntry& e = site.antennas[row];
    const auto whole = [&](const std::optional<std::string>& file) {
      // Joining with the folder leaves an absolute path as it is. For a site in /s/plan,
      // "../m/a.tol" becomes /s/m/a.tol. A missing entry becomes an empty string, which FillRow
      // takes for no file.
      return file ? (folder / *file).lexically_normal().string() : std::string();
    };
    FillRow(static_cast<int>(row), e, whole(e.modelPath), whole(e.azimuthPattern));
  }
  receptors_->SetReceptors(site.receptors);
  // Origin and background must be in place before savedText_ is taken, since they are part of the
  // description it is made from. Set later, they would make a freshly opened site look changed.
  origin_ = site.origin;
  background_ = site.background ? (folder / *site.background).lexically_normal().string() : "";
  // As read, not as the file spells it: a file written by hand is no change.
  savedText_ = FileText();
  settled_ = false;
  setWindowTitle(kTitle + QStringLiteral(" - ") + QFileInfo(FromPathBytes(path)).fileName());
  ExportFolder::Of(this).Worked(QStringLiteral("Open Site"), FromPathBytes(path));
  return true;
}

// Without relativeTo the files keep the whole paths of the table, which is what Load works with.
// With it, they are made relative to that file's folder, as Save and FileText need them. Values
// are read as they stand; refusing them is left to Load.
SiteDescription SiteWindow::Description(const std::optional<std::string>& relativeTo) const {
  SiteDescription site;
  site.distance = ParseLenientNumber(Cp1252(distance_->text()));
  // A text that gives no usable count becomes 0, which Load then refuses as below 1.
  site.points = RoundToSamplePoints(ParseLenientNumber(Cp1252(points_->text()))).value_or(0);
  const std::filesystem::path folder =
      relativeTo ? std::filesystem::path(*relativeTo).parent_path() : std::filesystem::path();
  for (int row = 0; row < table_->rowCount(); ++row) {
    SiteEntry e;
    e.name = table_->item(row, kSiteName)->text().toStdString();
    e.frequencyMHz = Read(table_, row, kSiteFrequency);
    const QString model = table_->item(row, kSiteModelFile)->data(kModelPathRole).toString();
    if (!model.isEmpty() && !relativeTo) {
      e.modelPath = PathBytes(model);
    } else if (!model.isEmpty()) {
      // Kept relative to the site file, so the two can move together.
      e.modelPath = std::filesystem::path(PathBytes(model)).lexically_proximate(folder).string();
    } else {
      e.horizontalErp = Read(table_, row, kSiteHorizontalErp);
      e.verticalErp = Read(table_, row, kSiteVerticalErp);
      e.antennaHeight = Read(table_, row, kSiteHeight);
      const auto* type = qobject_cast<const QComboBox*>(table_->cellWidget(row, kSiteType));
      e.antennaType = type ? type->currentIndex() + 1 : 0;
      // The count is cut to a whole number, 4.7 to 4. A single element has nothing to be spaced
      // from, so its spacing is 1 whatever the cell says, and Load cannot refuse the site over a
      // value that does not matter.
      e.elements = std::trunc(Read(table_, row, kSiteElements));
      e.spacing = e.elements == 1 ? 1 : Read(table_, row, kSiteSpacing);
    }
    e.x = Read(table_, row, kSiteX);
    e.y = Read(table_, row, kSiteY);
    e.orientation = Read(table_, row, kSiteOrientation);
    const std::string pattern =
        PathBytes(table_->item(row, kSiteAzimuthPattern)->data(kPatternPathRole).toString());
    if (!pattern.empty()) {
      e.azimuthPattern = relativeTo
                             ? std::filesystem::path(pattern).lexically_proximate(folder).string()
                             : pattern;
    }
    site.antennas.push_back(std::move(e));
  }
  site.origin = origin_;
  if (!background_.empty()) {
    site.background = relativeTo
                          ? std::filesystem::path(background_).lexically_proximate(folder).string()
                          : background_;
  }
  site.receptors = receptors_->Receptors();
  return site;
}

// Goes through all of Load and keeps only the antennas, so a receptor problem makes this fail too.
std::optional<std::vector<SiteAntenna>> SiteWindow::Antennas(std::string& problem,
                                                             Feedback* feedback) const {
  std::optional<LoadedSite> loaded = Load(problem, feedback);
  if (!loaded) return std::nullopt;
  return std::move(loaded->antennas);
}

// Checks the table's own values first, then loads the model and pattern files, then checks the
// receptors. It stops at the first trouble, which goes into problem, and leaves the window as it
// is.
std::optional<LoadedSite> SiteWindow::Load(std::string& problem, Feedback* feedback) const {
  // The model files as the table holds them: whole paths.
  SiteDescription site = Description({});
  if (site.antennas.empty()) {
    problem = "The site has no antenna.";
    return std::nullopt;
  }
  // Written as "not above 0" so that a NaN, for which the comparison is false, is refused too.
  if (!(site.distance > 0) || !std::isfinite(site.distance) || site.points < 1) {
    problem = "The site's distance must be above 0 m and its sample points from 1 to 32767.";
    return std::nullopt;
  }
  // Rows count from 0 and messages from 1: row 2 with the name North gives "Antenna 3 (North): ".
  const auto which = [&](std::size_t row) {
    return "Antenna " + std::to_string(row + 1) + " (" + site.antennas[row].name + "): ";
  };
  // What the table lets through and a site file cannot hold.
  for (std::size_t row = 0; row < site.antennas.size(); ++row) {
    const SiteEntry& e = site.antennas[row];
    if (e.name.empty()) {
      problem = which(row) + "it has no name.";
      return std::nullopt;
    }
    if (!FrequencyAcceptable(e.frequencyMHz)) {
      problem = which(row) + "the frequency is in MHz, from 0.3 to 300000.";
      return std::nullopt;
    }
    // Description leaves out the elements and spacing of a row with a model file, so there is
    // nothing typed to check.
    if (e.modelPath) continue;
    if (e.elements < 1 || e.elements > 1000) {
      problem = which(row) + "the number of elements is a whole number from 1 to 1000.";
      return std::nullopt;
    }
    if (!(e.spacing > 0)) {
      problem = which(row) + "the element spacing must be above 0 wavelengths.";
      return std::nullopt;
    }
  }
  LoadedSite loaded;
  SilentFeedback silent;
  SiteLoadProblem p;
  try {
    LoadSiteAntennas(site, {}, patternPath_, antennaTypes_, loaded, feedback ? *feedback : silent);
    // Comes after loading because the check takes the loaded antennas. An empty text means no
    // objection, and it also clears problem for the caller.
    problem = ReceptorProblem(site.receptors, loaded.antennas);
    if (!problem.empty()) return std::nullopt;
    // Moved only now: when loading throws, which still reads the antenna's name from site for the
    // message.
    loaded.description = std::move(site);
    return loaded;
  } catch (const SiteLoadFailure& failure) {
    p = failure.problem();
  }
  problem = which(p.antenna);
  switch (p.kind) {
    case SiteLoadProblem::Kind::ModelFile:
      problem += "the model file " + p.modelFile + ": " + p.reason;
      break;
    case SiteLoadProblem::Kind::ModelSelectsNoType:
    case SiteLoadProblem::Kind::NoSuchType:
      problem += "no antenna type is chosen.";
      break;
    case SiteLoadProblem::Kind::PatternNotLoaded:
      problem += "the pattern of its type could not be read from " + patternPath_ + ".";
      break;
    case SiteLoadProblem::Kind::Failure:
      problem += p.description + ".";
      break;
    case SiteLoadProblem::Kind::AzimuthPattern:
      problem += "the azimuth pattern " + p.azimuthFile + ": " +
                 (p.line ? "line " + std::to_string(p.line) + ": " : std::string()) + p.reason +
                 ".";
      break;
  }
  return std::nullopt;
}

// The description is made for the new path, so its file names are relative to the folder it is
// saved in. path_ and savedText_ change only after the file is written; a Failure leaves the
// window with its earlier file.
bool SiteWindow::Save(const std::string& path) {
  std::string text;
  try {
    text = SiteFileText(Description(path));
    ReplaceFileAtomically(path, text);
  } catch (const Failure& failure) {
    Message(FromPathBytes(path) + QStringLiteral(" could not be written: ") + ShownReason(failure) +
            QStringLiteral("."));
    return false;
  }
  path_ = path;
  savedText_ = std::move(text);
  ShowPatternPaths();
  setWindowTitle(kTitle + QStringLiteral(" - ") + QFileInfo(FromPathBytes(path)).fileName());
  ExportFolder::Of(this).Worked(QStringLiteral("Save Site"), FromPathBytes(path));
  return true;
}

FileDialogRequest SiteWindow::SaveRequest() const {
  return {QStringLiteral("Save Site"), QString::fromLatin1(kSiteFileFilter),
          QString::fromLatin1(kSiteFileSuffix),
          path_.empty() ? ExportFolder::Of(this).Folder() : FromPathBytes(path_)};
}

std::string SiteWindow::FileText() const {
  try {
    // Uses the same path as the last Open or Save, so that an unchanged site gives the same text
    // again.
    return SiteFileText(Description(path_.empty() ? std::nullopt : std::optional(path_)));
  } catch (const std::exception&) {
    // What cannot be written differs from any file.
    return {};
  }
}

bool SiteWindow::Modified() const {
  // A site without a file has nothing to be compared with, so having a row is enough.
  if (path_.empty()) return table_->rowCount() > 0;
  const std::string now = FileText();
  // The empty text is tested by itself. savedText_ is empty too when the site could not be put
  // into text as it was opened, and two empty texts must not pass for no change.
  return now.empty() || now != savedText_;
}

// True means that the caller may drop the present site: nothing was changed, the user gave the
// changes up, or they were saved. Cancelling either dialog or a failed write gives false.
bool SiteWindow::SettleChanges() {
  if (!Modified()) return true;
  const QString text =
      path_.empty()
          ? QStringLiteral("The new site has not been saved.\r\nDo you want to save it?")
          : QStringLiteral("The site ") + QFileInfo(FromPathBytes(path_)).fileName() +
                QStringLiteral(" has changes that are not saved.\r\nDo you want to save them?");
  switch (prompts_.AskSave(this, kTitle, text)) {
    case SaveAnswer::Discard:
      return true;
    case SaveAnswer::Cancel:
      return false;
    case SaveAnswer::Save:
      break;
  }
  std::string target = path_;
  if (target.empty()) {
    const std::optional<QString> chosen = prompts_.SaveFileName(this, SaveRequest());
    if (!chosen) return false;
    target = PathBytes(*chosen);
  }
  return Save(target);
}

// Pattern cells go to TakePattern. In a numeric cell a number becomes the new text to fall back
// on, and anything else is undone with a message.
void SiteWindow::CheckCell(QTableWidgetItem* item) {
  if (item->column() == kSiteAzimuthPattern) {
    TakePattern(item);
    return;
  }
  const QString field = NumericField(item->column());
  // Cells that cannot be edited are passed over, because a model row holds a fixed text where the
  // numbers would be.
  if (field.isEmpty() || !(item->flags() & Qt::ItemIsEditable)) return;
  const QString text = item->text();
  // Only the good text is kept: setting it would come back here.
  const QSignalBlocker quiet(table_);
  if (ParseExactNumber(text.trimmed().toStdString())) {
    item->setData(kGoodTextRole, text);
    return;
  }
  // Put back before the message, so that nothing reads the bad text while it is up.
  item->setText(item->data(kGoodTextRole).toString());
  NumberAnswer(prompts_, this, field + QStringLiteral(" of antenna %1").arg(item->row() + 1), text);
}

// Stores a whole path for what was typed. With the site in /s, "p/x.txt" is kept as /s/p/x.txt and
// shown as p/x.txt. Without a site file the working folder takes the place of /s, and the whole
// path is shown. An empty cell means no pattern.
void SiteWindow::TakePattern(QTableWidgetItem* item) {
  const QString text = item->text().trimmed();
  QString whole;
  if (!text.isEmpty()) {
    std::filesystem::path file(PathBytes(text));
    if (file.is_relative()) {
      // A working folder that is gone leaves the name as typed.
      std::error_code gone;
      file = (path_.empty() ? std::filesystem::current_path(gone)
                            : std::filesystem::path(path_).parent_path()) /
             file;
    }
    whole = FromPathBytes(file.lexically_normal().string());
  }
  const QSignalBlocker quiet(table_);
  item->setData(kPatternPathRole, whole);
  item->setToolTip(whole);
  item->setText(PatternText(whole));
}

void SiteWindow::CheckAxisField(QLineEdit* field) {
  const QString text = field->text();
  QString& good = field == distance_ ? goodDistance_ : goodPoints_;
  if (ParseExactNumber(text.trimmed().toStdString())) {
    good = text;
    return;
  }
  // Put back before the message: should the field lose the focus to it and be checked again, it
  // already holds a number.
  field->setText(good);
  NumberAnswer(prompts_, this,
               field == distance_ ? QStringLiteral("distance") : QStringLiteral("sample points"),
               text);
}

void SiteWindow::CmdAdd() {
  // The name counts the rows, so the third one starts as "Antenna 3". Type 1 is the first entry of
  // the type list.
  SiteEntry e;
  e.name = "Antenna " + std::to_string(table_->rowCount() + 1);
  e.frequencyMHz = kDefaultFrequencyMHz;
  e.horizontalErp = 1000;
  e.verticalErp = 1000;
  e.antennaHeight = 30;
  e.antennaType = 1;
  const int row = AddRow(e, {});
  table_->setCurrentCell(row, kSiteName);
}

void SiteWindow::CmdAddFromModelFile() {
  const FileDialogRequest request{QStringLiteral("File Open"),
                                  QStringLiteral("Tolvane, (*.TOL)|*.TOL|All Files, (*.*)|*.*"),
                                  QStringLiteral("TOL"), ExportFolder::Of(this).Folder()};
  const std::optional<QString> chosen = prompts_.OpenFileName(this, request);
  if (!chosen) return;
  const std::string file = PathBytes(*chosen);
  // A file the model reader refuses is not taken; what else it lacks is said at the update.
  SiteDescription one;
  // A site of this one antenna is loaded as a trial and the result dropped. The row keeps only the
  // path, and Load reads the file again when the site is needed.
  one.antennas.emplace_back().modelPath = file;
  LoadedSite loaded;
  SilentFeedback silent;
  try {
    LoadSiteAntennas(one, {}, patternPath_, antennaTypes_, loaded, silent);
  } catch (const SiteLoadFailure& failure) {
    if (failure.problem().kind == SiteLoadProblem::Kind::ModelFile) {
      Message(FromPathBytes(file) + QStringLiteral(": ") +
              QString::fromStdString(failure.problem().reason));
      return;
    }
  }
  ExportFolder::Of(this).Worked(kAddModelCommand, *chosen);
  SiteEntry e;
  // Only the last suffix goes: mast.north.TOL gives the name mast.north. The antenna's own values
  // are not filled in, as FillRow does not show them for a model row.
  e.name = QFileInfo(*chosen).completeBaseName().toStdString();
  e.frequencyMHz = kDefaultFrequencyMHz;
  const int row = AddRow(e, file);
  table_->setCurrentCell(row, kSiteName);
}

void SiteWindow::CmdRemove() {
  const int row = table_->currentRow();
  if (row >= 0) table_->removeRow(row);
}

bool SiteWindow::eventFilter(QObject* watched, QEvent* e) {
  // The type's list is no Tab stop: on its cell, F2 or Space opens it from the keyboard.
  if (watched == table_ && e->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    // Null for a model row, which has no list, and when no row is current. The key then goes on to
    // the table as usual.
    auto* type = qobject_cast<QComboBox*>(table_->cellWidget(table_->currentRow(), kSiteType));
    if ((key == Qt::Key_F2 || key == Qt::Key_Space) && type &&
        table_->currentColumn() == kSiteType) {
      type->setFocus(Qt::OtherFocusReason);
      type->showPopup();
      return true;
    }
  }
  return QWidget::eventFilter(watched, e);
}

// Ignoring the event keeps the window open, and Closed is sent only when the close is accepted.
// With settled_ set, the question about unsaved changes is not asked.
void SiteWindow::closeEvent(QCloseEvent* e) {
  if (!settled_ && !SettleChanges()) {
    e->ignore();
    return;
  }
  e->accept();
  emit Closed();
}

}  // namespace tolvane
