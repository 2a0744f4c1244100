// The exposure-limit items of the main window, driven offscreen with the scripted prompts.
#include <qcustomplot.h>

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QWheelEvent>
#include <cmath>

#include "calc/compliance_text.hpp"
#include "pictures/graph.hpp"
#include "pictures/report.hpp"
#include "tests/ui/window_fixture.hpp"

namespace tolvane::testing {
namespace {

constexpr double kPi = 3.14159265358979;

// One isotropic element 10 m up, 2 kW in each polarisation, 100 m in 1000 intervals:
// S(x) = K / (64 + x^2) with K = 256 * 2 * 1.64 * 2000 / (4 pi), 2088 uW/cm^2 at the foot.
Model Strong() {
  Model m;
  m.horizontalErp = "2000";
  m.verticalErp = "2000";
  m.xSetup = "0, 1000";
  return m;
}
const double kK = 256 * (2 * 1.64 * 2000) / (4 * kPi);
const double kPeak = kK / 64;
// Solves K / (64 + x^2) = limit for x, the distance where the curve falls through the limit. For
// 200 that is sqrt(668.2 - 64) = 24.58 m, for 1000 it is 8.345 m. The limit must not exceed kPeak,
// or the root is of a negative number.
double Crossing(double limit) { return std::sqrt(kK / limit - 64); }

class ComplianceWindowTest : public FreshSettingsWindowTest {
 protected:
  void SetUp() override {
    FreshSettingsWindowTest::SetUp();
    // The settings file lies in a folder Tolvane below the configuration root. Cutting that last
    // part off leaves the root itself, which is what QSettings::setPath takes when a test puts the
    // path back.
    configPath_ = QFileInfo(UserSettings().fileName()).dir().absolutePath();
    configPath_.chop(QStringLiteral("/Tolvane").size());
  }
  QString configPath_;  // where the test main put the user's configuration

  // Looks the item up in the current window on every call, so it must not be called between
  // window.reset() and the next StartDrawn. Menus need the type spelled out, as in Item<QMenu>.
  template <typename T = QAction>
  T* Item(const char* name) const {
    return NamedChild<T>(*window, name);
  }
  // Goes through Ui, so each call finds all of the window's controls again and follows a window
  // that was replaced.
  QCustomPlot* Plot() const { return Ui(*window).Graph->plot(); }
  template <typename T>
  T* PlotItem(const char* name) const {
    return NamedChild<T>(*Plot(), name);
  }
  // Plot items are found by object name, made of the tier and a suffix: "generalPublic" gives
  // "generalPublicLimitLine". The temporary string lives until the lookup returns, so its c_str()
  // stays valid that long.
  QCPItemStraightLine* Line(const char* tier) const {
    return PlotItem<QCPItemStraightLine>((std::string(tier) + "LimitLine").c_str());
  }
  QCPItemText* Label(const char* tier) const {
    return PlotItem<QCPItemText>((std::string(tier) + "LimitLabel").c_str());
  }
  QCPItemTracer* Marker() const { return PlotItem<QCPItemTracer>("maximumMarker"); }
  QCPItemText* Readout() const { return PlotItem<QCPItemText>("readout"); }
  // The casts drop the fraction of a pixel, so the point can lie slightly beside x and y. A test
  // that needs the exact distance converts the pixel back with pixelToCoord.
  QPoint PixelAt(double x, double y) const {
    return QPoint(static_cast<int>(Plot()->xAxis->coordToPixel(x)),
                  static_cast<int>(Plot()->yAxis->coordToPixel(y)));
  }
  // button is the one that caused the event, buttons are those held down after it: a drag moves
  // with NoButton and LeftButton, and its release has LeftButton and NoButton. sendEvent delivers
  // at once, so the effect can be checked on the next line.
  void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(at), QPointF(Plot()->mapToGlobal(at)), button, buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(Plot(), &e);
  }
  // Without any message the text is empty, as back() on an empty list would be undefined
  // behaviour.
  QString LastMessageText() const {
    const auto messages = prompts.Messages();
    return messages.empty() ? QString() : messages.back().text;
  }
};

TEST_F(ComplianceWindowTest, AFreshInstallShowsTheGraphAsBefore) {
  StartDrawn(Strong());
  const Form1Controls ui = Ui(*window);
  // The new menus come after the stored ones, which keep their order; the evaluation items
  // and the field map follow the limits.
  const QList<QAction*> options = ui.mOptions->actions();
  // Stops the test here if the menu is too short, since the checks below index into the list. More
  // entries may follow the first five.
  ASSERT_GE(options.size(), 5);
  EXPECT_EQ(options[0], ui.mYAxisSetup->menuAction());
  EXPECT_EQ(options[1], ui.mXAxisSetup->menuAction());
  EXPECT_EQ(options[2], ui.mSpecialFunctions->menuAction());
  EXPECT_EQ(options[3]->text(), "&Exposure Limits");
  EXPECT_EQ(options[4]->text(), "&Units");
  const QList<QAction*> special = ui.mSpecialFunctions->actions();
  ASSERT_GE(special.size(), 3);
  EXPECT_EQ(special[0], ui.mDisplayData);
  EXPECT_EQ(special[1], ui.mDisplayMaximum);
  EXPECT_EQ(special[2]->text(), "Display &Compliance...");
  EXPECT_EQ(special[2]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));

