// The site window: antennas from a site file, the table, the summed curve in the main graph
// and the shares in the compliance message, driven offscreen with the scripted prompts.
#include "ui/site_window.hpp"

#include <qcustomplot.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QSettings>
#include <QTableWidget>
#include <QTimer>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>
#include <tuple>

#include "calc/compliance_text.hpp"
#include "common/number_format.hpp"
#include "files/site_file.hpp"
#include "pictures/graph.hpp"
#include "pictures/graph_overlay.hpp"
#include "pictures/part_legend.hpp"
#include "pictures/report.hpp"
#include "platform/qt_prompts.hpp"
#include "tests/support/run_tool.hpp"
#include "tests/ui/site_fixture.hpp"
#include "ui/field_map_window.hpp"
#include "ui/receptor_table.hpp"

namespace tolvane::testing {
namespace {

constexpr double kPi = 3.14159265358979;

// One isotropic element 10 m up, 2 kW in each polarisation, 100 m in 1000 intervals:
// S(x) = K / (64 + x^2) at 2 m.
Model Strong() {
  Model m;
  m.horizontalErp = "2000";
  m.verticalErp = "2000";
  m.xSetup = "0, 1000";
  return m;
}
// Works out to about 133639, with both 2 kW polarisations added together.
const double kK = 256 * (2 * 1.64 * 2000) / (4 * kPi);
// The expected density of one antenna at x metres from the foot; 64 is the squared height
// difference, (10 - 2)^2. Closed(0) is about 2088.
double Closed(double x) { return kK / (64 + x * x); }

// Two antennas like the model above, one written inline and one from a model file.
const std::string kTwo = std::string(kSiteWithWaaa) +
                         "[[antenna]]\n"
                         "name = \"WBBB\"\n"
                         "frequency = 101.5\n"
                         "model = \"b.TOL\"\n";

class SiteWindowTest : public SiteFixture {
 protected:
  Graph& TheGraph() const { return *Ui(*window).Graph; }
  // Starts the window and opens the two-antenna site.
  SiteWindow& OpenTwo() {
    StartDrawn(Strong());
    WriteFile("b.TOL", ModelText(Strong()));
    OpenSiteFile("two.toml", kTwo);
    if (!window->siteWindow()) throw std::logic_error("no site window");
    return *window->siteWindow();
  }
  void SetCell(SiteWindow& site, int row, int column, const QString& text) {
    site.table()->item(row, column)->setText(text);
  }
  void Update(SiteWindow& site) { NamedChild<QPushButton>(site, "SiteUpdate")->click(); }
};

TEST_F(SiteWindowTest, ASiteDrawsItsSumWithEachAntennaAndClosingReturnsToTheFields) {
  SiteWindow& site = OpenTwo();
  ASSERT_EQ(prompts.calls.size(), 1u);
  EXPECT_EQ(prompts.calls[0].request.title, "Open Site");
  EXPECT_EQ(prompts.calls[0].request.filter, kSiteFileFilter);
  EXPECT_TRUE(site.isVisible());
  EXPECT_EQ(site.windowTitle(), "Site - two.toml");

  QTableWidget* t = site.table();
  ASSERT_EQ(t->rowCount(), 2);
  EXPECT_EQ(t->item(0, kSiteName)->text(), "WAAA");
  EXPECT_EQ(t->item(0, kSiteHorizontalErp)->text(), "2000");
  EXPECT_EQ(qobject_cast<QComboBox*>(t->cellWidget(0, kSiteType))->currentText(), "Unity");
  EXPECT_EQ(t->item(1, kSiteModelFile)->text(), "b.TOL");
  EXPECT_EQ(t->item(1, kSiteHeight)->text(), kFromModelFile);
  EXPECT_FALSE(t->item(1, kSiteHeight)->flags() & Qt::ItemIsEditable);

  // Two identical antennas give twice one; each part is one of them.
  for (int point : {1, 501, 1001}) {
    const double x = (point - 1) * 0.1;
    EXPECT_NEAR(TheGraph().value(point), 2 * Closed(x), 1e-9 * Closed(x)) << x;
  }
  ASSERT_EQ(TheGraph().parts().size(), 2u);
  EXPECT_EQ(TheGraph().parts()[1].name, "WBBB");
  EXPECT_NEAR(TheGraph().parts()[0].values[500], Closed(50), 1e-9 * Closed(50));
  EXPECT_EQ(TheGraph().parts()[0].values, TheGraph().parts()[1].values);
  EXPECT_TRUE(TheGraph().plot()->legend->visible());
  EXPECT_EQ(TheGraph().plot()->legend->itemCount(), 3);
  EXPECT_NEAR(window->maximum().maxPowerDensity, 2 * Closed(0), 1e-9);
  EXPECT_EQ(LineCount("tolvane.OUT"), 1001);
  // The maximum's note gives the site's points, as the tool does, not the fields' model's.
  prompts.Clear();
  Item("mDisplayMaximum")->trigger();
  ASSERT_EQ(prompts.Messages().size(), 1u);
  EXPECT_TRUE(prompts.Messages()[0].text.endsWith("Graph resolution is 1000 points."))
      << prompts.Messages()[0].text.toStdString();
  prompts.Clear();

  site.close();
  Settle();
  EXPECT_EQ(window->siteWindow(), nullptr);
  EXPECT_DOUBLE_EQ(TheGraph().value(1), Closed(0));
  EXPECT_TRUE(TheGraph().parts().empty());
  EXPECT_FALSE(TheGraph().plot()->legend->visible());
  EXPECT_TRUE(prompts.Messages().empty());
}

// Focus, order and showing of the site window as a user meets them.
TEST_F(SiteWindowTest, ItOpensInFrontTabsInReadingOrderAndKeepsTheFocusOverAnUpdate) {
  SiteWindow& site = OpenTwo();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&site));
  EXPECT_EQ(QApplication::activeWindow(), &site);

