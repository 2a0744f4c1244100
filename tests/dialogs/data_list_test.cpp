/*
 * Checks the window that lists a curve file line by line with its maximum selected. Each test
 * writes a file into a temporary directory, opens the window on that path and reads the entries
 * and the selected row back from the list's model and selection. The file has to be written before
 * the window opens, since the entries are compared right after opening. Other tests cover the
 * layout in twips and pixels, the menu with its messages, and closing and reopening.
 */
#include "dialogs/data_list.hpp"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QFrame>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QStringListModel>
#include <QTemporaryDir>
#include <string>

#include "dialogs/secondary_windows.hpp"
#include "dialogs_test_support.hpp"
#include "files/curve_file.hpp"
#include "tests/support/fake_prompts.hpp"

namespace tolvane {
namespace {

using testing::Activate;
using testing::FakePrompts;
using testing::Settle;

// Uses AppendCurveLine for the line format and keeps the points in the order given, so a point's
// index is the row expected for it.
std::string Curve(const std::vector<std::pair<double, double>>& points) {
  std::string bytes;
  for (const auto& [x, p] : points) AppendCurveLine(bytes, x, p);
  return bytes;
}

class DataListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    main.resize(300, 200);
    Activate(&main);
  }
  void TearDown() override { delete list.data(); }

  // Truncate drops what an earlier call wrote, and the file is closed on return, so its bytes are
  // on disk before a window reads them.
  void Write(const std::string& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
  }
  void Open() {
    list = qobject_cast<DataList*>(OpenDataList(path.toStdString(), prompts, &main));
    ASSERT_TRUE(list);
    Settle();
  }
  QStringList Entries() const {
    return static_cast<QStringListModel*>(list->List1->model())->stringList();
  }
  // Gives -1 for no selection and for more than one row alike, so a row number also proves that
  // the selection is single.
  int Selected() const {
    const auto rows = list->List1->selectionModel()->selectedRows();
    return rows.size() == 1 ? rows[0].row() : -1;
  }

  QTemporaryDir dir;
  // Must stay below dir: members are initialised in the order they are declared, and this one asks
  // dir for its path.
  QString path = dir.filePath("TOLVANE.OUT");
  QWidget main;
  FakePrompts prompts;
  QPointer<DataList> list;
};

TEST_F(DataListTest, ListsTheCurveWithTheMaximumSelected) {
  Write(Curve({{0, 0}, {4, 12}, {8, 37.5}, {12, 0.00001}, {-1.5, 2e-7}}));
  Open();
  EXPECT_EQ(Entries(),
            (QStringList{"0\t0\t", "4\t12\t", "8\t37.5\t", "12\t0.00001\t", "-1.5\t2E-07\t"}));
  EXPECT_EQ(Selected(), 2);
  EXPECT_EQ(list->List1->currentIndex().row(), 2);
  EXPECT_EQ(QApplication::focusWidget(), list->List1);
}

