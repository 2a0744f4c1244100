// The Site Plan window over the open site, driven offscreen with the scripted prompts: its
// figures against the study layer's own evaluation of the site file, the reading under the
// pointer, the marks, following Update Graph, and the exported picture.
#include "ui/site_plan_window.hpp"

#include <qcustomplot.h>
#include <sys/stat.h>

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <cmath>

#include "common/number_format.hpp"
#include "files/site_loader.hpp"
#include "pictures/report.hpp"
#include "pictures/site_plan_plot.hpp"
#include "study/site_plan.hpp"
#include "study/zones.hpp"
#include "tests/ui/site_fixture.hpp"
#include "ui/site_window.hpp"

namespace tolvane::testing {
namespace {

// Two masts 41 m apart; the second a cardioid aimed east. A house between them.
const std::string kPlan = std::string(kSiteWithWaaa) +
                          "[[antenna]]\n"
                          "name = \"WBBB\"\n"
                          "frequency = 101.5\n"
                          "horizontal_erp = 4000\n"
                          "vertical_erp = 4000\n"
                          "height = 20\n"
                          "type = 1\n"
                          "x = 40\n"
                          "y = -10\n"
                          "azimuth_pattern = \"card.csv\"\n"
                          "orientation = 90\n"
                          "[[receptor]]\n"
                          "name = \"House\"\n"
                          "x = 20\n"
                          "y = 30\n"
                          "height = 1.5\n";
constexpr const char* kCardioid = "bearing_deg,field\n0,1\n90,0.5\n180,0.1\n270,0.5\n";

class SitePlanTest : public SiteFixture {
 protected:
  // The main window with the site open and the plan shown.
  SitePlanWindow& OpenPlan() {
    StartDrawn();
    WriteFile("card.csv", kCardioid);
    OpenSiteFile("plan.toml", kPlan);
    Item("mSitePlan")->trigger();
    Settle();
    if (!window->sitePlan() || !window->sitePlan()->view()) throw std::logic_error("no plan");
    return *window->sitePlan();
  }

  // The site file read as tolvane-sweep reads it.
  LoadedSite Reference() const {
    SilentFeedback silent;
    return LoadSite(PathOf("plan.toml"), PathOf("tolvane.ANT"), {"Unity", "Half"}, silent);
  }

  void Update() {
    NamedChild<QPushButton>(*window->siteWindow(), "SiteUpdate")->click();
    Settle();
  }
};

TEST_F(SitePlanTest, ThePlanIsTheStudyLayersEvaluationOfTheSiteWithItsMarks) {
  SitePlanWindow& plan = OpenPlan();
  EXPECT_TRUE(plan.isVisible());
  EXPECT_EQ(plan.windowTitle(), "Site Plan");
  EXPECT_TRUE(plan.status()->isHidden());

  const LoadedSite site = Reference();
  const std::vector<double> heights = {2};
  const PlanSite reference(site.antennas, site.placements, heights, {});
  const SitePlan& shown = plan.view()->plan();
  const PlanGrid& g = shown.grid;
  // Every mast with the site's distance all round, and the metres on round figures.
  EXPECT_EQ(g.x0, -100);
  EXPECT_EQ(g.x1, 140);
  EXPECT_EQ(g.y0, -110);
  EXPECT_EQ(g.y1, 100);
  EXPECT_EQ(g.step, 1);

  QCPColorMapData* cells = plan.drawing()->colorMap()->data();
  ASSERT_EQ(cells->keySize(), static_cast<int>(g.columns));
  // Under each mast, in front of and behind the cardioid, and at a corner of the plan.
  const struct {
    double x, y;
    const char* leading;
  } points[] = {{0, 0, "WAAA"},    {40, -10, "WBBB"},  {90, -10, "WBBB"},
                {-5, -10, "WAAA"}, {140, -10, "WBBB"}, {-100, -110, "WAAA"}};
  for (const auto& p : points) {
    SCOPED_TRACE(::testing::Message() << p.x << ", " << p.y);
    const PointExposure expected = reference.At(p.x, p.y);
    const std::optional<PlanReading> at = plan.view()->ReadingAt(p.x + 0.3, p.y - 0.4);
    ASSERT_TRUE(at);
    EXPECT_EQ(at->x, p.x);
    EXPECT_EQ(at->y, p.y);
    EXPECT_NEAR(at->density, expected.density, 1e-12 * expected.density);
    EXPECT_EQ(site.antennas[expected.leading].name, p.leading);
    EXPECT_EQ(plan.view()->site().antennas[at->leading].name, p.leading);
    const auto column = static_cast<int>(p.x - g.x0);
    const auto row = static_cast<int>(p.y - g.y0);
    EXPECT_NEAR(cells->cell(column, row), expected.density, 1e-12 * expected.density);
    const QString text = plan.ReadoutAt(p.x + 0.3, p.y - 0.4);
    EXPECT_TRUE(text.startsWith(QStringLiteral("x = %1 m   y = %2 m   S = %3 \u00B5W/cm\u00B2")
                                    .arg(p.x)
                                    .arg(p.y)
                                    .arg(QString::number(expected.density, 'g', 4))))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("most from ") + QString::fromLatin1(p.leading)))
        << text.toStdString();
  }
  EXPECT_EQ(plan.ReadoutAt(141, 0), "");
  EXPECT_EQ(plan.ReadoutAt(0, -111), "");