  QStringList limits;
  for (QAction* a : Item<QMenu>("mExposureLimits")->actions()) limits << a->text();
  EXPECT_EQ(limits, (QStringList{"&None", "&US 47 CFR 1.1310", "&ICNIRP 2020", "&Custom...", "",
                                 "&Frequency..."}));
  EXPECT_TRUE(Item("mNone")->isChecked());
  for (const char* other : {"mUS", "mICNIRP2020", "mCustom"})
    EXPECT_FALSE(Item(other)->isChecked());
  QStringList units;
  for (QAction* a : Item<QMenu>("mUnits")->actions()) units << a->text();
  EXPECT_EQ(units, (QStringList{"&\u00B5W/cm\u00B2", "&W/m\u00B2", "&mW/cm\u00B2", "&V/m",
                                "&% of general public limit"}));
  EXPECT_TRUE(Item("mMicrowattsPerCm2")->isChecked());
  // A percentage needs a general public limit to divide by, and with None chosen there is no such
  // limit.
  EXPECT_FALSE(Item("mPercentOfGeneralPublic")->isEnabled());

  EXPECT_FALSE(Line("generalPublic")->visible());
  EXPECT_FALSE(Line("occupational")->visible());
  EXPECT_FALSE(Marker()->visible());
  EXPECT_EQ(Plot()->yAxis->label(), QString::fromUtf8(kGraphYTitle));
  // The graph's title is the text element in the top left cell of the plot's layout.
  auto* title = qobject_cast<QCPTextElement*>(Plot()->plotLayout()->element(0, 0));
  EXPECT_EQ(title->text(), QString::fromUtf8(kGraphTitle));
  // Nothing is stored until the user chooses something.
  EXPECT_TRUE(UserSettings().allKeys().isEmpty());
}

TEST_F(ComplianceWindowTest, AStandardDrawsBothLimitsAndTheMaximumWithoutMovingTheAxis) {
  StartDrawn(Strong());
  // The curve peaks at 2088, so both limits, 200 and 1000, already fit on the axis. Choosing a
  // standard must add its lines without rescaling what the user sees.
  const QCPRange yBefore = Plot()->yAxis->range();
  Item("mUS")->trigger();
  EXPECT_TRUE(Item("mUS")->isChecked());
  EXPECT_FALSE(Item("mNone")->isChecked());
  EXPECT_EQ(Plot()->yAxis->range(), yBefore);
  const struct {
    const char* tier;
    double limit;
    const char* label;
  } tiers[] = {{"generalPublic", 200, "General public 200 \u00B5W/cm\u00B2"},
               {"occupational", 1000, "Occupational 1000 \u00B5W/cm\u00B2"}};
  for (const auto& t : tiers) {
    SCOPED_TRACE(t.tier);
    ASSERT_TRUE(Line(t.tier)->visible());
    // Both points of the straight line carry the same y, which makes it horizontal. The limit is
    // compared exactly because the graph is in uW/cm^2 here and nothing is converted.
    EXPECT_EQ(Line(t.tier)->point1->coords().y(), t.limit);
    EXPECT_EQ(Line(t.tier)->point2->coords().y(), t.limit);
    EXPECT_EQ(Line(t.tier)->pen().style(), Qt::DashLine);
    EXPECT_TRUE(Label(t.tier)->visible());
    EXPECT_EQ(Label(t.tier)->text(), QString::fromUtf8(t.label));
  }
  ASSERT_TRUE(Marker()->visible());
  // Graph counts its values from 1, so value(1) is the first point, at 0 m. The curve only falls
  // with distance, which makes that point the maximum.
  EXPECT_EQ(Marker()->position->coords(), QPointF(0, Ui(*window).Graph->value(1)));
  EXPECT_NEAR(Marker()->position->coords().y(), kPeak, 1e-9 * kPeak);

  // On the logarithmic axis as well.
  window->CmdLogarithmic();
  EXPECT_TRUE(Line("generalPublic")->visible());
  EXPECT_TRUE(Line("occupational")->visible());
  EXPECT_TRUE(Marker()->visible());

  // None takes them away again.
  Item("mNone")->trigger();
  EXPECT_FALSE(Line("generalPublic")->visible());
  EXPECT_FALSE(Marker()->visible());
}