  // Tab from the first field through the window as it reads: the axis, the table, the buttons.
  const char* order[] = {"SitePoints",         "SiteTable",   "SiteAdd",       "SiteAddModel",
                         "SiteRemove",         "SiteUpdate",  "SiteReceptors", "SiteAddReceptor",
                         "SiteRemoveReceptor", "SiteDistance"};
  NamedChild<QLineEdit>(site, "SiteDistance")->setFocus(Qt::TabFocusReason);
  for (const char* name : order) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), name);
  }

  // The antenna type's list, no Tab stop of its own, opens from its cell.
  site.table()->setFocus(Qt::TabFocusReason);
  site.table()->setCurrentCell(0, kSiteType);
  QTest::keyClick(site.table(), Qt::Key_Space);
  auto* type = qobject_cast<QComboBox*>(site.table()->cellWidget(0, kSiteType));
  EXPECT_TRUE(type->view()->isVisible());
  type->hidePopup();
  Settle();
  EXPECT_EQ(site.focusWidget(), type);
  site.activateWindow();  // offscreen, the closed popup keeps the activation
  ASSERT_TRUE(QTest::qWaitForWindowActive(&site));

  // An update, from the button or from a cell, leaves the focus where it was.
  for (QWidget* focused : {static_cast<QWidget*>(NamedChild<QPushButton>(site, "SiteUpdate")),
                           static_cast<QWidget*>(site.table())}) {
    focused->setFocus(Qt::TabFocusReason);
    Update(site);
    Settle();
    EXPECT_EQ(QApplication::activeWindow(), &site);
    EXPECT_EQ(site.focusWidget(), focused);
  }
  // Also when the update is refused with a message.
  SetCell(site, 0, kSiteFrequency, "0");
  site.table()->setFocus(Qt::TabFocusReason);
  prompts.Clear();
  Update(site);
  Settle();
  ASSERT_EQ(prompts.Messages().size(), 1u);
  // Over the site window, to which the activation returns when the box closes.
  EXPECT_EQ(prompts.Messages()[0].parent, &site);
  EXPECT_EQ(QApplication::activeWindow(), &site);
  EXPECT_EQ(site.focusWidget(), site.table());

  // Back to the main window, then Open Site again: the site window comes in front.
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  SetCell(site, 0, kSiteFrequency, "98");
  prompts.saveAnswers.push_back(SaveAnswer::Discard);
  prompts.fileAnswers.push_back(QString::fromStdString(PathOf("two.toml")));
  Item("mOpenSite")->trigger();
  Settle();
  EXPECT_TRUE(QTest::qWaitForWindowActive(&site));
  EXPECT_EQ(QApplication::activeWindow(), &site);
}

// The data list of a site gives its summed curve in the unit chosen, named in the title; a
// plain model's stays as its curve file stands.
TEST_F(SiteWindowTest, TheDataListOfASiteFollowsTheUnit) {
  SiteWindow& site = OpenTwo();
  auto listed = [&]() -> std::pair<QString, QString> {
    Item("mDisplayData")->trigger();
    Settle();
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->objectName() != "Form3" || !w->isVisible()) continue;
      const QString title = w->windowTitle();
      const QString first =
          NamedChild<QListView>(*w, "List1")->model()->index(0, 0).data().toString();
      w->close();
      Settle();
      return {title, first};
    }
    return {};
  };
  const double foot = 2 * Closed(0);  // uW/cm^2
  Item("mVoltsPerMetre")->trigger();
  EXPECT_EQ(
      listed(),
      std::pair(QStringLiteral("Data List - site total in V/m"),
                "0\t" + QString::fromStdString(FormatGeneral(std::sqrt(377 * foot / 100))) + "\t"));
  Item("mMicrowattsPerCm2")->trigger();
  EXPECT_EQ(listed().first, QString::fromUtf8("Data List - site total in \u00B5W/cm\u00B2"));

  site.close();
  Settle();
  Item("mVoltsPerMetre")->trigger();
  EXPECT_EQ(listed(), std::pair(QStringLiteral("Data List"),
                                "0\t" + QString::fromStdString(FormatGeneral(Closed(0))) + "\t"));
}

TEST_F(SiteWindowTest, TheFieldMapShowsTheSitesSum) {
  OpenTwo();
  Item("mFieldMap")->trigger();
  Settle();
  ASSERT_NE(window->fieldMap(), nullptr);
  const FieldMap& map = window->fieldMap()->map();
  ASSERT_EQ(map.x.size(), 1001u);
  // On the ground at the foot: twice K / 10^2.
  EXPECT_NEAR(map.At(0, 0), 2 * kK / 100, 1e-9 * kK);
  // Column 1000 is x = 100 m, and the squared distance from 10 m up is 100 + 10000, giving about
  // 26.5 against 2673 at the foot.
  EXPECT_NEAR(map.At(0, 1000), 2 * kK / (100 + 100 * 100), 1e-9 * kK);
}

// The limit contours take each antenna against its own limits at its own frequency: with one
// at 600 MHz (US 400 and 2000 uW/cm^2) the general public contour is where the percents
// add up to 100, not where the sum reaches the 200 of the FM band.
TEST_F(SiteWindowTest, TheFieldMapsContoursTakeEachAntennaAtItsOwnFrequency) {
  SiteWindow& site = OpenTwo();
  Item("mUS")->trigger();
  SetCell(site, 1, kSiteFrequency, "600");
  Update(site);
  Item("mFieldMap")->trigger();
  Settle();
  ASSERT_NE(window->fieldMap(), nullptr);
  const FieldMap& map = window->fieldMap()->map();
  ASSERT_FALSE(map.percent[0].empty());
  ASSERT_FALSE(map.percent[1].empty()) << "1000 and 2000 uW/cm^2";
  EXPECT_NEAR(map.percent[0][0], 100 * (kK / 100) / 200 + 100 * (kK / 100) / 400, 1e-9 * kK);
  EXPECT_NEAR(map.percent[1][0], 100 * (kK / 100) / 1000 + 100 * (kK / 100) / 2000, 1e-9 * kK);
  QStringList names;
  for (QCPCurve* c : window->fieldMap()->findChildren<QCPCurve*>()) names << c->name();
  EXPECT_TRUE(names.contains(QStringLiteral("General public limit: each antenna's own")))
      << names.join(", ").toStdString();
}

// A site of n antennas named A1, A2, ... on a short axis.
std::string ManyAntennas(int n) {
  std::string text = "distance = 100\npoints = 10\n";
  for (int i = 1; i <= n; ++i) {
    text += "[[antenna]]\nname = \"A" + std::to_string(i) +
            "\"\nfrequency = 98\nhorizontal_erp = 100\nvertical_erp = 100\nheight = 10\ntype = 1\n";
  }
  return text;
}

TEST_F(SiteWindowTest, TheLegendNamesTheFirstAntennasAndCountsTheRest) {
  StartDrawn(Strong());
  const int graphsWithoutSite = TheGraph().plot()->graphCount();
  const struct {
    int antennas;
    int named;
    const char* more;
  } cases[] = {{8, 8, ""}, {9, 8, "and 1 more"}, {2000, 8, "and 1992 more"}, {3, 3, ""}};
  // One site after another in the same window: the graph's parts shrink and grow.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.antennas);
    const std::string name = "many" + std::to_string(c.antennas) + ".toml";
    WriteFile(name, ManyAntennas(c.antennas));
    prompts.fileAnswers.push_back(QString::fromStdString(PathOf(name)));
    Item("mOpenSite")->trigger();
    Settle();
    ASSERT_EQ(TheGraph().parts().size(), static_cast<std::size_t>(c.antennas));
    const QCPLegend& legend = *TheGraph().plot()->legend;
    EXPECT_TRUE(legend.visible());
    ASSERT_EQ(legend.itemCount(), 1 + c.named + (*c.more ? 1 : 0));
    auto nameOf = [&](int i) {
      auto* item = qobject_cast<QCPPlottableLegendItem*>(legend.item(i));
      return item ? item->plottable()->name() : QString();
    };
    EXPECT_EQ(nameOf(0), QString::fromLatin1(kSiteTotalName));
    EXPECT_EQ(nameOf(1), "A1");
    EXPECT_EQ(nameOf(c.named), "A" + QString::number(c.named));
    EXPECT_EQ(MorePartsShown(legend), QString::fromLatin1(c.more));
  }
  EXPECT_TRUE(prompts.Messages().empty());

  window->siteWindow()->close();
  Settle();
  EXPECT_EQ(window->siteWindow(), nullptr);
  EXPECT_TRUE(TheGraph().parts().empty());
  EXPECT_FALSE(TheGraph().plot()->legend->visible());
  EXPECT_EQ(TheGraph().plot()->graphCount(), graphsWithoutSite);
}