  // The masts with their names, one arrow pointing east from the directional mast, the
  // receptor with its figure.
  SitePlanPlot& d = *plan.drawing();
  ASSERT_EQ(d.masts()->dataCount(), 2);
  EXPECT_EQ(d.masts()->data()->at(1)->key, 40);
  ASSERT_EQ(d.labels().size(), 3u);
  EXPECT_EQ(d.labels()[0]->text(), "WAAA");
  ASSERT_EQ(d.arrows().size(), 1u);
  const QPointF from = d.arrows()[0]->start->coords();
  const QPointF to = d.arrows()[0]->end->coords();
  EXPECT_EQ(from, QPointF(40, -10));
  EXPECT_GT(to.x(), 50);
  EXPECT_NEAR(to.y(), -10, 1e-9);
  const std::vector<double> houseHeight = {1.5};
  const double house = reference.At(20, 30, houseHeight).density;
  EXPECT_EQ(d.labels()[2]->text(),
            QStringLiteral("House: ") + QString::number(house, 'g', 4) + " \u00B5W/cm\u00B2");
  EXPECT_EQ(d.colorScale()->dataRange().upper, shown.maxDensity);
  EXPECT_TRUE(prompts.Messages().empty());
}

TEST_F(SitePlanTest, WithLimitsThePlanGivesEachAntennaAtItsOwnFrequencyInTheUnitChosen) {
  SitePlanWindow& plan = OpenPlan();
  Item("mUS")->trigger();
  Settle();
  ASSERT_TRUE(plan.view());
  const LoadedSite site = Reference();
  const std::vector<double> heights = {2};
  const PlanSite reference(site.antennas, site.placements, heights,
                           {LimitStandard::Us, LimitPair{}});
  const PointExposure expected = reference.At(10, 5);
  const QString text = plan.ReadoutAt(10, 5);
  for (int t = 0; t < 2; ++t) {
    EXPECT_TRUE(text.contains(QString::number(expected.percent[t], 'g', 4) + " % of "))
        << text.toStdString();
  }
  EXPECT_TRUE(text.contains("% of occupational limit")) << text.toStdString();
  const std::vector<double> houseHeight = {1.5};
  EXPECT_EQ(plan.drawing()->labels()[2]->text(),
            QStringLiteral("House: ") +
                QString::number(reference.At(20, 30, houseHeight).percent[0], 'g', 3) + " %");

  // A density in another unit is read in that unit.
  Item("mWattsPerM2")->trigger();
  Settle();
  ASSERT_TRUE(plan.view());
  EXPECT_TRUE(plan.ReadoutAt(10, 5).contains(
      QStringLiteral("   S = ") +
      QString::number(PlanFigure(expected, DensityUnit::WattsPerM2), 'g', 4) + " W/m\u00B2   "))
      << plan.ReadoutAt(10, 5).toStdString();

  // The percent unit colours the sum of the antennas' percents of their own limits.
  Item("mPercentOfGeneralPublic")->trigger();
  Settle();
  ASSERT_TRUE(plan.view());
  EXPECT_EQ(plan.view()->unit(), DensityUnit::PercentOfGeneralPublic);
  const PlanGrid& g = plan.view()->plan().grid;
  EXPECT_NEAR(plan.drawing()->colorMap()->data()->cell(static_cast<int>(10 - g.x0),
                                                       static_cast<int>(5 - g.y0)),
              expected.percent[0], 1e-12 * expected.percent[0]);
}