TEST_F(ComplianceWindowTest, LimitsOutsideTheAxisAreNotDrawn) {
  StartDrawn();  // 104 uW/cm^2 at most: both limits lie above the axis
  const QCPRange yBefore = Plot()->yAxis->range();
  // ICNIRP 2020 gives 200 uW/cm^2 for the general public at the default 98 MHz, about twice the
  // top of this curve. The axis must not stretch to reach it.
  Item("mICNIRP2020")->trigger();
  EXPECT_EQ(Plot()->yAxis->range(), yBefore);
  EXPECT_FALSE(Line("generalPublic")->visible());
  EXPECT_FALSE(Label("generalPublic")->visible());
  EXPECT_FALSE(Line("occupational")->visible());
  // The marker depends on a standard being chosen, not on a limit being in view: the maximum
  // itself lies on the curve.
  EXPECT_TRUE(Marker()->visible());
}

TEST_F(ComplianceWindowTest, DisplayComplianceReportsAndFollowsDisplayMaximum) {
  StartDrawn(Strong());
  const Form1Controls ui = Ui(*window);
  QAction* display = Item("mDisplayCompliance");
  EXPECT_TRUE(display->isEnabled());
  Item("mUS")->trigger();
  // Goes through the Ctrl+E shortcut instead of trigger(), so the key binding is tested too. The
  // single message counted next also shows that choosing the standard brought up no prompt.
  QTest::keyClick(window.get(), Qt::Key_E, Qt::ControlModifier);
  ASSERT_EQ(prompts.Messages().size(), 1u);
  const PromptCall m = prompts.Messages()[0];
  EXPECT_EQ(m.title, "Compliance with Exposure Limits");
  EXPECT_EQ(m.icon, MessageIcon::None);
  // Four significant digits, as the message prints them: 24.58 m here and 8.345 m for the
  // occupational tier. The percentages in the text are 2088 / 200 = 1044 % and 2088 / 1000 = 208.8
  // %.
  const QString to = QString::number(Crossing(200), 'g', 4);
  const QString occupationalTo = QString::number(Crossing(1000), 'g', 4);
  // The one answer first: the worst point of each tier is the maximum's, and the curve is
  // clear beyond the end of its stretch above the limit.
  EXPECT_TRUE(m.text.startsWith(
      "Exceeds the limits. General public: worst 1044 % at 0 m, clear beyond " + to +
      " m. Occupational: worst 208.8 % at 0 m, clear beyond " + occupationalTo +
      QString::fromUtf8(" m.\r\n\r\n"
                        "Standard: US 47 CFR 1.1310\r\n"
                        "Frequency: 98 MHz\r\n"
                        "Maximum: 2088 \u00B5W/cm\u00B2 at 0 m\r\n")))
      << m.text.toStdString();
  // The conditions last.
  EXPECT_TRUE(m.text.endsWith(
      QString::fromUtf8(
          "\r\n\r\nComputed for 2 m above ground; limits: US 47 CFR 1.1310, general public and "
          "occupational tiers; 98 MHz; units: \u00B5W/cm\u00B2; ground reflection 1.6 in field "
          "strength (2.56 in power density); ") +
      QString::fromStdString(ProgramNameAndVersion())))
      << m.text.toStdString();
  EXPECT_TRUE(
      m.text.contains("The maximum is 1044 % of the limit: exceeds it\r\nAbove the limit "
                      "from 0 m to " +
                      to + " m"))
      << m.text.toStdString();
  // The occupational tier has a stretch of its own, which ends sooner because its limit is five
  // times higher.
  EXPECT_TRUE(m.text.contains("from 0 m to " + QString::number(Crossing(1000), 'g', 4) + " m"));

  // Stale: disabled together with Display Maximum, and back after the sweep.
  ui.Text5->setText("11");
  EXPECT_FALSE(ui.mDisplayMaximum->isEnabled());
  EXPECT_FALSE(display->isEnabled());
  ui.CmdDraw->click();
  EXPECT_TRUE(ui.mDisplayMaximum->isEnabled());
  EXPECT_TRUE(display->isEnabled());

  // The report follows the new curve: 9 m above the field point now.
  prompts.Clear();
  // With the antenna at 11 m the rise over the field point is 11 - 2 = 9 m, so the peak is K / 81,
  // printed as 1650.
  display->trigger();
  EXPECT_TRUE(LastMessageText().contains(QString::fromUtf8("Maximum: ") +
                                         QString::number(kK / 81, 'g', 4) + " \u00B5W/cm\u00B2"))
      << LastMessageText().toStdString();
}