TEST_F(SiteWindowTest, TheTableIsEditedAddedToAndRemovedFrom) {
  SiteWindow& site = OpenTwo();
  SetCell(site, 0, kSiteHorizontalErp, "0");
  SetCell(site, 0, kSiteVerticalErp, "0");
  Update(site);
  // With WAAA at zero power, only WBBB's curve is left in the sum.
  EXPECT_NEAR(TheGraph().value(1), Closed(0), 1e-9 * Closed(0)) << "WAAA gives nothing now";

  NamedChild<QPushButton>(site, "SiteAdd")->click();
  ASSERT_EQ(site.table()->rowCount(), 3);
  EXPECT_EQ(site.table()->item(2, kSiteName)->text(), "Antenna 3");
  // The new antenna: 1 kW each at 30 m, one unity element: K/2 / (28^2 + x^2).
  Update(site);
  ASSERT_EQ(TheGraph().parts().size(), 3u);
  // Half the power halves K, and 28 is 30 m less the 2 m level: 66820 / 784 is about 85.2.
  EXPECT_NEAR(TheGraph().parts()[2].values[0], kK / 2 / (28 * 28), 1e-9);

  // Remove works on the current row, so WAAA's row is selected first.
  site.table()->setCurrentCell(0, kSiteName);
  NamedChild<QPushButton>(site, "SiteRemove")->click();
  Update(site);
  ASSERT_EQ(site.table()->rowCount(), 2);
  // The parts follow the order of the rows, so WBBB moves up to index 0.
  EXPECT_EQ(TheGraph().parts()[0].name, "WBBB");
  EXPECT_TRUE(prompts.Messages().empty());
}

TEST_F(SiteWindowTest, ACellThatIsNotANumberIsNamedAndKeepsItsValue) {
  struct Case {
    int row, column;
    const char* text;
    const char* before;
    const char* message;
  };
  const Case cases[] = {
      {0, kSiteFrequency, "98 MHz", "98", "The frequency of antenna 1 \"98 MHz\" is not a number."},
      {0, kSiteHorizontalErp, "2,000", "2000",
       "The horizontal ERP of antenna 1 \"2,000\" is not a number."},
      {0, kSiteVerticalErp, "", "2000", "The vertical ERP of antenna 1 \"\" is not a number."},
      {0, kSiteHeight, "10m", "10", "The antenna height of antenna 1 \"10m\" is not a number."},
      {0, kSiteElements, "two", "1",
       "The number of elements of antenna 1 \"two\" is not a number."},
      {0, kSiteSpacing, "1..5", "1", "The element spacing of antenna 1 \"1..5\" is not a number."},
      {1, kSiteFrequency, "x", "101.5", "The frequency of antenna 2 \"x\" is not a number."},
      {0, kSiteX, "3o", "0", "The x position of antenna 1 \"3o\" is not a number."},
      {0, kSiteY, "-", "0", "The y position of antenna 1 \"-\" is not a number."},
      // A model file's antenna has its place on the plan all the same.
      {1, kSiteOrientation, "east", "0", "The orientation of antenna 2 \"east\" is not a number."},
  };
  SiteWindow& site = OpenTwo();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    prompts.Clear();
    SetCell(site, c.row, c.column, QString::fromLatin1(c.text));
    const auto messages = prompts.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "Not a Number.");
    EXPECT_TRUE(messages[0].text.startsWith(QString::fromLatin1(c.message)))
        << messages[0].text.toStdString();
    EXPECT_EQ(site.table()->item(c.row, c.column)->text(), QString::fromLatin1(c.before));
  }
  // A number, blanks around it aside, is taken and becomes the value an error goes back to.
  prompts.Clear();
  SetCell(site, 0, kSiteHeight, " 20 ");
  SetCell(site, 0, kSiteHeight, "abc");
  EXPECT_EQ(prompts.Messages().size(), 1u);
  EXPECT_EQ(site.table()->item(0, kSiteHeight)->text(), " 20 ");
  // The cells of a model file's row are not numbers and ask nothing.
  EXPECT_EQ(site.table()->item(1, kSiteHeight)->text(), kFromModelFile);

  // The receptors' cells alike; an empty height is the graph's own and no fault.
  site.receptorTable()->CmdAdd();
  for (const auto& [column, text, message] :
       {std::tuple{kReceptorX, "10 m", "The x position of receptor 1 \"10 m\" is not a number."},
        std::tuple{kReceptorHeight, "1,5", "The height of receptor 1 \"1,5\" is not a number."},
        std::tuple{kReceptorHeight, "", ""}}) {
    SCOPED_TRACE(text);
    prompts.Clear();
    site.receptorTable()->item(0, column)->setText(QString::fromLatin1(text));
    const auto messages = prompts.Messages();
    ASSERT_EQ(messages.size(), *message ? 1u : 0u);
    if (*message) {
      EXPECT_TRUE(messages[0].text.startsWith(QString::fromLatin1(message)));
      EXPECT_NE(site.receptorTable()->item(0, column)->text(), QString::fromLatin1(text));
    }
  }
  site.receptorTable()->CmdRemove();

  for (const auto& [name, text, good] :
       {std::tuple{"SiteDistance", "100 m", "100"}, std::tuple{"SitePoints", "1e3x", "1000"}}) {
    SCOPED_TRACE(name);
    prompts.Clear();
    auto* field = NamedChild<QLineEdit>(site, name);
    field->setText(QString::fromLatin1(text));
    emit field->editingFinished();
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_TRUE(prompts.Messages()[0].text.contains(QString::fromLatin1(text)));
    EXPECT_EQ(field->text(), QString::fromLatin1(good));
  }
  prompts.Clear();
  Update(site);
  EXPECT_TRUE(prompts.Messages().empty());
  EXPECT_NEAR(TheGraph().value(1), Closed(0) + kK / (324 + 0), 1e-9 * Closed(0));
}