TEST_F(SitePlanTest, ThePlanFollowsUpdateGraphAndTheSitesClosing) {
  SitePlanWindow& plan = OpenPlan();
  const double before = plan.view()->ReadingAt(0, 0)->density;
  QTableWidget* t = window->siteWindow()->table();
  t->item(0, kSiteHorizontalErp)->setText("0");
  t->item(0, kSiteVerticalErp)->setText("0");
  Update();
  ASSERT_TRUE(plan.view());
  const double after = plan.view()->ReadingAt(0, 0)->density;
  EXPECT_LT(after, before / 2);
  EXPECT_EQ(plan.view()->site().antennas[plan.view()->ReadingAt(0, 0)->leading].name, "WBBB");

  // A site that cannot be planned is said in the plan's place.
  t->item(0, kSiteHeight)->setText("1");
  Item("mSitePlan")->trigger();
  EXPECT_EQ(plan.view(), nullptr);
  EXPECT_FALSE(plan.status()->isHidden());
  EXPECT_EQ(plan.status()->text(),
            "Receptor 1 (House): it is 1.5 m above ground, not below antenna WAAA (1 m).");
  EXPECT_FALSE(NamedChild<QPushButton>(plan, "SitePlanExport")->isEnabled());
  prompts.Clear();

  window->siteWindow()->MarkSettled();
  window->siteWindow()->close();
  Settle();
  EXPECT_EQ(plan.view(), nullptr);
  EXPECT_TRUE(plan.status()->text().startsWith("A site plan shows a site"));
}