// The ground distances closer to the antenna than its far-field distance are shaded, and the
// compliance message says so, for the model of the fields at the chosen frequency.
TEST_F(ComplianceWindowTest, WhereTheFarFieldBeginsFollowsTheModel) {
  StartDrawn(Strong());
  const Form1Controls ui = Ui(*window);
  // The designed graph stays as it was while no newer choice is made, though its antenna is
  // close (10 m up, a single element, within 3 wavelengths).
  ui.Text5->setText("10");
  ui.Text6->setText("1");
  ui.CmdDraw->click();
  EXPECT_FALSE(PlotItem<QCPItemRect>("nearFieldBand")->visible());
  // From here on a standard is chosen, which is what brings the band into play; the same antenna
  // showed none just before.
  Item("mUS")->trigger();
  // Speed of light over 98 MHz, about 3.059 m, so three wavelengths are 9.177 m. For the four bays
  // the distance is 2 D^2 / lambda with D = 3.5 lambda, which is 24.5 lambda or about 74.9 m.
  const double lambda = 299792458.0 / 98e6;
  const struct {
    const char* height;
    const char* elements;
    double farField;  // m
  } cases[] = {
      {"10", "1", 3 * lambda},              // 8 m above the point, within 3 lambda
      {"11", "1", 3 * lambda},              // 9 m: just within
      {"12", "1", 0},                       // 10 m: beyond it everywhere
      {"50", "4", 2 * 3.5 * 3.5 * lambda},  // the shipped example: 4 bays 1 lambda apart
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    ui.Text5->setText(c.height);
    ui.Text6->setText(c.elements);
    ui.CmdDraw->click();
    // The height of the antenna above the field point, which is 2 m up. It is also the shortest
    // distance to the antenna, found at 0 m along the ground.
    const double rise = std::atof(c.height) - 2;
    auto* band = PlotItem<QCPItemRect>("nearFieldBand");
    prompts.Clear();
    Item("mDisplayCompliance")->trigger();
    // If even the point at the foot is at the far-field distance or beyond, no ground distance is
    // too close. At 12 m the rise is 10 m against 9.177 m, so neither band nor note may appear.
    if (c.farField <= rise) {
      EXPECT_FALSE(band->visible());
      EXPECT_FALSE(LastMessageText().contains("far-field")) << LastMessageText().toStdString();
      continue;
    }
    // The slant distance is the hypotenuse of rise and ground distance, so this is where it equals
    // the far-field distance. At 10 m the band ends at sqrt(84.22 - 64) = 4.50 m, at 11 m at 1.80
    // m, and for the four bays at 57.6 m.
    const double reach = std::sqrt(c.farField * c.farField - rise * rise);
    ASSERT_TRUE(band->visible());
    EXPECT_NEAR(band->bottomRight->coords().x(), reach, 1e-9);
    EXPECT_EQ(band->topLeft->coords().x(), 0);
    // The note comes last but for the conditions of the figures.
    EXPECT_TRUE(LastMessageText().contains(
        "\r\n\r\nFrom 0 m to " + QString::fromStdString(FormatSignificant(std::min(reach, 100.0))) +
        " m the values are estimates outside the model's range of validity: there the point is "
        "closer to the antenna than its far-field distance.\r\n\r\nComputed for "))
        << LastMessageText().toStdString();
  }
  // A redraw for another unit keeps the stretch of the curve swept, not of the fields since.
  const double drawn = PlotItem<QCPItemRect>("nearFieldBand")->bottomRight->coords().x();
  // Changes the field without a sweep. One element 50 m up would have no band at all, so a band
  // worked out from the fields would vanish; the one drawn for four elements must stay.
  ui.Text6->setText("1");
  Item("mWattsPerM2")->trigger();
  EXPECT_EQ(PlotItem<QCPItemRect>("nearFieldBand")->bottomRight->coords().x(), drawn);
}