TEST_F(SiteWindowTest, AddFromModelFileTakesWhatTheModelReaderTakes) {
  SiteWindow& site = OpenTwo();
  Model bad = Strong();
  bad.type = 9;  // the pattern file has 2
  WriteFile("bad.TOL", ModelText(bad));
  prompts.Clear();
  prompts.fileAnswers.push_back(QString::fromStdString(PathOf("bad.TOL")));
  NamedChild<QPushButton>(site, "SiteAddModel")->click();
  ASSERT_EQ(prompts.Messages().size(), 1u);
  EXPECT_TRUE(prompts.Messages()[0].text.startsWith(QString::fromStdString(PathOf("bad.TOL: "))))
      << prompts.Messages()[0].text.toStdString();
  EXPECT_EQ(site.table()->rowCount(), 2);

  prompts.Clear();
  prompts.fileAnswers.push_back(QString::fromStdString(PathOf("b.TOL")));
  NamedChild<QPushButton>(site, "SiteAddModel")->click();
  EXPECT_TRUE(prompts.Messages().empty());
  ASSERT_EQ(site.table()->rowCount(), 3);
  EXPECT_EQ(site.table()->item(2, kSiteName)->text(), "b");
  Update(site);
  EXPECT_NEAR(TheGraph().value(1), 3 * Closed(0), 1e-9 * Closed(0));
}

TEST_F(SiteWindowTest, ARowThatCannotBeSweptIsNamed) {
  struct Case {
    int row, column;
    const char* text;
    const char* title;
    std::string message;
  };
  // The first three messages give the row number and the name, even an empty one. The height error
  // has its own title and only the name in front.
  const Case cases[] = {
      {0, kSiteFrequency, "0", "Site",
       "Antenna 1 (WAAA): the frequency is in MHz, from 0.3 to 300000."},
      {0, kSiteName, "", "Site", "Antenna 1 (): it has no name."},
      {0, kSiteElements, "0", "Site",
       "Antenna 1 (WAAA): the number of elements is a whole number from 1 to 1000."},
      {0, kSiteHeight, "1.5", "Error: Value of the Antenna Height",
       std::string("WAAA: ") + kHeightErrorText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Each case starts from a new window and a freshly opened site, so an earlier bad cell cannot
    // cause the message.
    window.reset();
    SiteWindow& site = OpenTwo();
    SetCell(site, c.row, c.column, QString::fromLatin1(c.text));
    // Drops the calls recorded while opening the site, leaving only what Update raises.
    prompts.Clear();
    Update(site);
    const auto messages = prompts.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, c.title);
    EXPECT_EQ(messages[0].text.toStdString(), c.message);
    // The graph keeps the site's last curve.
    EXPECT_NEAR(TheGraph().value(1), 2 * Closed(0), 1e-9);
  }
}

// A value the sweep takes but that is likely not meant is said once, over the site window, as
// the tool warns of it; a redraw of the same rows says nothing again, a new such value does.
TEST_F(SiteWindowTest, ANegativeErpIsWarnedAboutOnceForTheRowsAsTheyStand) {
  SiteWindow& site = OpenTwo();
  const std::string warning = "antenna \"WAAA\": Horizontal ERP (W) \"-5\" is a negative ERP";
  SetCell(site, 0, kSiteHorizontalErp, QStringLiteral("-5"));
  prompts.Clear();
  Update(site);
  auto messages = prompts.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].title, "Site");
  EXPECT_EQ(messages[0].text.toStdString(), warning);
  EXPECT_EQ(messages[0].parent, &site);
  // Drawn all the same, as the tool computes it.
  EXPECT_EQ(TheGraph().parts().size(), 2u);

  prompts.Clear();
  Update(site);
  EXPECT_TRUE(prompts.Messages().empty());

  SetCell(site, 0, kSiteVerticalErp, QStringLiteral("-7"));
  prompts.Clear();
  Update(site);
  messages = prompts.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text.toStdString(),
            warning + "\nantenna \"WAAA\": Vertical ERP (W) \"-7\" is a negative ERP");
}

TEST_F(SiteWindowTest, ABadSiteFileIsReportedByLineAndOpensNothing) {
  StartDrawn(Strong());
  WriteFile("bad.toml", "distance = 100\n[[antenna]]\nname = \"A\"\nfrequency = 98\n");
  prompts.fileAnswers.push_back(QString::fromStdString(PathOf("bad.toml")));
  Item("mOpenSite")->trigger();
  Settle();
  const auto messages = prompts.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].title, "Site");
  EXPECT_TRUE(messages[0].text.startsWith(QString::fromStdString(PathOf("bad.toml")) + ":2"))
      << messages[0].text.toStdString();
  EXPECT_EQ(window->siteWindow(), nullptr);
  EXPECT_DOUBLE_EQ(TheGraph().value(1), Closed(0));

  // A cancelled dialog does nothing at all.
  prompts.Clear();
  // An empty optional stands for a cancelled dialog; the single call counted below is the dialog
  // itself.
  prompts.fileAnswers.push_back(std::nullopt);
  Item("mOpenSite")->trigger();
  EXPECT_EQ(prompts.calls.size(), 1u);
  EXPECT_EQ(window->siteWindow(), nullptr);
}

TEST_F(SiteWindowTest, SaveSiteStartsFromTheFieldsAndKeepsModelFilesRelative) {
  // No site is open here, so saving builds one from the main window's fields and opens the site
  // window with it.
  StartDrawn(Strong());
  prompts.fileAnswers.push_back(QString::fromStdString(PathOf("one.toml")));
  Item("mSaveSite")->trigger();
  ASSERT_NE(window->siteWindow(), nullptr);
  EXPECT_EQ(prompts.calls[0].request.title, "Save Site");
  SiteDescription one = ReadSiteFile(PathOf("one.toml"));
  EXPECT_EQ(one.distance, 100);
  EXPECT_EQ(one.points, 1000);
  ASSERT_EQ(one.antennas.size(), 1u);
  EXPECT_EQ(one.antennas[0].name, "Antenna 1");
  EXPECT_EQ(one.antennas[0].horizontalErp, 2000);
  EXPECT_EQ(one.antennas[0].antennaHeight, 10);
  EXPECT_EQ(one.antennas[0].antennaType, 1);
  EXPECT_EQ(one.antennas[0].frequencyMHz, 98);

  window.reset();
  SiteWindow& site = OpenTwo();
  // The folder is made beforehand; the last part of this test shows that saving into one that does
  // not exist fails.
  QDir().mkpath(QString::fromStdString(PathOf("sub")));
  prompts.fileAnswers.push_back(QString::fromStdString(PathOf("sub/again.toml")));
  Item("mSaveSite")->trigger();
  // The dialog proposes the site's present file. The calls from the first half are still recorded,
  // so the latest one is read.
  EXPECT_EQ(prompts.calls.back().request.fileName, QString::fromStdString(PathOf("two.toml")));
  const SiteDescription again = ReadSiteFile(PathOf("sub/again.toml"));
  ASSERT_EQ(again.antennas.size(), 2u);
  // The path is rewritten for the new folder: b.TOL beside two.toml becomes ../b.TOL as seen from
  // sub.
  EXPECT_EQ(again.antennas[1].modelPath, "../b.TOL");
  EXPECT_EQ(site.windowTitle(), "Site - again.toml");

  // A folder that is not there: said, and the site stays as it was.
  prompts.Clear();
  prompts.fileAnswers.push_back(QString::fromStdString(PathOf("none/x.toml")));
  Item("mSaveSite")->trigger();
  ASSERT_EQ(prompts.Messages().size(), 1u);
  EXPECT_EQ(prompts.Messages()[0].title, "Site");
  // The path still names the last save that succeeded.
  EXPECT_EQ(site.path(), PathOf("sub/again.toml"));
}

