/*
 * Shows receptors as rows of editable text, reads the rows back as receptors, and checks
 * separately whether they can be judged against the antennas. Each cell carries its last good text
 * in a data role, which FillRow seeds and CheckCell updates or restores after an edit. Changes
 * made by the code itself run with the table's signals blocked, so that CheckCell answers only to
 * the user. ReceptorProblem works on the values rather than the table and catches what a cell
 * check lets through, such as an empty name or a height out of range.
 */
#include "ui/receptor_table.hpp"

#include <QHeaderView>
#include <QSignalBlocker>

#include "calc/heights.hpp"
#include "calc/model_rules.hpp"
#include "common/lenient_number.hpp"
#include "common/number_format.hpp"
#include "platform/prompts.hpp"
#include "platform/qt_text.hpp"

namespace tolvane {
namespace {

// The last text of a numeric cell that was a number, put back when an edit is not one.
constexpr int kGoodTextRole = Qt::UserRole + 2;

// The numeric columns as a message names them.
QString NumericField(int column) {
  // An empty result marks a column that is not numeric, and CheckCell relies on it to let names
  // pass unchecked.
  switch (column) {
    case kReceptorX:
      return QStringLiteral("x position");
    case kReceptorY:
      return QStringLiteral("y position");
    case kReceptorHeight:
      return QStringLiteral("height");
    default:
      return {};
  }
}

QString Number(double v) { return QString::fromStdString(FormatGeneral(v)); }

}  // namespace

ReceptorTable::ReceptorTable(Prompts& prompts, QWidget* parent)
    : QTableWidget(0, kReceptorColumns, parent), prompts_(prompts) {
  setObjectName(QStringLiteral("SiteReceptors"));
  setAccessibleName(QStringLiteral("Receptors"));
  setAccessibleDescription(QStringLiteral(
      "The places where people are, each judged on its own; an empty height is the graph's"));
  setHorizontalHeaderLabels({QStringLiteral("Receptor"), QStringLiteral("x East (m)"),
                             QStringLiteral("y North (m)"), QStringLiteral("Height (m)")});
  horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  // Tab leaves the table, as it leaves the antennas'.
  setTabKeyNavigation(false);
  connect(this, &QTableWidget::itemChanged, this, &ReceptorTable::CheckCell);
}

// The base class is destroyed after this part, and a change signalled then would call CheckCell on
// an object already half gone.
ReceptorTable::~ReceptorTable() { disconnect(this, nullptr, this, nullptr); }

void ReceptorTable::FillRow(int row, const SiteReceptor& r) {
  // setItem would otherwise report each cell as changed. Only the table's own signals are blocked;
  // its model still tells the view to redraw.
  const QSignalBlocker quiet(this);
  const QString texts[] = {QString::fromStdString(r.name), Number(r.x), Number(r.y),
                           r.height ? Number(*r.height) : QString()};
  for (int column = 0; column < kReceptorColumns; ++column) {
    auto* item = new QTableWidgetItem(texts[column]);
    item->setData(kGoodTextRole, texts[column]);
    setItem(row, column, item);
  }
}

void ReceptorTable::SetReceptors(const std::vector<SiteReceptor>& receptors) {
  // Surplus rows are dropped here, and new ones have no items until FillRow gives them some.
  // Receptors dereferences the items, so no row may stay unfilled.
  setRowCount(static_cast<int>(receptors.size()));
  for (std::size_t r = 0; r < receptors.size(); ++r) {
    FillRow(static_cast<int>(r), receptors[r]);
  }
}

std::vector<SiteReceptor> ReceptorTable::Receptors() const {
  std::vector<SiteReceptor> out;
  const auto read = [this](int row, int column) {
    return ParseLenientNumber(Cp1252(item(row, column)->text()));
  };
  for (int row = 0; row < rowCount(); ++row) {
    SiteReceptor r;
    r.name = item(row, kReceptorName)->text().toStdString();
    r.x = read(row, kReceptorX);
    r.y = read(row, kReceptorY);
    // Blank text, spaces included, leaves the height unset, which differs from a height of 0.
    // CheckCell trims in the same way.
    if (!item(row, kReceptorHeight)->text().trimmed().isEmpty()) {
      r.height = read(row, kReceptorHeight);
    }
    out.push_back(std::move(r));
  }
  return out;
}

void ReceptorTable::CmdAdd() {
  const int row = rowCount();
  SiteReceptor r;
  // Numbered by the row count: with two rows present, the new one is "Receptor 3".
  r.name = "Receptor " + std::to_string(row + 1);
  insertRow(row);
  FillRow(row, r);
  setCurrentCell(row, kReceptorName);
}

void ReceptorTable::CmdRemove() {
  // Without a current cell this is -1, and nothing is removed.
  const int row = currentRow();
  if (row >= 0) removeRow(row);
}

void ReceptorTable::CheckCell(QTableWidgetItem* item) {
  const QString field = NumericField(item->column());
  if (field.isEmpty()) return;
  const QString text = item->text();
  // Both setData and setText signal a change, which would call CheckCell again from within itself.
  const QSignalBlocker quiet(this);
  // An empty height is the graph's own.
  if (ParseExactNumber(text.trimmed().toStdString()) ||
      (item->column() == kReceptorHeight && text.trimmed().isEmpty())) {
    item->setData(kGoodTextRole, text);
    return;
  }
  // Put back before the message, so that nothing reads the bad text while it is up.
  item->setText(item->data(kGoodTextRole).toString());
  // The message gets the text as typed: after "abc" over 1.8 in the second row, the cell shows 1.8
  // again while the message speaks of receptor 2 and "abc".
  NumberAnswer(prompts_, window(), field + QStringLiteral(" of receptor %1").arg(item->row() + 1),
               text);
}

std::string ReceptorProblem(const std::vector<SiteReceptor>& receptors,
                            const std::vector<SiteAntenna>& antennas) {
  for (std::size_t i = 0; i < receptors.size(); ++i) {
    const SiteReceptor& r = receptors[i];
    const std::string which = "Receptor " + std::to_string(i + 1);
    // Checked first, since the later messages quote the name. The first problem found ends the
    // search.
    if (r.name.empty()) return which + ": it has no name.";
    // A receptor without a height of its own takes the graph's, which is not known here, so no
    // height check applies to it.
    if (!r.height) continue;
    const std::string named = which + " (" + r.name + "): ";
    if (!EvaluationHeightAcceptable(*r.height)) {
      return named + "its height is in metres above ground, 0 or above.";
    }
    // At or above a radiation centre is outside what the curve describes.
    for (const SiteAntenna& a : antennas) {
      if (!HeightAcceptable(a.inputs.H, *r.height)) {
        return named + "it is " + FormatGeneral(*r.height) + " m above ground, not below antenna " +
               a.name + " (" + FormatGeneral(a.inputs.H) + " m).";
      }
    }
  }
  return {};
}

}  // namespace tolvane