TEST_F(ComplianceWindowTest, CustomAsksForBothValuesUntilTheyAreGood) {
  StartDrawn(Strong());
  // Answers are used up in order. 0 is refused and 150 taken for the general public, then -5 is
  // refused and 750 taken for the occupational tier: four questions and two messages make the six
  // calls expected below.
  prompts.inputAnswers = {"0", "150", "-5", "750"};
  Item("mCustom")->trigger();
  ASSERT_EQ(prompts.calls.size(), 6u);
  EXPECT_EQ(prompts.calls[0].kind, PromptCall::InputBox);
  EXPECT_EQ(prompts.calls[0].title, "Custom Exposure Limits");
  EXPECT_EQ(
      prompts.calls[0].text,
      QString::fromUtf8("Enter the general public (uncontrolled) limit in \u00B5W/cm\u00B2."));
  // Before any custom value has been given, the proposals are 200 and 1000, the same figures as
  // the US limits at 98 MHz.
  EXPECT_EQ(prompts.calls[0].proposed, "200");
  EXPECT_EQ(prompts.calls[1].kind, PromptCall::Message);
  EXPECT_EQ(prompts.calls[1].title, "Limit Out of Range.");
  EXPECT_EQ(prompts.calls[1].text,
            QString::fromUtf8("Please enter a limit above 0 \u00B5W/cm\u00B2."));
  EXPECT_EQ(prompts.calls[3].text,
            QString::fromUtf8("Enter the occupational (controlled) limit in \u00B5W/cm\u00B2."));
  EXPECT_EQ(prompts.calls[3].proposed, "1000");
  EXPECT_EQ(prompts.calls[4].kind, PromptCall::Message);
  EXPECT_TRUE(Item("mCustom")->isChecked());
  EXPECT_FALSE(Item("mNone")->isChecked());
  EXPECT_EQ(Line("generalPublic")->point1->coords().y(), 150);
  EXPECT_EQ(Line("occupational")->point1->coords().y(), 750);

  // A cancel at either question keeps the standard as it was; the next asking proposes the
  // values in force.
  Item("mUS")->trigger();
  // The first round cancels at the first question, the second gives 100 and then cancels. That 100
  // must not take effect by itself: both limits are taken together or not at all.
  for (QStringList answers : {QStringList{""}, QStringList{"100", ""}}) {
    prompts.Clear();
    prompts.inputAnswers = {answers.begin(), answers.end()};
    Item("mCustom")->trigger();
    // The proposal is the custom value accepted earlier, not the 200 of the US standard that is
    // selected now.
    EXPECT_EQ(prompts.calls[0].proposed, "150");
    EXPECT_TRUE(Item("mUS")->isChecked());
    EXPECT_FALSE(Item("mCustom")->isChecked());
    EXPECT_EQ(Line("generalPublic")->point1->coords().y(), 200);
  }
}

TEST_F(ComplianceWindowTest, FrequencyOutsideTheRangeIsAskedAgain) {
  StartDrawn(Strong());
  Item("mUS")->trigger();
  // The first three lie below 0.3, below zero and just above 300000, so each brings one message.
  // The fourth is within the range and ends the asking.
  prompts.inputAnswers = {"0.2", "-5", "300001", "1000"};
  Item("mFrequency")->trigger();
  const auto messages = prompts.Messages();
  ASSERT_EQ(messages.size(), 3u);
  for (const auto& m : messages) {
    EXPECT_EQ(m.title, "Frequency Out of Range.");
    EXPECT_EQ(m.text, "Please enter a frequency from 0.3 MHz to 300 GHz (300000 MHz).");
  }
  EXPECT_EQ(prompts.calls[0].title, "Exposure Limits");
  EXPECT_EQ(prompts.calls[0].proposed, "98");
  // 1 GHz: 1000 / 1500 mW/cm^2 for the general population.
  EXPECT_EQ(Label("generalPublic")->text(),
            QString::fromUtf8("General public 666.7 \u00B5W/cm\u00B2"));
  // The label rounds to four digits, but the line is drawn at the unrounded limit: 1000 / 1500
  // mW/cm^2 is 0.6667 mW/cm^2, or 666.67 uW/cm^2.
  EXPECT_DOUBLE_EQ(Line("generalPublic")->point1->coords().y(), 1000.0 / 1.5);

  // A cancel keeps it.
  prompts.Clear();
  prompts.inputAnswers = {""};
  Item("mFrequency")->trigger();
  EXPECT_EQ(prompts.calls[0].proposed, "1000");
  EXPECT_DOUBLE_EQ(Line("generalPublic")->point1->coords().y(), 1000.0 / 1.5);
}