// As a percent of the general public limit each antenna counts against its own limit at its own
// frequency: at 600 MHz the US limit is 400 uW/cm^2, twice the FM band's.
TEST_F(SiteWindowTest, TheSiteDialogsStartInTheLastFolderThatWorkedAndFailuresSayWhy) {
  StartDrawn(Strong());
  const QString working = QDir(QString::fromStdString(Dir())).absolutePath();
  const auto offered = [&] { return prompts.calls.back().request.fileName; };
  prompts.fileAnswers.push_back(std::nullopt);
  Item("mOpenSite")->trigger();
  EXPECT_EQ(offered(), working);

  ASSERT_TRUE(QDir(working).mkpath(QStringLiteral("sites")));
  WriteFile("sites/b.TOL", ModelText(Strong()));
  WriteFile("sites/two.toml", kTwo);
  prompts.fileAnswers.push_back(QString::fromStdString(PathOf("sites/two.toml")));
  Item("mOpenSite")->trigger();
  Settle();
  ASSERT_NE(window->siteWindow(), nullptr);
  SiteWindow& site = *window->siteWindow();
  prompts.fileAnswers.push_back(std::nullopt);
  NamedChild<QPushButton>(site, "SiteAddModel")->click();
  EXPECT_EQ(offered(), working + "/sites");
  // An open site's own file is offered.
  prompts.fileAnswers.push_back(std::nullopt);
  Item("mOpenSite")->trigger();
  EXPECT_EQ(offered(), QString::fromStdString(PathOf("sites/two.toml")));

  prompts.Clear();
  EXPECT_FALSE(site.Save(PathOf("missing/two.toml")));
  ASSERT_EQ(prompts.Messages().size(), 1u);
  EXPECT_EQ(prompts.Messages()[0].text,
            QString::fromStdString(PathOf("missing/two.toml")) +
                " could not be written: " + QString::fromLocal8Bit(std::strerror(ENOENT)) + ".");
}

TEST_F(SiteWindowTest, PercentCurveTakesEachAntennaAtItsOwnFrequency) {
  SiteWindow& site = OpenTwo();
  Item("mUS")->trigger();
  Item("mPercentOfGeneralPublic")->trigger();
  SetCell(site, 1, kSiteFrequency, "600");
  Update(site);
  Settle();
  QCustomPlot* plot = TheGraph().plot();
  ASSERT_EQ(TheGraph().parts().size(), 2u);
  const auto plotted = [&](QCPGraph* g, std::size_t i) {
    return (g->data()->constBegin() + i)->value;
  };
  for (std::size_t i : {0u, 500u, 1000u}) {
    const double c = Closed(static_cast<double>(i) * 0.1);
    EXPECT_NEAR(plotted(plot->graph(0), i), 100 * c / 200 + 100 * c / 400, 1e-9 * c) << i;
    EXPECT_NEAR(plotted(TheGraph().partGraph(0), i), 100 * c / 200, 1e-9 * c) << i;
    EXPECT_NEAR(plotted(TheGraph().partGraph(1), i), 100 * c / 400, 1e-9 * c) << i;
  }
  // The site's limit is at 100 % all along, and the readout gives the curve's percent once.
  QCPGraph* level = Ui(*window).Graph->findChild<QCPGraph*>("generalPublicLimitLevel");
  ASSERT_NE(level, nullptr);
  EXPECT_NEAR(plotted(level, 500), 100, 1e-9);
  const GraphOverlay* overlay = Ui(*window).Graph->findChild<GraphOverlay*>();
  ASSERT_NE(overlay, nullptr);
  const double c = Closed(50);
  EXPECT_EQ(overlay->ReadoutText(50),
            "50 m   " + QString::fromStdString(FormatSignificant(0.75 * c)) + " " +
                QString::fromUtf8(UnitLabel(DensityUnit::PercentOfGeneralPublic).data()));
}