TEST_F(SitePlanTest, ThePointerReadsThePlanAndTheViewKeepsWithinIt) {
  SitePlanWindow& plan = OpenPlan();
  QCustomPlot* p = plan.plot();
  const QPointF at(p->xAxis->coordToPixel(40), p->yAxis->coordToPixel(-10));
  QMouseEvent move(QEvent::MouseMove, at, p->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(p, &move);
  EXPECT_EQ(plan.readout()->text(), plan.ReadoutAt(40, -10));
  EXPECT_TRUE(plan.readout()->text().startsWith("x = 40 m   y = -10 m"))
      << plan.readout()->text().toStdString();

  // The metres are square, and no zoom or pan leaves the plan.
  const auto square = [&] {
    return p->xAxis->range().size() / p->axisRect()->width() -
           p->yAxis->range().size() / p->axisRect()->height();
  };
  EXPECT_NEAR(square(), 0, 1e-9);
  p->xAxis->setRange(-1000, 2000);
  p->replot();
  EXPECT_GE(p->xAxis->range().lower, -100 - 1e-9 - p->xAxis->range().size());
  EXPECT_LE(p->xAxis->range().size(), 1000);
  p->xAxis->setRange(130, 150);
  p->yAxis->setRange(0, 20);
  p->replot();
  EXPECT_LE(p->xAxis->range().upper, 140 + 1e-9);
  EXPECT_NEAR(square(), 0, 1e-9);
}

TEST_F(SitePlanTest, ExportWritesThePictureAtTwiceTheWindowsPixels) {
  SitePlanWindow& plan = OpenPlan();
  const struct {
    const char* name;
    const char* magic;
  } cases[] = {{"plan.png", "\x89PNG"}, {"plan.svg", "<?xml"}, {"plan.pdf", "%PDF"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    prompts.Clear();
    prompts.fileAnswers.push_back(QString::fromStdString(PathOf(c.name)));
    NamedChild<QPushButton>(plan, "SitePlanExport")->click();
    EXPECT_TRUE(prompts.Messages().empty());
    ASSERT_TRUE(Exists(c.name));
    EXPECT_EQ(ReadFile(c.name).rfind(c.magic, 0), 0u);
  }
  const QImage png(QString::fromStdString(PathOf("plan.png")));
  EXPECT_EQ(png.size(), plan.plot()->size() * 2);
  EXPECT_TRUE(png.text(QStringLiteral("Description")).startsWith(QStringLiteral("Computed for")));

  prompts.Clear();
  EXPECT_FALSE(plan.ExportTo(QString::fromStdString(PathOf("plan.bmp"))));
  ASSERT_EQ(prompts.Messages().size(), 1u);
  EXPECT_TRUE(prompts.Messages()[0].text.startsWith(
      "A site plan is exported as a picture (.png, .svg or .pdf)"));
  EXPECT_FALSE(Exists("plan.bmp"));
}

// With limits each tier's zone is outlined, the study layer's own, and Export writes it in the
// formats the site can have: the Earth's only with an origin.
TEST_F(SitePlanTest, TheZonesAreOutlinedAndExportedWhereTheSiteAllows) {
  SitePlanWindow& plan = OpenPlan();
  EXPECT_TRUE(plan.zones().empty());
  prompts.Clear();
  prompts.fileAnswers.push_back(QString::fromStdString(PathOf("early.geojson")));
  NamedChild<QPushButton>(plan, "SitePlanExport")->click();
  ASSERT_EQ(prompts.Messages().size(), 1u);
  EXPECT_TRUE(prompts.Messages()[0].text.startsWith("The zones are where a limit is exceeded"));

  Item("mUS")->trigger();
  Settle();
  ASSERT_TRUE(plan.view());
  EXPECT_TRUE(plan.status()->isHidden()) << plan.status()->text().toStdString();
  ASSERT_EQ(plan.zones().size(), 2u);
  const TierZone& general = plan.zones()[0];
  ASSERT_FALSE(general.polygons.empty());
  // Inside under the masts, outside at the plan's corner.
  bool underA = false, corner = false;
  for (const ZonePolygon& p : general.polygons) {
    underA = underA || Inside(p, {0.3, 0.2});
    corner = corner || Inside(p, {-99, -109});
  }
  EXPECT_TRUE(underA);
  EXPECT_FALSE(corner);
  // The same zones as the study layer gives for the plan of the site file.
  std::string error;
  const ZonesModule* module = ZonesModule::Installed(error);
  ASSERT_NE(module, nullptr) << error;
  const LoadedSite site = Reference();
  const std::vector<double> heights = {2};
  const SiteLimits us{LimitStandard::Us, LimitPair{}};
  const PlanSite reference(site.antennas, site.placements, heights, us);
  WorkerPool pool(1);
  const SitePlan own = ComputeSitePlan(reference, plan.view()->plan().grid, pool);
  const auto zones = ComputeZones(*module, own, site.antennas, site.placements, us, error);
  ASSERT_TRUE(zones) << error;
  for (std::size_t t = 0; t < 2; ++t) {
    EXPECT_DOUBLE_EQ(plan.zones()[t].area, (*zones)[t].area);
    EXPECT_GT((*zones)[t].area, 0);
  }
  // The outline on the plan: every ring of the zone, each closed by a gap.
  const QCPCurve* outline = plan.drawing()->zone(LimitTier::GeneralPublic);
  EXPECT_TRUE(outline->visible());
  std::size_t points = 0;
  for (const ZonePolygon& p : general.polygons) {
    points += p.outer.size() + 1;
    for (const PlanRing& h : p.holes) points += h.size() + 1;
  }
  EXPECT_EQ(static_cast<std::size_t>(outline->dataCount()), points);

  const struct {
    const char* file;
    const char* refusal;  // the message's start, or nothing when the file is written
    const char* magic;
  } cases[] = {
      {"zones.geojson", "The zones cannot be written as GeoJSON: GeoJSON is in WGS 84", ""},
      {"zones.kml", "The zones cannot be written as KML: KML is in WGS 84", ""},
      {"zones.dxf", nullptr, "  0"},
      {"zones.gpkg", nullptr, "SQLite format 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    prompts.Clear();
    prompts.fileAnswers.push_back(QString::fromStdString(PathOf(c.file)));
    NamedChild<QPushButton>(plan, "SitePlanExport")->click();
    if (c.refusal) {
      ASSERT_EQ(prompts.Messages().size(), 1u);
      EXPECT_TRUE(prompts.Messages()[0].text.startsWith(QString::fromLatin1(c.refusal)))
          << prompts.Messages()[0].text.toStdString();
      EXPECT_TRUE(prompts.Messages()[0].text.contains("the site has no [origin]"));
      EXPECT_FALSE(Exists(c.file));
    } else {
      EXPECT_TRUE(prompts.Messages().empty());
      ASSERT_TRUE(Exists(c.file));
      EXPECT_EQ(ReadFile(c.file).rfind(c.magic, 0), 0u) << ReadFile(c.file).substr(0, 20);
    }
  }

  // With an origin the Earth's formats are written, in degrees.
  OpenSiteFile("plan.toml", kPlan + "[origin]\nlatitude = 46.95\nlongitude = 7.45\n");
  prompts.Clear();
  prompts.fileAnswers.push_back(QString::fromStdString(PathOf("zones.geojson")));
  NamedChild<QPushButton>(plan, "SitePlanExport")->click();
  EXPECT_TRUE(prompts.Messages().empty()) << prompts.Messages()[0].text.toStdString();
  const std::string geojson = ReadFile("zones.geojson");
  EXPECT_NE(geojson.find("\"general public\""), std::string::npos) << geojson.substr(0, 300);
  EXPECT_NE(geojson.find("7.45"), std::string::npos) << geojson.substr(0, 300);
}

// A picture under the plan: an aerial photo placed by two points gets its world file and lies
// where they say; the site file keeps it; a photo that has a world file keeps that one.
TEST_F(SitePlanTest, ABackgroundLiesUnderThePlanWhereItsPointsSayAndTheSiteKeepsIt) {
  SitePlanWindow& plan = OpenPlan();
  QImage photo(40, 20, QImage::Format_RGB32);
  photo.fill(Qt::red);
  ASSERT_TRUE(photo.save(QString::fromStdString(PathOf("photo.png"))));
  const auto place = [&](const char* numbers) {
    prompts.Clear();
    prompts.fileAnswers.push_back(QString::fromStdString(PathOf("photo.png")));
    prompts.inputAnswers.push_back(QString::fromLatin1(numbers));
    NamedChild<QAction>(plan, "mBackgroundPhoto")->trigger();
  };
  // The same row twice, a mirrored photo, a word: each said, nothing written.
  const struct {
    const char* numbers;
    const char* message;
  } refused[] = {
      {"0 0 -50 50  39 0 28 50", "the two points must differ in column and in row"},
      {"0 0 -50 50  39 19 -128 12", "upside down or mirrored"},
      {"0 0 -50 50  39 19 28 twelve", "\"twelve\" is not a number"},
      {"0 0 -50 50  39 19 28", "it takes eight numbers, not 7"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.numbers);
    place(c.numbers);
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_TRUE(prompts.Messages()[0].text.contains(QString::fromLatin1(c.message)))
        << prompts.Messages()[0].text.toStdString();
    EXPECT_FALSE(Exists("photo.pgw"));
  }
  // Pixel (0, 0) at (-50, 50) and (39, 19) at (28, 12): 2 m a pixel, to its outer edges.
  place("0, 0, -50, 50, 39, 19, 28, 12");
  EXPECT_TRUE(prompts.Messages().empty()) << prompts.Messages()[0].text.toStdString();
  ASSERT_TRUE(Exists("photo.pgw"));
  EXPECT_EQ(ReadFile("photo.pgw"), "2\n0\n0\n-2\n-50\n50\n");
  const QCPItemPixmap* under = plan.drawing()->background();
  ASSERT_TRUE(under->visible()) << plan.status()->text().toStdString();
  EXPECT_EQ(under->topLeft->coords(), QPointF(-51, 51));
  EXPECT_EQ(under->bottomRight->coords(), QPointF(29, 11));
  EXPECT_EQ(under->pixmap().size(), QSize(40, 20));
  // The site keeps it, relative to its file, and it follows Update Graph.
  NamedChild<QPushButton>(*window->siteWindow(), "SiteUpdate")->click();
  Settle();
  EXPECT_TRUE(plan.drawing()->background()->visible());
  prompts.fileAnswers.push_back(QString::fromStdString(PathOf("kept.toml")));
  Item("mSaveSite")->trigger();
  EXPECT_EQ(ReadSiteFile(PathOf("kept.toml")).background, "photo.png");

  // Placing it again would replace the world file someone else may have made.
  place("0 0 0 0 10 10 10 -10");
  ASSERT_EQ(prompts.Messages().size(), 1u);
  EXPECT_TRUE(prompts.Messages()[0].text.contains("places it already"));
  EXPECT_EQ(ReadFile("photo.pgw"), "2\n0\n0\n-2\n-50\n50\n");

  NamedChild<QAction>(plan, "mBackgroundNone")->trigger();
  EXPECT_FALSE(plan.drawing()->background()->visible());
  EXPECT_TRUE(window->siteWindow()->background().empty());
  // A picture without a georeference is said over the plan, which is still drawn.
  WriteFile("bare.png", ReadFile("photo.png"));
  prompts.fileAnswers.push_back(QString::fromStdString(PathOf("bare.png")));
  NamedChild<QAction>(plan, "mBackgroundPicture")->trigger();
  ASSERT_TRUE(plan.view());
  EXPECT_FALSE(plan.drawing()->background()->visible());
  EXPECT_TRUE(plan.status()->text().contains("has no georeference"))
      << plan.status()->text().toStdString();
  // A named pipe in the picture's place is said and never opened, so nothing waits on it.
  ASSERT_EQ(::mkfifo(PathOf("pipe.png").c_str(), 0600), 0);
  prompts.fileAnswers.push_back(QString::fromStdString(PathOf("pipe.png")));
  NamedChild<QAction>(plan, "mBackgroundPicture")->trigger();
  ASSERT_TRUE(plan.view());
  EXPECT_TRUE(plan.status()->text().endsWith("is not shown: it is not a regular file"))
      << plan.status()->text().toStdString();
}

// The report of a site adds its plan and a row for each receptor, with the study layer's figures.
TEST_F(SitePlanTest, TheReportAddsThePlanAndTheReceptors) {
  OpenPlan();
  Item("mUS")->trigger();
  Settle();
  ReportContents report = window->ReportNow();
  ASSERT_TRUE(report.plan.has_value());
  const PlanView& view = *report.plan->view;
  // Its picture outlines the zones as the window does.
  const auto* zone = report.plan->plot->findChild<QCPCurve*>("GeneralPublicZone");
  ASSERT_NE(zone, nullptr);
  EXPECT_TRUE(zone->visible());
  EXPECT_GT(zone->dataCount(), 0);
  const LoadedSite site = Reference();
  const std::vector<double> heights = {2};
  const PlanSite reference(site.antennas, site.placements, heights,
                           {LimitStandard::Us, LimitPair{}});
  const std::vector<double> houseHeight = {1.5};
  const PointExposure house = reference.At(20, 30, houseHeight);
  const std::vector<QStringList> rows = ReportReceptorRows(view);
  ASSERT_EQ(rows.size(), 1u);
  const auto significant = [](double v) { return QString::fromStdString(FormatSignificant(v)); };
  EXPECT_EQ(rows[0],
            QStringList({"House", "20", "30", "1.5", significant(house.density),
                         significant(house.percent[0]) + " %", significant(house.percent[1]) + " %",
                         QString::fromStdString(site.antennas[house.leading].name),
                         house.percent[0] > 100 ? "Exceeded" : "Within the limits"}));

  const std::string pdf = ReportText(report);
  for (const char* text : {"Site plan", "The plan spans -100 m to 140 m east and -110 m to 100 m",
                           "The receptors", "House 20 30 1.5", "Most from"}) {
    EXPECT_NE(pdf.find(text), std::string::npos) << text << "\n" << pdf;
  }
  // The plan's picture is in the document: its legend's title at least.
  EXPECT_NE(pdf.find("Site Plan: Power Density over the Ground"), std::string::npos) << pdf;
}

}  // namespace
}  // namespace tolvane::testing