TEST_F(ComplianceWindowTest, UnitsChangeTheGraphOnly) {
  StartDrawn(Strong());
  // Taken before any unit is chosen, to compare with the file that a redraw in another unit writes
  // further down.
  const std::string curveFile = ReadFile("tolvane.OUT");
  const double p0 = Ui(*window).Graph->value(1);
  // Fetches the plot's data anew at each call, so it gives the first point as drawn now, in the
  // unit shown, while p0 stays the value in uW/cm^2.
  auto firstShown = [&] { return Plot()->graph(0)->data()->at(0)->value; };

  const struct {
    const char* item;
    double value;
    const char* yTitle;
    const char* title;
  } cases[] = {
      {"mWattsPerM2", p0 / 100, "Power Density (W/m\u00B2)", kGraphTitle},
      {"mMilliwattsPerCm2", p0 / 1000, "Power Density (mW/cm\u00B2)", kGraphTitle},
      {"mVoltsPerMetre", std::sqrt(377 * p0 / 100), "Electric Field (V/m)",
       "Electric Field  vs  Distance"},
      {"mMicrowattsPerCm2", p0, kGraphYTitle, kGraphTitle},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    Item(c.item)->trigger();
    EXPECT_TRUE(Item(c.item)->isChecked());
    EXPECT_DOUBLE_EQ(firstShown(), c.value);
    EXPECT_EQ(Plot()->yAxis->label(), QString::fromUtf8(c.yTitle));
    auto* title = qobject_cast<QCPTextElement*>(Plot()->plotLayout()->element(0, 0));
    EXPECT_EQ(title->text(), QString::fromUtf8(c.title));
    EXPECT_EQ(Ui(*window).Graph->value(1), p0);  // the series itself stays in uW/cm^2
  }

  // The percent needs a general public limit; without one it falls back to uW/cm^2.
  Item("mUS")->trigger();
  ASSERT_TRUE(Item("mPercentOfGeneralPublic")->isEnabled());
  Item("mPercentOfGeneralPublic")->trigger();
  // p0 / 200 x 100 is p0 / 2. The limit lines are scaled alike: the general public limit is 100 %
  // of itself and the occupational one 1000 / 200 = 500 %.
  EXPECT_DOUBLE_EQ(firstShown(), p0 / 2);
  EXPECT_EQ(Line("generalPublic")->point1->coords().y(), 100);
  EXPECT_EQ(Line("occupational")->point1->coords().y(), 500);
  // Taking the limit away while percent is the unit leaves nothing to divide by, so the unit has
  // to change along with the standard.
  Item("mNone")->trigger();
  EXPECT_FALSE(Item("mPercentOfGeneralPublic")->isEnabled());
  EXPECT_TRUE(Item("mMicrowattsPerCm2")->isChecked());
  EXPECT_EQ(firstShown(), p0);

  // Display Maximum and the curve file stay in uW/cm^2.
  Item("mWattsPerM2")->trigger();
  // Redraws while W/m^2 is chosen, so a unit that leaked into the curve file would show up as a
  // difference.
  Ui(*window).mRedrawGraph->trigger();
  EXPECT_EQ(ReadFile("tolvane.OUT"), curveFile);
  prompts.Clear();
  Ui(*window).mDisplayMaximum->trigger();
  EXPECT_TRUE(LastMessageText().contains(QString::fromUtf8("\u00B5W/cm\u00B2 at 0 meters.")));
  prompts.Clear();
  Item("mDisplayCompliance")->trigger();
  // Unlike Display Maximum, the compliance message follows the chosen unit: 2088 uW/cm^2 is 20.88
  // W/m^2.
  EXPECT_TRUE(LastMessageText().contains(QString::fromUtf8("Maximum: 20.88 W/m\u00B2 at 0 m")))
      << LastMessageText().toStdString();
}