// The plan's columns and the receptors show the file, take edits and are written back by Save
// Site, the azimuth pattern relative to the new place as the model file is.
TEST_F(SiteWindowTest, ThePlanColumnsAndTheReceptorsRoundTripThroughSaveSite) {
  StartDrawn(Strong());
  WriteFile("b.TOL", ModelText(Strong()));
  WriteFile("card.csv", "bearing_deg,field\n0,1\n180,0.1\n");
  WriteFile("plan.toml", std::string(kTwo) +
                             "x = 30\ny = -4.5\nazimuth_pattern = \"card.csv\"\norientation = 90\n"
                             "[origin]\nlatitude = 48.1\nlongitude = 11.5\n"
                             "[[receptor]]\nname = \"House\"\nx = 40\ny = 0\nheight = 1.5\n"
                             "[[receptor]]\nname = \"Road\"\nx = -5\ny = 12\n");
  prompts.fileAnswers.push_back(QString::fromStdString(PathOf("plan.toml")));
  Item("mOpenSite")->trigger();
  Settle();
  ASSERT_NE(window->siteWindow(), nullptr);
  SiteWindow& site = *window->siteWindow();
  QTableWidget* t = site.table();
  const struct {
    int row, column;
    const char* text;
  } shown[] = {{0, kSiteX, "0"},
               {1, kSiteX, "30"},
               {1, kSiteY, "-4.5"},
               {1, kSiteAzimuthPattern, "card.csv"},
               {1, kSiteOrientation, "90"},
               {0, kSiteAzimuthPattern, ""}};
  for (const auto& c : shown) {
    EXPECT_EQ(t->item(c.row, c.column)->text(), QString::fromLatin1(c.text)) << c.row << c.column;
  }
  QTableWidget* r = site.receptorTable();
  ASSERT_EQ(r->rowCount(), 2);
  EXPECT_EQ(r->item(0, kReceptorName)->text(), "House");
  EXPECT_EQ(r->item(0, kReceptorHeight)->text(), "1.5");
  EXPECT_EQ(r->item(1, kReceptorHeight)->text(), "");
  EXPECT_FALSE(site.Modified());

  // Edits: the first antenna moves and takes the pattern by a name relative to the site file;
  // the second loses its own; a receptor goes and one comes.
  SetCell(site, 0, kSiteX, "-12.5");
  SetCell(site, 0, kSiteAzimuthPattern, "card.csv");
  SetCell(site, 0, kSiteOrientation, "270");
  SetCell(site, 1, kSiteAzimuthPattern, " ");
  EXPECT_TRUE(site.Modified());
  r->setCurrentCell(0, kReceptorName);
  site.receptorTable()->CmdRemove();
  site.receptorTable()->CmdAdd();
  EXPECT_EQ(r->item(1, kReceptorName)->text(), "Receptor 2");
  r->item(1, kReceptorX)->setText("7");
  r->item(1, kReceptorHeight)->setText("3");
  EXPECT_TRUE(prompts.Messages().empty());

  QDir().mkpath(QString::fromStdString(PathOf("sub")));
  prompts.fileAnswers.push_back(QString::fromStdString(PathOf("sub/again.toml")));
  Item("mSaveSite")->trigger();
  EXPECT_EQ(t->item(0, kSiteAzimuthPattern)->text(), "../card.csv");
  const SiteDescription again = ReadSiteFile(PathOf("sub/again.toml"));
  ASSERT_EQ(again.antennas.size(), 2u);
  const SiteEntry& a = again.antennas[0];
  EXPECT_EQ(a.x, -12.5);
  EXPECT_EQ(a.y, 0);
  EXPECT_EQ(a.orientation, 270);
  EXPECT_EQ(a.azimuthPattern, "../card.csv");
  const SiteEntry& b = again.antennas[1];
  EXPECT_EQ(b.x, 30);
  EXPECT_EQ(b.y, -4.5);
  EXPECT_EQ(b.orientation, 90);
  EXPECT_FALSE(b.azimuthPattern);
  ASSERT_TRUE(again.origin);
  EXPECT_EQ(again.origin->latitude, 48.1);
  ASSERT_EQ(again.receptors.size(), 2u);
  EXPECT_EQ(again.receptors[0].name, "Road");
  EXPECT_FALSE(again.receptors[0].height);
  EXPECT_EQ(again.receptors[1].name, "Receptor 2");
  EXPECT_EQ(again.receptors[1].x, 7);
  EXPECT_EQ(again.receptors[1].height, 3);
  EXPECT_FALSE(site.Modified());

  // The pattern the table names is the one the graph is drawn with.
  Update(site);
  EXPECT_TRUE(prompts.Messages().empty());
  SetCell(site, 1, kSiteAzimuthPattern, "none.csv");
  Update(site);
  ASSERT_EQ(prompts.Messages().size(), 1u);
  EXPECT_TRUE(prompts.Messages()[0].text.contains("none.csv"))
      << prompts.Messages()[0].text.toStdString();
}

TEST_F(SiteWindowTest, TheComplianceMessageGivesEachAntennasShare) {
  SiteWindow& site = OpenTwo();
  Item("mUS")->trigger();
  prompts.Clear();
  Item("mDisplayCompliance")->trigger();
  ASSERT_EQ(prompts.Messages().size(), 1u);
  const QString text = prompts.Messages()[0].text;
  // 835.3 uW/cm^2 each at the foot, half of the total; the US limits are 200 and 1000.
  const QString each = QString::number(Closed(0), 'g', 4);
  EXPECT_TRUE(text.contains(
      "\r\n\r\nShares at the site's maximum:\r\nWAAA (98 MHz): " + each +
      " \u00B5W/cm\u00B2, 50 % of the total, " + QString::number(Closed(0) / 2, 'g', 4) +
      " % of its general public limit, " + QString::number(Closed(0) / 10, 'g', 4) +
      " % of its occupational limit\r\nWBBB (101.5 MHz): "))
      << text.toStdString();
  // Single elements 8 m above the point: closer than 3 wavelengths of the lower frequency, the
  // curve is outside the model's range of validity.
  const double lambda = 299792458.0 / 98e6;
  const QString reach = QString::number(std::sqrt(9 * lambda * lambda - 64), 'g', 4);
  EXPECT_TRUE(
      text.contains("general public: WAAA, WBBB; occupational: WAAA, WBBB.\r\n\r\n"
                    "From 0 m to " +
                    reach +
                    " m the values are estimates outside the model's range of validity: "
                    "there the point is closer to the antenna than its far-field distance."
                    "\r\n\r\nComputed for 2 m above ground; limits: US 47 CFR 1.1310, general "
                    "public and occupational tiers; each antenna at its own frequency;"))
      << text.toStdString();
  EXPECT_TRUE(text.startsWith("Exceeds the limits. General public: worst " +
                              QString::number(Closed(0), 'g', 4) + " % at 0 m, "))
      << text.toStdString();

  // The shares follow the unit chosen, named with it.
  const struct {
    const char* item;
    QString share;
  } units[] = {{"mVoltsPerMetre", QString::number(std::sqrt(377 * Closed(0) / 100), 'g', 4) +
                                      " V/m, 50 % of the total"},
               {"mPercentOfGeneralPublic", QString::number(Closed(0) / 2, 'g', 4) +
                                               " % of general public limit, 50 % of the total"}};
  for (const auto& u : units) {
    SCOPED_TRACE(u.item);
    Item(u.item)->trigger();
    prompts.Clear();
    Item("mDisplayCompliance")->trigger();
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_TRUE(prompts.Messages()[0].text.contains("\r\nWAAA (98 MHz): " + u.share))
        << prompts.Messages()[0].text.toStdString();
  }
  Item("mMicrowattsPerCm2")->trigger();

  // Without a site the message is the model's alone.
  site.close();
  Settle();
  prompts.Clear();
  Item("mDisplayCompliance")->trigger();
  EXPECT_FALSE(prompts.Messages()[0].text.contains("Shares"));
}

// An FM antenna (US general public limit 200 uW/cm^2) close above the ground and a UHF antenna
// (limit 400) higher up: 104 % and 52 % of their own limits at the foot, their sum above 100 %
// out to about 7 m. Judged on the summed curve at 2000 MHz (limit 1000) it would be 42 %.
constexpr const char* kMixed =
    "distance = 100\n"
    "points = 1000\n"
    "[[antenna]]\n"
    "name = \"WFM\"\n"
    "frequency = 98\n"
    "horizontal_erp = 200\n"
    "vertical_erp = 200\n"
    "height = 10\n"
    "type = 1\n"
    "[[antenna]]\n"
    "name = \"WUHF\"\n"
    "frequency = 600\n"
    "model = \"uhf.TOL\"\n";

