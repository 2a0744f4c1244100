// The evaluation height, the spatial average and the field map window, driven offscreen with
// the scripted prompts.
#include <qcustomplot.h>
#include <sys/resource.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSettings>
#include <cmath>
#include <csignal>

#include "calc/field_map.hpp"
#include "pictures/graph.hpp"
#include "tests/ui/window_fixture.hpp"
#include "ui/field_map_window.hpp"

namespace tolvane::testing {
namespace {

constexpr double kPi = 3.14159265358979;

// One isotropic element 10 m up, 2 kW in each polarisation, 100 m in 1000 intervals: at a
// height h, S(x, h) = K / ((10 - h)^2 + x^2).
Model Strong() {
  Model m;
  m.horizontalErp = "2000";
  m.verticalErp = "2000";
  m.xSetup = "0, 1000";
  return m;
}
const double kK = 256 * (2 * 1.64 * 2000) / (4 * kPi);
double Closed(double x, double h) { return kK / ((10 - h) * (10 - h) + x * x); }
double Averaged(double x) {
  double sum = 0;
  for (int k = 1; k <= 10; ++k) sum += Closed(x, 0.2 * k);
  return sum / 10;
}

class StudyWindowTest : public FreshSettingsWindowTest {
 protected:
  QAction* Item(const char* name) const { return NamedChild<QAction>(*window, name); }
  void Redraw() { Ui(*window).mRedrawGraph->trigger(); }
  double GraphAt(int point) const { return Ui(*window).Graph->value(point); }
  FieldMapWindow& OpenMap() {
    Item("mFieldMap")->trigger();
    Settle();
    FieldMapWindow* map = window->fieldMap();
    if (!map) throw std::logic_error("no field map window");
    return *map;
  }
};

TEST_F(StudyWindowTest, TheItemsFollowTheStoredMenusAndStartAtTwoMetres) {
  StartDrawn(Strong());
  const Form1Controls ui = Ui(*window);
  const QList<QAction*> options = ui.mOptions->actions();
  ASSERT_EQ(options.size(), 7);
  EXPECT_EQ(options[5]->text(), "Evaluation &Height...");
  EXPECT_EQ(options[6]->text(), "Spatial &Average");
  EXPECT_TRUE(options[6]->isCheckable());
  EXPECT_FALSE(options[6]->isChecked());
  const QList<QAction*> special = ui.mSpecialFunctions->actions();
  ASSERT_EQ(special.size(), 5);
  EXPECT_EQ(special[3]->text(), "Field &Map");
  EXPECT_EQ(special[3]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
  EXPECT_EQ(special[4]->text(), "Site P&lan");
  EXPECT_EQ(special[4]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
  // The first graph is the one at 2 m.
  EXPECT_DOUBLE_EQ(GraphAt(1), Closed(0, 2));
}

TEST_F(StudyWindowTest, HeightAndAverageChangeTheCurveAndPersist) {
  struct Case {
    const char* height;  // answered in the input box; nullptr keeps 2 m
    bool average;
    double (*expected)(double x);
  };
  const Case cases[] = {
      {"0", false, [](double x) { return Closed(x, 0); }},
      {"1.5", false, [](double x) { return Closed(x, 1.5); }},
      {nullptr, true, Averaged},
      // The average replaces whatever single height was chosen.
      {"7", true, Averaged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height ? c.height : "2");
    UserSettings().clear();
    StartDrawn(Strong());
    if (c.height) {
      prompts.inputAnswers.push_back(QString::fromLatin1(c.height));
      Item("mEvaluationHeight")->trigger();
    }
    if (c.average) Item("mSpatialAverage")->trigger();
    // The curve on show is stale until the next sweep.
    EXPECT_TRUE(Ui(*window).CmdDraw->isEnabled());
    EXPECT_FALSE(Ui(*window).mDisplayMaximum->isEnabled());
    Redraw();
    EXPECT_TRUE(prompts.Messages().empty());
    for (int point : {1, 101, 1001}) {
      const double x = (point - 1) * 0.1;
      EXPECT_NEAR(GraphAt(point), c.expected(x), 1e-9 * c.expected(x)) << x;
    }
    EXPECT_EQ(window->maximum().maxDistance, 0.0);
    EXPECT_NEAR(window->maximum().maxPowerDensity, c.expected(0), 1e-9 * c.expected(0));
    EXPECT_EQ(LineCount("tolvane.OUT"), 1001);
    // The curve file holds the curve drawn.
    const std::string out = ReadFile("tolvane.OUT");
    EXPECT_NEAR(std::stod(out.substr(out.find("  ") + 2)), c.expected(0), 1e-9 * c.expected(0));

    // A new window finds the choices in the user's configuration, not in the settings file.
    window->close();
    std::string stored = ModelText(Strong());
    stored.replace(stored.find("'x"), 2, "'Unity");
    EXPECT_EQ(ReadFile("tolvane.ini"), stored);
    window.reset();
    StartDrawn(Strong());
    EXPECT_EQ(Item("mSpatialAverage")->isChecked(), c.average);
    EXPECT_NEAR(GraphAt(1), c.expected(0), 1e-9 * c.expected(0));
    window.reset();
  }
}

TEST_F(StudyWindowTest, TwoMetresGivesTheWindowsOwnCurveBitForBit) {
  StartDrawn(Strong());
  const std::string before = ReadFile("tolvane.OUT");
  prompts.inputAnswers.push_back("0");
  Item("mEvaluationHeight")->trigger();
  Redraw();
  EXPECT_NE(ReadFile("tolvane.OUT"), before);
  prompts.inputAnswers.push_back("2");
  Item("mEvaluationHeight")->trigger();
  Redraw();
  EXPECT_EQ(ReadFile("tolvane.OUT"), before);
}

TEST_F(StudyWindowTest, AHeightBelowTheGroundIsAskedAgainAndCancelKeepsTheOldOne) {
  StartDrawn(Strong());
  prompts.inputAnswers = {"-1", "-1e-9", ""};
  Item("mEvaluationHeight")->trigger();
  ASSERT_EQ(prompts.calls.size(), 5u);
  EXPECT_EQ(prompts.calls[0].title, "Evaluation Height");
  EXPECT_EQ(prompts.calls[0].proposed, "2");
  EXPECT_EQ(prompts.calls[1].title, "Height Out of Range.");
  EXPECT_EQ(prompts.calls[1].text, "Please enter a height of 0 m (the ground) or above.");
  // The refused answer is offered again to be mended.
  EXPECT_EQ(prompts.calls[2].proposed, "-1");
  EXPECT_EQ(prompts.calls[3].kind, PromptCall::Message);
  EXPECT_EQ(prompts.calls[4].proposed, "-1e-9");
  EXPECT_FALSE(UserSettings().contains("evaluation/height"));
  EXPECT_FALSE(Ui(*window).CmdDraw->isEnabled()) << "the cancel changed nothing";
}

// The new questions read their answer strictly: text the lenient reading would have taken as
// some number is refused by name, and the previous value stays.
TEST_F(StudyWindowTest, ANewQuestionForANumberRefusesTextThatIsNoNumberAndKeepsTheValue) {
  StartDrawn(Strong());
  struct Case {
    const char* item;
    QStringList answers;  // the last one that is not empty is refused, then a cancel
    const char* field;
  };
  const Case cases[] = {
      {"mEvaluationHeight", {"abc"}, "evaluation height"},  // was read as 0
      {"mEvaluationHeight", {"1.5 m"}, "evaluation height"},
      {"mFrequency", {"98,1"}, "frequency"},  // was read as 98
      {"mCustom", {"5kW"}, "general public limit"},
      {"mCustom", {"150", "1e3x"}, "occupational limit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    prompts.Clear();
    prompts.inputAnswers = {c.answers.begin(), c.answers.end()};
    prompts.inputAnswers.push_back(QString());
    Item(c.item)->trigger();
    const auto messages = prompts.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "Not a Number.");
    EXPECT_EQ(messages[0].text, QStringLiteral("The %1 \"%2\" is not a number.  Please enter it in "
                                               "digits, with \".\" as the decimal point.")
                                    .arg(QString::fromLatin1(c.field), c.answers.last()));
    EXPECT_TRUE(prompts.inputAnswers.empty()) << "asked again after the message";
    EXPECT_EQ(UserSettings().allKeys(), QStringList()) << "a value was stored";
    EXPECT_FALSE(Ui(*window).CmdDraw->isEnabled()) << "the graph was marked for an update";
  }
  EXPECT_TRUE(Item("mNone")->isChecked());

  // Blanks around a number are no fault.
  prompts.Clear();
  prompts.inputAnswers = {" 1.5 "};
  Item("mEvaluationHeight")->trigger();
  EXPECT_TRUE(prompts.Messages().empty());
  EXPECT_EQ(UserSettings().value("evaluation/height").toString(), "1.5");
}

TEST_F(StudyWindowTest, TheAntennaMustBeAboveTheHighestEvaluationHeight) {
  StartDrawn(Strong());
  prompts.inputAnswers.push_back("12");
  Item("mEvaluationHeight")->trigger();
  Redraw();
  const auto messages = prompts.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].title, "Error: Value of the Antenna Height");
  EXPECT_EQ(messages[0].text,
            "The antenna radiation center height above ground level must be greater than the "
            "evaluation height of 12 meters.");

  // With the average the highest height is 2 m: the window's own message.
  Model low = Strong();
  low.height = "1.9";
  UserSettings().clear();
  window.reset();
  WriteSettings(low);
  Open();
  ASSERT_TRUE(window->Load());
  Item("mSpatialAverage")->trigger();
  prompts.Clear();
  Redraw();
  ASSERT_EQ(prompts.Messages().size(), 1u);
  EXPECT_EQ(prompts.Messages()[0].text.toStdString(), kHeightErrorText);
}

TEST_F(StudyWindowTest, TheFieldMapShowsTheModelOverDistanceAndHeight) {
  StartDrawn(Strong());
  FieldMapWindow& map = OpenMap();
  EXPECT_TRUE(map.isVisible());
  EXPECT_EQ(map.windowTitle(), "Field Map");
  const FieldMap& m = map.map();
  ASSERT_EQ(m.x.size(), 1001u);
  ASSERT_EQ(m.heights.size(), static_cast<std::size_t>(kFieldMapRows));
  EXPECT_EQ(m.heights.front(), 0.0);
  EXPECT_LT(m.heights.back(), 10.0);
  for (std::size_t r : {0u, 40u, 199u}) {
    for (std::size_t c : {0u, 500u, 1000u}) {
      EXPECT_NEAR(m.At(r, c), Closed(m.x[c], m.heights[r]), 1e-9 * Closed(m.x[c], m.heights[r]));
    }
  }
  // The colour map holds the same numbers on a logarithmic scale.
  EXPECT_EQ(map.colorScale()->dataScaleType(), QCPAxis::stLogarithmic);
  EXPECT_EQ(map.colorMap()->data()->keySize(), 1001);
  EXPECT_EQ(map.colorMap()->data()->valueSize(), kFieldMapRows);
  EXPECT_DOUBLE_EQ(map.colorMap()->data()->cell(500, 40), m.At(40, 500));
  EXPECT_DOUBLE_EQ(map.colorMap()->dataRange().upper, m.At(199, 0));
  EXPECT_FALSE(map.contour(LimitTier::GeneralPublic)->visible()) << "no standard chosen";

  // The reading under the pointer is of the nearest cell.
  EXPECT_EQ(map.ReadoutAt(50.02, 2.01),
            QStringLiteral("x = 50 m   h = 2 m   S = %1 \u00B5W/cm\u00B2")
                .arg(QString::number(Closed(50, 2), 'g', 4)));
  EXPECT_EQ(map.ReadoutAt(-5, 2), "");
  EXPECT_EQ(map.ReadoutAt(50, 11), "");
}

TEST_F(StudyWindowTest, TheFieldMapFollowsRedrawsAndTheChosenLimits) {
  StartDrawn(Strong());
  FieldMapWindow& map = OpenMap();
  const double before = map.map().At(0, 0);
  Ui(*window).Text3->setText("1000");
  Ui(*window).Text4->setText("1000");
  EXPECT_DOUBLE_EQ(map.map().At(0, 0), before) << "an edit alone redraws nothing";
  Redraw();
  EXPECT_NEAR(map.map().At(0, 0), before / 2, 1e-12 * before);

  // US limits at FM: 200 uW/cm^2 general public, 1000 occupational.
  NamedChild<QAction>(*window, "mUS")->trigger();
  for (auto [tier, level] :
       {std::pair{LimitTier::GeneralPublic, 200.0}, std::pair{LimitTier::Occupational, 1000.0}}) {
    QCPCurve* contour = map.contour(tier);
    ASSERT_TRUE(contour->visible());
    ASSERT_GT(contour->dataCount(), 3);
    // Every end of every piece lies on the limit, within the grid's resolution.
    for (auto it = contour->data()->constBegin(); it != contour->data()->constEnd(); ++it) {
      if (std::isnan(it->key)) continue;
      const double s = Closed(it->key, it->value) / 2;
      EXPECT_NEAR(s, level, 0.02 * level) << it->key << " " << it->value;
    }
  }
  NamedChild<QAction>(*window, "mNone")->trigger();
  EXPECT_FALSE(map.contour(LimitTier::GeneralPublic)->visible());
  EXPECT_FALSE(map.plot()->legend->visible());
}

TEST_F(StudyWindowTest, TheFieldMapsScaleContoursAndReadingFollowTheUnit) {
  StartDrawn(Strong());
  FieldMapWindow& map = OpenMap();
  NamedChild<QAction>(*window, "mUS")->trigger();  // 200 and 1000 uW/cm^2 at FM
  const double s = map.map().At(40, 500);          // uW/cm^2, whatever the unit
  const double e = std::sqrt(377 * s / 100);
  const struct {
    const char* item;
    const char* scale;
    double cell;
    QString reading;
    QString generalPublic;  // the contour's name
  } cases[] = {
      {"mVoltsPerMetre", "Electric Field (V/m)", e, "E = " + QString::number(e, 'g', 4) + " V/m",
       "General public limit 27.46 V/m"},
      {"mWattsPerM2", "Power Density (W/m\u00B2)", s / 100,
       "S = " + QString::number(s / 100, 'g', 4) + " W/m\u00B2",
       "General public limit 2 W/m\u00B2"},
      {"mMilliwattsPerCm2", "Power Density (mW/cm\u00B2)", s / 1000,
       "S = " + QString::number(s / 1000, 'g', 4) + " mW/cm\u00B2",
       "General public limit 0.2 mW/cm\u00B2"},
      {"mPercentOfGeneralPublic", "Power Density (% of general public limit)", s / 2,
       "S = " + QString::number(s / 2, 'g', 4) + " % of general public limit",
       "General public limit 100 % of general public limit"},
      {"mMicrowattsPerCm2", "Power Density (\u00B5W/cm\u00B2)", s,
       "S = " + QString::number(s, 'g', 4) + " \u00B5W/cm\u00B2",
       "General public limit 200 \u00B5W/cm\u00B2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    NamedChild<QAction>(*window, c.item)->trigger();
    Settle();
    EXPECT_EQ(map.colorScale()->label(), QString::fromUtf8(c.scale));
    EXPECT_NEAR(map.colorMap()->data()->cell(500, 40), c.cell, 1e-9 * c.cell);
    EXPECT_EQ(map.ReadoutAt(map.map().x[500], map.map().heights[40]),
              QStringLiteral("x = %1 m   h = %2 m   ")
                      .arg(QString::number(map.map().x[500], 'g', 4),
                           QString::number(map.map().heights[40], 'g', 4)) +
                  c.reading);
    EXPECT_EQ(map.contour(LimitTier::GeneralPublic)->name(), c.generalPublic);
    // The contours lie where they lay: on the limit, not on its number in another unit.
    EXPECT_GT(map.contour(LimitTier::GeneralPublic)->dataCount(), 3);
  }
}

TEST_F(StudyWindowTest, AModelWithoutAMapSaysWhy) {
  StartDrawn(Strong());
  FieldMapWindow& map = OpenMap();
  auto* status = NamedChild<QLabel>(map, "FieldMapStatus");
  auto* exportButton = NamedChild<QPushButton>(map, "FieldMapExport");
  EXPECT_TRUE(exportButton->isEnabled());
  struct Case {
    const char* field;
    const char* text;
    const char* reason;
  };
  const Case cases[] = {
      {"Text5", "0", "A field map needs every antenna above the ground."},
      {"Text1", "0", "A field map needs a distance above 0 m and sample points."},
      {"Text3", "0", "The power density is 0 everywhere on the map."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    window.reset();
    StartDrawn(Strong());
    FieldMapWindow& fresh = OpenMap();
    NamedChild<QLineEdit>(*window, c.field)->setText(c.text);
    if (std::string(c.field) == "Text3") Ui(*window).Text4->setText("0");
    fresh.Recompute();
    EXPECT_EQ(NamedChild<QLabel>(fresh, "FieldMapStatus")->text(), c.reason);
    EXPECT_FALSE(NamedChild<QLabel>(fresh, "FieldMapStatus")->isHidden());
    EXPECT_FALSE(NamedChild<QPushButton>(fresh, "FieldMapExport")->isEnabled());
    EXPECT_TRUE(fresh.map().x.empty());
    EXPECT_EQ(fresh.ReadoutAt(1, 1), "");
  }
  (void)status;
}

TEST_F(StudyWindowTest, TheFieldMapExportsByTheFilesSuffix) {
  StartDrawn(Strong());
  FieldMapWindow& map = OpenMap();
  map.resize(600, 400);
  Settle();
  const QString png = QString::fromStdString(PathOf("map.png"));
  const QString svg = QString::fromStdString(PathOf("map.svg"));
  const QString pdf = QString::fromStdString(PathOf("map.PDF"));
  const QString txt = QString::fromStdString(PathOf("map.txt"));
  prompts.fileAnswers = {png, svg, pdf, txt, std::nullopt};
  auto* exportButton = NamedChild<QPushButton>(map, "FieldMapExport");
  for (int i = 0; i < 5; ++i) exportButton->click();

  ASSERT_GE(prompts.calls.size(), 1u);
  EXPECT_EQ(prompts.calls[0].kind, PromptCall::SaveFile);
  EXPECT_EQ(prompts.calls[0].request.title, "Export Field Map");
  EXPECT_EQ(prompts.calls[0].request.fileName, QString::fromStdString(PathOf("map.png")));
  // The next dialog offers the last map written, not the name refused after it.
  EXPECT_EQ(prompts.calls.back().request.fileName, pdf);
  EXPECT_FALSE(QImage(png).isNull());
  QFile s(svg);
  ASSERT_TRUE(s.open(QIODevice::ReadOnly));
  EXPECT_TRUE(s.readAll().contains("<svg"));
  QFile p(pdf);
  ASSERT_TRUE(p.open(QIODevice::ReadOnly));
  EXPECT_TRUE(p.read(5) == "%PDF-");
  EXPECT_FALSE(QFileInfo::exists(txt));
  const auto messages = prompts.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].title, "Field Map");
  EXPECT_EQ(messages[0].text,
            "A field map is exported as a .png, .svg or .pdf file, not as " + txt + ".");

  // A folder that is not there.
  prompts.Clear();
  EXPECT_FALSE(map.ExportTo(QString::fromStdString(PathOf("no/such/map.png"))));
  ASSERT_EQ(prompts.Messages().size(), 1u);
  EXPECT_EQ(prompts.Messages()[0].text, "The field map could not be written to " +
                                            QString::fromStdString(PathOf("no/such/map.png")) +
                                            ": No such file or directory.");
  prompts.fileAnswers = {std::nullopt};
  exportButton->click();
  EXPECT_EQ(prompts.calls.back().request.fileName, pdf) << "offered where the export failed";

  // A write that fails part way (here: past a file size limit) leaves the file of that name
  // as it was, where drawing into it would have cut it short.
  prompts.Clear();
  const QString kept = QString::fromStdString(PathOf("kept.svg"));
  {
    QFile f(kept);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("the earlier map");
  }
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 512;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool exported = map.ExportTo(kept);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(exported);
  QFile f(kept);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "the earlier map");
  ASSERT_EQ(prompts.Messages().size(), 1u);
}

// A 3 x 3 map whose density is the distance plus twice the height, and a saddle.
TEST(FieldMapContour, CutsEachCellWhereTheLevelLies) {
  FieldMap map;
  map.x = {0, 1, 2};
  map.heights = {0, 1, 2};
  for (double h : map.heights) {
    for (double x : map.x) map.density.push_back(x + 2 * h);
  }
  // Level 1: from (1, 0) to (0, 0.5) in the first cell only.
  const auto one = Contour(map, 1);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_DOUBLE_EQ(one[0].x1, 1);
  EXPECT_DOUBLE_EQ(one[0].h1, 0);
  EXPECT_DOUBLE_EQ(one[0].x2, 0);
  EXPECT_DOUBLE_EQ(one[0].h2, 0.5);
  // Above everything and below everything: nothing.
  EXPECT_TRUE(Contour(map, 7).empty());
  EXPECT_TRUE(Contour(map, -1).empty());
  // Level 3.5 crosses three cells; every end lies on x + 2h = 3.5.
  const auto mid = Contour(map, 3.5);
  EXPECT_EQ(mid.size(), 3u);
  for (const ContourSegment& s : mid) {
    EXPECT_DOUBLE_EQ(s.x1 + 2 * s.h1, 3.5);
    EXPECT_DOUBLE_EQ(s.x2 + 2 * s.h2, 3.5);
  }

  FieldMap saddle;
  saddle.x = {0, 1};
  saddle.heights = {0, 1};
  saddle.density = {1, 0, 0, 1};  // high at two opposite corners
  for (auto [level, highCentre] : {std::pair{0.4, true}, std::pair{0.6, false}}) {
    const auto cut = Contour(saddle, level);
    ASSERT_EQ(cut.size(), 2u);
    // A high centre joins the high corners, so the lines cut off the low ones, (1, 0) and
    // (0, 1); a low centre cuts off the high corners.
    for (const ContourSegment& s : cut) {
      const double midX = (s.x1 + s.x2) / 2, midH = (s.h1 + s.h2) / 2;
      const bool nearLowCorner = (midX > 0.5) != (midH > 0.5);
      EXPECT_EQ(nearLowCorner, highCentre) << level;
    }
  }
}

TEST(FieldMapHeights, RunFromTheGroundToJustBelowTheAntenna) {
  const auto h = FieldMapHeights(10);
  ASSERT_EQ(h.size(), static_cast<std::size_t>(kFieldMapRows));
  EXPECT_EQ(h.front(), 0.0);
  EXPECT_DOUBLE_EQ(h.back(), 10.0 - 10.0 / kFieldMapRows);
  for (double bad : {0.0, -1.0, std::nan("")}) EXPECT_TRUE(FieldMapHeights(bad).empty());
}

}  // namespace
}  // namespace tolvane::testing