TEST_F(DataListTest, WhichLineIsHighlighted) {
  struct Case {
    const char* name;
    std::string bytes;
    int entries;
    int selected;  // -1: nothing
  };
  // Four points with the maximum 9 at row 2. The first case cuts 8 bytes off the end and adds a
  // stray number, so the last point is lost and three rows remain, with row 2 still the maximum.
  const std::string whole = Curve({{0, 1}, {1, 5}, {2, 9}, {3, 4}});
  const Case cases[] = {
      {"half-written file", whole.substr(0, whole.size() - 8) + " 3 ", 3, 2},
      {"all zeros: the first line", Curve({{0, 0}, {1, 0}, {2, 0}}), 3, 0},
      {"equal maxima: the first", Curve({{0, 1}, {1, 7}, {2, 7}}), 3, 1},
      {"empty file", "", 0, -1},
      {"no numbers at all", "garbage\r\n\x01\x02\r\n", 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(c.bytes);
    Open();
    EXPECT_EQ(Entries().size(), c.entries);
    EXPECT_EQ(Selected(), c.selected);
    // Turns the pointer null, so the next case starts without a window and TearDown finds nothing
    // to delete after the last one.
    delete list.data();
  }
}

// Nothing is written first, so the path names no file; the window still opens, and without a
// message.
TEST_F(DataListTest, NoCurveFileGivesAnEmptyList) {
  Open();
  EXPECT_TRUE(list->isVisible());
  EXPECT_TRUE(Entries().isEmpty());
  EXPECT_TRUE(prompts.calls.empty());
}

TEST_F(DataListTest, PeakFarDownIsScrolledIntoView) {
  std::vector<std::pair<double, double>> points;
  // 2001 rows with the only peak at row 1500, far more than the list can show at once.
  for (int i = 0; i <= 2000; ++i) points.push_back({i * 0.5, i == 1500 ? 99.0 : 1.0});
  Write(Curve(points));
  Open();
  ASSERT_EQ(Selected(), 1500);
  const QRect item = list->List1->visualRect(list->List1->currentIndex());
  EXPECT_TRUE(list->List1->viewport()->rect().contains(item)) << "visible, not only selected";
}

TEST_F(DataListTest, LongerFileThanASweepWritesStopsAtTheLimit) {
  std::vector<std::pair<double, double>> points;
  for (int i = 0; i < kMaxDataListLines + 5; ++i)
    points.push_back({double(i), i == kMaxDataListLines + 2 ? 9.0 : 1.0});
  Write(Curve(points));
  Open();
  EXPECT_EQ(Entries().size(), kMaxDataListLines);
  EXPECT_EQ(Selected(), 0);
}

TEST_F(DataListTest, LayoutRuleAndMinimumHeight) {
  // The panel is 180 twips narrower and 750 lower than the window, the list another 180 and 195
  // less: 3240 - 750 = 2490, and 2490 - 195 = 2295.
  const DataListLayout stored = LayoutDataList(3690, 3240);
  EXPECT_EQ(stored.panelWidth, 3510);
  EXPECT_EQ(stored.panelHeight, 2490);
  EXPECT_EQ(stored.listWidth, 3330);
  EXPECT_EQ(stored.listHeight, 2295);
  // A height of 500 is raised to 1140 before the rule is applied: 1140 - 750 = 390 for the panel,
  // 390 - 195 = 195 for the list.
  const DataListLayout low = LayoutDataList(3690, 500);
  EXPECT_EQ(low.windowHeight, 1140);
  EXPECT_EQ(low.listHeight, 195);
  EXPECT_EQ(low.panelHeight, 390);

  Open();
  // 96 dpi offscreen: 15 twips a pixel; the rule works on the outer size, frame included.
  EXPECT_EQ(list->frameGeometry(), QRect(168, 128, 246, 216));
  // resize() takes the size without the frame, so the frame's share is kept to aim at outer sizes
  // below.
  const QSize frame = list->frameGeometry().size() - list->size();
  EXPECT_EQ(list->List1->size(), QSize(222, 153));
  EXPECT_EQ(list->Panel3D1->size(), QSize(234, 166));
  // Too low on purpose: the outer height comes back as 1140 / 15 = 76, and the list as 195 / 15 =
  // 13.
  list->resize(list->width(), 20);
  Settle();
  EXPECT_EQ(list->frameGeometry().height(), 76);
  EXPECT_EQ(list->List1->height(), 13);
  EXPECT_EQ(list->Panel3D1->height(), 26);
  list->resize(500 - frame.width(), 400 - frame.height());
  Settle();
  // Across, 180 + 180 twips are 24 pixels; down, 750 + 195 are 63.
  EXPECT_EQ(list->List1->size(), QSize(500 - 24, 400 - 63));
}

TEST_F(DataListTest, MenuAndItsMessages) {
  Write(Curve({{0, 1}, {1, 3}}));
  Open();
  EXPECT_EQ(list->windowTitle(), "Data List");
  EXPECT_EQ(list->mFile->title(), "&File");
  EXPECT_EQ(list->mHelp->text(), "&Help...");
  EXPECT_TRUE(list->mBlank->isSeparator());
  EXPECT_EQ(list->mPrint->text(), "&Print Data");
  EXPECT_TRUE(list->mBlank2->isSeparator());
  EXPECT_EQ(list->mExit->text(), "E&xit");

  list->mHelp->trigger();
  list->mPrint->trigger();
  const auto messages = prompts.Messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].text, "The highlighted line is the maximum value.");
  EXPECT_EQ(messages[1].text,
            "In order to print this data please save the data with the \"File-Save As\" menu "
            "command.  Then print it with a word processor.  ");
  for (const auto& m : messages) {
    EXPECT_EQ(m.title, "Tolvane for Windows");
    EXPECT_EQ(m.icon, MessageIcon::None);
  }
  // Showing the messages must leave the entries and the selection as they were.
  EXPECT_EQ(Entries().size(), 2);
  EXPECT_EQ(Selected(), 1);

  list->mExit->trigger();
  Settle();
  EXPECT_TRUE(list.isNull());
}

TEST_F(DataListTest, ReopeningShowsTheCurrentFile) {
  Write(Curve({{0, 1}, {1, 3}}));
  Open();
  Write(Curve({{0, 8}, {1, 3}, {2, 1}}));
  // Activating the main window is enough to close and delete the list; the file was rewritten
  // while the list was still open, and only the next Open shows it.
  Activate(&main);
  ASSERT_TRUE(list.isNull());
  Open();
  EXPECT_EQ(Entries().size(), 3);
  EXPECT_EQ(Selected(), 0);
}

}  // namespace
}  // namespace tolvane