TEST_F(ComplianceWindowTest, ChoicesPersistInTheUserConfigurationOnly) {
  StartDrawn(Strong());
  Item("mICNIRP2020")->trigger();
  Item("mWattsPerM2")->trigger();
  prompts.inputAnswers = {"100.5"};
  Item("mFrequency")->trigger();
  // Close and destroy the window, so that what the next one shows can only come from stored
  // settings.
  window->close();
  window.reset();
  // The settings file keeps its nine lines.
  EXPECT_EQ(ReadFile("tolvane.ini"), ModelText([] {
                                       Model m = Strong();
                                       m.type = 1;
                                       return m;
                                     }())
                                         .replace(ModelText(Strong()).find("'x"), 2, "'Unity"));

  StartDrawn(Strong());
  EXPECT_TRUE(Item("mICNIRP2020")->isChecked());
  EXPECT_FALSE(Item("mNone")->isChecked());
  EXPECT_TRUE(Item("mWattsPerM2")->isChecked());
  EXPECT_EQ(Label("generalPublic")->text(), QString::fromUtf8("General public 2 W/m\u00B2"));
  prompts.inputAnswers = {""};
  Item("mFrequency")->trigger();
  EXPECT_EQ(prompts.calls.back().proposed, "100.5");

  // What cannot be read is left at its default.
  {
    // The inner scope matters: the QSettings destructor writes pending changes out, so they are
    // stored before the next window reads them.
    QSettings s = UserSettings();
    // An unknown standard, a frequency below the 0.3 MHz minimum and an unknown unit. Each falls
    // back by itself: to None, 98 MHz and uW/cm^2.
    s.setValue("exposure/standard", "fcc");
    s.setValue("exposure/frequencyMHz", "0.01");
    s.setValue("display/unit", "dBm");
  }
  window.reset();
  StartDrawn(Strong());
  EXPECT_TRUE(Item("mNone")->isChecked());
  EXPECT_TRUE(Item("mMicrowattsPerCm2")->isChecked());
  prompts.inputAnswers = {""};
  Item("mFrequency")->trigger();
  EXPECT_EQ(prompts.calls.back().proposed, "98");
}

TEST_F(ComplianceWindowTest, AChoiceThatCannotBeStoredIsSaidOnce) {
  StartDrawn(Strong());
  // A file where the configuration's folder would be.
  WriteFile("config", "not a folder");
  // setPath acts on QSettings objects made afterwards and holds for the whole process. With a
  // plain file in the folder's place, storing has to fail.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                     QString::fromStdString(PathOf("config")));
  // Two choices, so two attempts to store that fail, yet only one message is expected.
  Item("mUS")->trigger();
  Item("mWattsPerM2")->trigger();
  // Put back before the first assertion: a failed ASSERT leaves the test at once, and later tests
  // would then inherit the broken path.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, configPath_);
  const auto messages = prompts.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].title, "Tolvane for Windows");
  EXPECT_EQ(messages[0].text, "The exposure limit and unit choices could not be stored in " +
                                  QString::fromStdString(PathOf("config")) +
                                  "/Tolvane/Tolvane.conf.  They hold until the program ends.");
  // They hold.
  EXPECT_TRUE(Item("mUS")->isChecked());
  EXPECT_TRUE(Item("mWattsPerM2")->isChecked());
  EXPECT_TRUE(Line("generalPublic")->visible());
}