TEST_F(SiteWindowTest, AntennasOnOtherFrequenciesGetTheToolsVerdictInTheMessageAndTheReport) {
  StartDrawn(Strong());
  Model uhf = Strong();
  uhf.horizontalErp = "1000";
  uhf.verticalErp = "1000";
  uhf.height = "20";
  WriteFile("uhf.TOL", ModelText(uhf));
  WriteFile("mixed.toml", kMixed);
  prompts.fileAnswers.push_back(QString::fromStdString(PathOf("mixed.toml")));
  Item("mOpenSite")->trigger();
  Settle();
  ASSERT_NE(window->siteWindow(), nullptr);
  Item("mUS")->trigger();
  prompts.inputAnswers.push_back(QStringLiteral("2000"));
  Item("mFrequency")->trigger();
  prompts.Clear();
  Item("mDisplayCompliance")->trigger();
  ASSERT_EQ(prompts.Messages().size(), 1u);
  const std::string text = prompts.Messages()[0].text.toStdString();

  const test_support::ToolResult tool = test_support::RunTool(
      TOLVANE_SWEEP_TOOL, {"--site", "mixed.toml", "--limits", "us", "--json"}, Dir());
  ASSERT_EQ(tool.exitCode, 0) << tool.err;
  const auto limits = nlohmann::json::parse(tool.out)["limits"];
  ReportContents report = window->ReportNow();
  ASSERT_TRUE(report.compliance.has_value());
  EXPECT_TRUE(report.compliance->site);
  // The document itself, as text.
  const std::string pdf = ReportText(report);
  EXPECT_NE(pdf.find("Exposure limits: US 47 CFR 1.1310, each antenna at its own frequency"),
            std::string::npos)
      << pdf;
  // The site's antennas in place of the fields' model, each with its share at the maximum.
  EXPECT_NE(pdf.find("Site: 2 antennas"), std::string::npos) << pdf;
  EXPECT_EQ(pdf.find("Relative field of"), std::string::npos) << pdf;
  EXPECT_EQ(pdf.find("Model: "), std::string::npos) << pdf;
  ASSERT_TRUE(report.site.has_value());
  ASSERT_EQ(report.site->antennas.size(), 2u);
  EXPECT_EQ(report.site->antennas[1].name, "WUHF");
  EXPECT_DOUBLE_EQ(report.site->antennas[1].horizontalErp, 1000);
  EXPECT_EQ(report.site->antennas[1].height, 20);
  EXPECT_NE(pdf.find("WFM 98 200 200 10"), std::string::npos) << pdf;
  EXPECT_NE(pdf.find("WUHF 600 1000 1000 20"), std::string::npos) << pdf;
  EXPECT_NE(pdf.find("Each antenna at the site's maximum"), std::string::npos) << pdf;
  // The one answer first, with the tool's figures.
  const auto answer = nlohmann::json::parse(tool.out)["answer"]["general_public"];
  const std::string line = "Exceeds the limits. General public: worst " +
                           FormatSignificant(answer["worst_percent"].get<double>()) +
                           " % at 0 m, clear beyond " +
                           FormatSignificant(answer["clear_beyond_m"].get<double>()) + " m.";
  EXPECT_NE(pdf.find(line), std::string::npos) << pdf;
  EXPECT_EQ(text.rfind(line, 0), 0u) << text;
  EXPECT_NE(pdf.find("each antenna at its own frequency; units:"), std::string::npos) << pdf;

  const struct {
    const char* key;
    LimitTier tier;
    const char* verdict;
    const char* name;
  } tiers[] = {{"general_public", LimitTier::GeneralPublic, "exceeds", "General public"},
               {"occupational", LimitTier::Occupational, "within", "Occupational"}};
  for (const auto& t : tiers) {
    SCOPED_TRACE(t.key);
    const auto& tool = limits[t.key];
    ASSERT_EQ(tool["verdict"], t.verdict);
    const double percent = tool["percent_of_limit"].get<double>();
    std::vector<ExceedanceRange> ranges;
    for (const auto& r : tool["exceedance_ranges"]) {
      ranges.push_back(
          {r["from_m"].get<double>(),
           r["to_m"].is_null() ? std::nullopt : std::optional<double>(r["to_m"].get<double>())});
    }
    EXPECT_EQ(ranges.empty(), std::string(t.verdict) == "within");

    // The message: each tier's sum of percents, its verdict and where it is above 100 %.
    const std::string tier = std::string(t.name) + " limit: each antenna's own\r\n" +
                             "At the maximum the antennas' percents of their own limits add up "
                             "to " +
                             FormatSignificant(percent) +
                             " %: " + (ranges.empty() ? "within the limit" : "exceeds it");
    EXPECT_NE(text.find(tier), std::string::npos) << text;
    if (!ranges.empty()) {
      EXPECT_NE(text.find(tier + "\r\nAbove the limit " + ExceedanceText(ranges, 100)),
                std::string::npos)
          << text;
    }

    // The report: the same numbers.
    EXPECT_NE(pdf.find(FormatSignificant(percent) + " %"), std::string::npos) << pdf;
    if (!ranges.empty()) {
      EXPECT_NE(pdf.find(ExceedanceText(ranges, 100)), std::string::npos) << pdf;
    }
    const TierVerdict& r = report.compliance->summary[t.tier];
    EXPECT_FALSE(r.limit.has_value()) << "no limit is common to both antennas";
    ASSERT_TRUE(r.percent.has_value());
    EXPECT_DOUBLE_EQ(*r.percent, percent);
    EXPECT_EQ(r.exceeded, std::string(t.verdict) == "exceeds");
    ASSERT_EQ(r.ranges.size(), ranges.size());
    for (std::size_t i = 0; i < ranges.size(); ++i) {
      EXPECT_DOUBLE_EQ(r.ranges[i].from, ranges[i].from);
      EXPECT_EQ(r.ranges[i].to.has_value(), ranges[i].to.has_value());
      if (r.ranges[i].to) {
        EXPECT_DOUBLE_EQ(*r.ranges[i].to, *ranges[i].to);
      }
    }
  }
  // 104.4 % + 51.6 % at the foot; the sum falls through 100 % between 7 m and 8 m.
  EXPECT_NEAR(limits["general_public"]["percent_of_limit"].get<double>(), 156.0, 0.5);
  const double to = limits["general_public"]["exceedance_ranges"][0]["to_m"].get<double>();
  EXPECT_GT(to, 7);
  EXPECT_LT(to, 8);
  EXPECT_EQ(text.find("2000 MHz"), std::string::npos) << text;

  // The graph's general public line is the level where the percents add up to 100 (not the
  // straight line of the limit at 2000 MHz): the summed curve crosses it where the tool says.
  QCustomPlot& plot = *TheGraph().plot();
  EXPECT_FALSE(NamedChild<QCPItemStraightLine>(plot, "generalPublicLimitLine")->visible());
  const QCPGraph* level = NamedChild<QCPGraph>(plot, "generalPublicLimitLevel");
  ASSERT_TRUE(level->visible());
  ASSERT_EQ(level->data()->size(), 1001);
  const int before = static_cast<int>(to / 0.1);
  EXPECT_GT(TheGraph().value(before + 1), level->data()->at(before)->value);
  EXPECT_LT(TheGraph().value(before + 2), level->data()->at(before + 1)->value);
  // Between the two limits, weighted by what each antenna gives there.
  const double fm = TheGraph().parts()[0].values[1000];
  const double tv = TheGraph().parts()[1].values[1000];
  EXPECT_NEAR(level->data()->at(1000)->value, (fm + tv) / (fm / 200 + tv / 400), 1e-9);
}

// The three ways a site window goes: closing it, opening another site over it, and quitting.
enum class Going { CloseSite, OpenOther, Quit };

class SiteChangesTest : public SiteWindowTest {
 protected:
  // Goes the way given; true when it went on.
  bool Go(Going way) {
    switch (way) {
      case Going::CloseSite: {
        window->siteWindow()->close();
        Settle();
        return window->siteWindow() == nullptr;
      }
      case Going::OpenOther:
        prompts.fileAnswers.push_back(QString::fromStdString(PathOf("other.toml")));
        Item("mOpenSite")->trigger();
        Settle();
        return window->siteWindow()->path() == PathOf("other.toml");
      case Going::Quit:
        return window->close();
    }
    return false;
  }
  double StoredErp() const { return ReadSiteFile(PathOf("two.toml")).antennas[0].horizontalErp; }
};

constexpr Going kWays[] = {Going::CloseSite, Going::OpenOther, Going::Quit};

TEST_F(SiteChangesTest, AChangedSiteIsAskedAboutAndTheAnswerIsKept) {
  const struct {
    SaveAnswer answer;
    bool goesOn;
    double stored;
  } cases[] = {{SaveAnswer::Cancel, false, 2000},
               {SaveAnswer::Discard, true, 2000},
               {SaveAnswer::Save, true, 3000}};
  for (Going way : kWays) {
    for (const auto& c : cases) {
      SCOPED_TRACE(::testing::Message()
                   << "way " << static_cast<int>(way) << " answer " << static_cast<int>(c.answer));
      window.reset();
      SiteWindow& site = OpenTwo();
      WriteFile("other.toml", kTwo);
      EXPECT_FALSE(site.Modified());
      SetCell(site, 0, kSiteHorizontalErp, "3000");
      EXPECT_TRUE(site.Modified());
      prompts.Clear();
      prompts.saveAnswers.push_back(c.answer);
      EXPECT_EQ(Go(way), c.goesOn);
      const auto asked = prompts.SaveQuestions();
      ASSERT_EQ(asked.size(), 1u);
      EXPECT_EQ(asked[0].title, "Site");
      EXPECT_EQ(asked[0].text,
                "The site two.toml has changes that are not saved.\r\nDo you want to save them?");
      EXPECT_EQ(StoredErp(), c.stored);
      EXPECT_TRUE(prompts.Messages().empty());
      if (!c.goesOn) {
        ASSERT_NE(window->siteWindow(), nullptr);
        EXPECT_TRUE(window->siteWindow()->isVisible());
        EXPECT_EQ(window->siteWindow()->path(), PathOf("two.toml"));
        EXPECT_EQ(site.table()->item(0, kSiteHorizontalErp)->text(), "3000");
      }
    }
  }
}

TEST_F(SiteChangesTest, ASiteAsItsFileSaysAsksNothing) {
  for (Going way : kWays) {
    SCOPED_TRACE(static_cast<int>(way));
    window.reset();
    SiteWindow& site = OpenTwo();
    WriteFile("other.toml", kTwo);
    // An edit put back is no change.
    SetCell(site, 0, kSiteHorizontalErp, "3000");
    SetCell(site, 0, kSiteHorizontalErp, "2000");
    prompts.Clear();
    EXPECT_TRUE(Go(way));
    EXPECT_TRUE(prompts.SaveQuestions().empty());
  }
}

TEST_F(SiteChangesTest, ANewSiteIsSavedUnderANameAndACancelledOrFailedSaveKeepsItOpen) {
  StartDrawn(Strong());
  // Save Site starts a site from the fields; its dialog cancelled, the site was never saved.
  prompts.fileAnswers.push_back(std::nullopt);
  Item("mSaveSite")->trigger();
  ASSERT_NE(window->siteWindow(), nullptr);
  EXPECT_TRUE(window->siteWindow()->Modified());

  const struct {
    std::optional<std::string> name;  // the answer to the Save Site dialog
    bool closes;
  } cases[] = {{std::nullopt, false}, {"none/new.toml", false}, {"new.toml", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.value_or("cancelled"));
    prompts.Clear();
    prompts.saveAnswers.push_back(SaveAnswer::Save);
    prompts.fileAnswers.push_back(c.name ? std::optional(QString::fromStdString(PathOf(*c.name)))
                                         : std::nullopt);
    EXPECT_EQ(window->close(), c.closes);
    ASSERT_GE(prompts.calls.size(), 2u);
    EXPECT_EQ(prompts.calls[0].text, "The new site has not been saved.\r\nDo you want to save it?");
    EXPECT_EQ(prompts.calls[1].request.title, "Save Site");
    // A folder that is not there is said; the site stays.
    EXPECT_EQ(prompts.Messages().size(), c.name && c.name->starts_with("none") ? 1u : 0u);
  }
  EXPECT_EQ(ReadSiteFile(PathOf("new.toml")).antennas.size(), 1u);
}

// The question the window asks is the real message box, with its three buttons.
TEST_F(SiteWindowTest, TheRealQuestionHasSaveDiscardAndCancel) {
  StartDrawn(Strong());
  QtPrompts real;
  SiteWindow site({real, {"Unity", "Half"}, PathOf("tolvane.ANT")}, nullptr);
  SiteEntry e;
  e.name = "WAAA";
  e.frequencyMHz = 98;
  e.antennaType = 1;
  site.StartWith(e, 100, 100);
  site.show();

  const struct {
    QMessageBox::StandardButton press;
    bool closes;
  } cases[] = {{QMessageBox::Cancel, false}, {QMessageBox::Discard, true}};
  for (const auto& c : cases) {
    QString seen;
    QMessageBox::StandardButton fallback = QMessageBox::NoButton;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      seen = box->text();
      EXPECT_EQ(box->windowTitle(), "Site");
      EXPECT_EQ(box->standardButtons(),
                QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
      EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Save));
      fallback = c.press;
      box->button(c.press)->click();
    });
    EXPECT_EQ(site.close(), c.closes);
    QCoreApplication::processEvents();  // the timer, had no box come
    EXPECT_EQ(fallback, c.press) << "no message box was shown";
    EXPECT_EQ(seen, "The new site has not been saved.\nDo you want to save it?");
    EXPECT_EQ(site.isVisible(), !c.closes);
  }
}

}  // namespace
}  // namespace tolvane::testing