TEST_F(ComplianceWindowTest, WheelZoomsAroundThePointerDragPansDoubleClickReturns) {
  StartDrawn(Strong());
  const QCPRange drawn = Plot()->xAxis->range();
  const QCPRange y = Plot()->yAxis->range();
  ASSERT_EQ(drawn, QCPRange(0, 100));
  const QPoint at = PixelAt(25, 1000);
  // An angle delta of 120 is one notch of an ordinary wheel, turned away from the user. The pixel
  // delta is left null, as with a mouse that reports none.
  QWheelEvent wheel(QPointF(at), QPointF(Plot()->mapToGlobal(at)), QPoint(), QPoint(0, 120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(Plot(), &wheel);
  const QCPRange zoomed = Plot()->xAxis->range();
  EXPECT_LT(zoomed.size(), drawn.size());
  // The tolerance of 0.5 m allows for the whole pixel that PixelAt chose, which need not lie
  // exactly at 25 m.
  EXPECT_NEAR(Plot()->xAxis->pixelToCoord(at.x()), 25, 0.5);  // the point under the pointer
  EXPECT_EQ(Plot()->yAxis->range(), y);                       // the distance axis only

  // A drag of 60 pixels to the right. The range must shift without changing its width, or the drag
  // would have zoomed as well.
  Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
  Mouse(QEvent::MouseMove, at + QPoint(60, 0), Qt::NoButton, Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, at + QPoint(60, 0), Qt::LeftButton, Qt::NoButton);
  EXPECT_LT(Plot()->xAxis->range().lower, zoomed.lower);  // dragged to the right: panned left
  EXPECT_NEAR(Plot()->xAxis->range().size(), zoomed.size(), 1e-9);

  Mouse(QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(Plot()->xAxis->range(), drawn);

  // A redraw returns to the drawn range too.
  QApplication::sendEvent(Plot(), &wheel);
  // Makes sure the view really is zoomed again; otherwise the redraw would have nothing to undo
  // and the check after it would prove nothing.
  ASSERT_NE(Plot()->xAxis->range(), drawn);
  Ui(*window).mRedrawGraph->trigger();
  EXPECT_EQ(Plot()->xAxis->range(), drawn);
}

TEST_F(ComplianceWindowTest, ReadoutUnderThePointerNeverCoversTheMaximum) {
  StartDrawn(Strong());
  const QPoint at = PixelAt(24.6, 500);
  // The distance the chosen pixel really stands for. Using 24.6 itself could differ in the four
  // digits compared below.
  const double x = Plot()->xAxis->pixelToCoord(at.x());
  Mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
  ASSERT_TRUE(Readout()->visible());
  const double p = kK / (64 + x * x);
  EXPECT_TRUE(Readout()->text().startsWith(QString::number(x, 'g', 4) + " m   " +
                                           QString::number(p, 'g', 4) +
                                           QString::fromUtf8(" \u00B5W/cm\u00B2")))
      << Readout()->text().toStdString();
  // No standard is chosen yet, so there is no limit to give a percentage of.
  EXPECT_FALSE(Readout()->text().contains("%"));

  Item("mUS")->trigger();
  // The pointer is moved again after the standard changed, so the text checked is one made with
  // the limit in force. p / 200 x 100 is p / 2, close to 100 % here because the curve crosses 200
  // at 24.58 m.
  Mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
  EXPECT_TRUE(
      Readout()->text().endsWith(QString::number(p / 2, 'g', 4) + " % of general public limit"))
      << Readout()->text().toStdString();
  const QRectF box(Readout()->topLeft->pixelPosition(), Readout()->bottomRight->pixelPosition());
  // The box is grown by 5 pixels on every side, so the marker must keep some distance from the
  // readout and not merely lie outside it.
  EXPECT_FALSE(box.adjusted(-5, -5, 5, 5).contains(Marker()->position->pixelPosition()));

  // Not in a copy of the graph.
  Ui(*window).Graph->Copy();
  EXPECT_FALSE(Readout()->visible());
  // Shows the readout again before each way of hiding it, so that every check starts from a
  // visible one.
  Mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
  ASSERT_TRUE(Readout()->visible());

  // Outside the curve and on leaving the graph it goes away.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(Plot(), &leave);
  EXPECT_FALSE(Readout()->visible());
  Mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
  // A point in the corner of the widget, outside the area where the curve is drawn.
  Mouse(QEvent::MouseMove, QPoint(2, 2), Qt::NoButton, Qt::NoButton);
  EXPECT_FALSE(Readout()->visible());
}

// The reading is painted on the graph when it shows, also at its first showing after a draw
// (the layer gets its own buffer then), and once it goes the graph is as it was.
TEST_F(ComplianceWindowTest, ReadoutIsPaintedOverTheGraphAndLeavesNoTrace) {
  StartDrawn(Strong());
  // The reference picture, taken before the pointer has touched the graph; the later pictures are
  // compared with it pixel by pixel.
  const QImage before = Plot()->grab().toImage();
  const QPoint at = PixelAt(24.6, 500);
  // The first round covers the draw made by StartDrawn, the second the redraw at the end of the
  // first.
  for (int drawn = 0; drawn < 2; ++drawn) {
    Mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    ASSERT_TRUE(Readout()->visible());
    const QImage shown = Plot()->grab().toImage();
    const QRect box =
        QRectF(Readout()->topLeft->pixelPosition(), Readout()->bottomRight->pixelPosition())
            .toRect();
    // An invalid box would spoil the comparison: copy() of a null rectangle returns the whole
    // image instead of the readout's part.
    ASSERT_TRUE(box.isValid());
    EXPECT_NE(shown.copy(box), before.copy(box)) << "after draw " << drawn;
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(Plot(), &leave);
    // The whole image this time, not just the box, so that a trace left anywhere is caught.
    EXPECT_EQ(Plot()->grab().toImage(), before) << "after draw " << drawn;
    Ui(*window).mRedrawGraph->trigger();
    EXPECT_EQ(Plot()->grab().toImage(), before) << "after draw " << drawn;
  }
}

// The report's method text names the factors the sweep uses, in its own words.
TEST(ReportMethod, TheFactorsReadAsEver) {
  const QString text = ReportAssumptions();
  EXPECT_TRUE(
      text.contains(QStringLiteral("Each polarisation's ERP is taken as EIRP (\u00d7 1.64) spread "
                                   "over a sphere (4\u03c0R\u00b2) "
                                   "and weighted")))
      << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral(
      "the field is raised by a factor of 1.6 (2.56 in power density) at every point, whatever")))
      << text.toStdString();
}

}  // namespace
}  // namespace tolvane::testing
