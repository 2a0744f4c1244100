/*
 * Drives Graph through its point-by-point interface and checks what reaches the QCustomPlot behind
 * it. A typical test sets the graph type, workers or overlay choice, loads a series with Fill,
 * calls Draw, and then reads axis ranges, plotted values, item positions or a rendered picture
 * from plot(). Pictures are judged by Compare, either for exact equality or within small
 * tolerances. The overlay tests attach a GraphOverlay to a Graph, find its items by object name
 * and send mouse events straight to the plot. Whatever affects the drawing has to be set before
 * Draw, since the expectations describe the state that Draw leaves.
 */
#include "pictures/graph.hpp"

#include <gtest/gtest.h>
#include <qcustomplot.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/failure.hpp"
#include "common/worker_pool.hpp"
#include "pictures/graph_overlay.hpp"

namespace tolvane {
namespace {

// Replaces the series with the given (x, value) pairs. SelectPoint counts from 1, and SetValue and
// SetXPosition act on the selected point, hence the i + 1: {{0, 4}, {1, 0}} makes point 1 the
// value 4 at x 0 and point 2 the value 0 at x 1. The list must not be empty, because
// SetNumberOfPoints refuses 0 with a Failure.
void Fill(Graph& g, const std::vector<std::pair<double, double>>& points) {
  g.Discard();
  g.SetNumberOfPoints(static_cast<int>(points.size()));
  for (std::size_t i = 0; i < points.size(); ++i) {
    g.SelectPoint(static_cast<int>(i) + 1);
    g.SetValue(points[i].second);
    g.SetXPosition(points[i].first);
  }
}

// Reads the values back from the plot's first graph, not from Graph's own points. The container is
// sorted by x, so they come in that order, and a gap shows up as a NaN entry rather than as a
// missing one.
std::vector<double> PlottedValues(const Graph& g) {
  std::vector<double> v;
  auto data = g.plot()->graph(0)->data();
  for (auto it = data->constBegin(); it != data->constEnd(); ++it) v.push_back(it->value);
  return v;
}

TEST(Graph, NewGraphIsEmptyLinearAndTitled) {
  Graph g;
  EXPECT_EQ(g.objectName(), "Graph");
  EXPECT_EQ(g.lastAction(), GraphAction::Clear);
  EXPECT_EQ(g.graphType(), GraphType::Line);
  EXPECT_EQ(g.secondYAxisSetting(), 1);
  auto* title = qobject_cast<QCPTextElement*>(g.plot()->plotLayout()->element(0, 0));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text(), "Power Density  vs  Distance");
  EXPECT_EQ(g.plot()->xAxis->label(), "Distance (m)");
  EXPECT_EQ(g.plot()->yAxis->label(), QString::fromUtf8("Power Density (\u00b5W/cm\u00b2)"));
}

TEST(Graph, RefusesSeriesShorterThanOnePointAndPointsOutsideIt) {
  Graph g;
  for (int count : {0, -1, -32767}) {
    try {
      g.SetNumberOfPoints(count);
      // Reached only if the call did not throw. EXPECT_THROW would be shorter but would not let
      // the test look at the failure's kind.
      ADD_FAILURE() << count;
    } catch (const Failure& f) {
      EXPECT_EQ(f.kind(), FailureKind::ValueRefused);
    }
  }
  g.SetNumberOfPoints(3);
  // With three points the valid numbers are 1 to 3, so 0 and 4 are the nearest ones outside on
  // either side.
  EXPECT_THROW(g.SelectPoint(0), Failure);
  EXPECT_THROW(g.SelectPoint(4), Failure);
  g.SelectPoint(3);
  g.SetValue(7);
  g.SetXPosition(2);
  EXPECT_EQ(g.value(3), 7);
  EXPECT_EQ(g.xPosition(3), 2);
}

TEST(Graph, LinearAxisStartsAtZeroLogarithmicLeavesGapsForZeroAndBelow) {
  Graph g;
  Fill(g, {{0, 4}, {1, 0}, {2, -1}, {3, 100}});
  g.Draw();
  EXPECT_EQ(g.lastAction(), GraphAction::Draw);
  EXPECT_EQ(PlottedValues(g), (std::vector<double>{4, 0, -1, 100}));
  // A negative value pulls the linear axis below zero. The second series, 4 and 5, has none, and
  // there the axis must start at exactly 0 rather than near its smallest value.
  EXPECT_LE(g.plot()->yAxis->range().lower, -1);
  EXPECT_GE(g.plot()->yAxis->range().upper, 100);
  EXPECT_DOUBLE_EQ(g.plot()->xAxis->range().lower, 0);
  EXPECT_DOUBLE_EQ(g.plot()->xAxis->range().upper, 3);

  Fill(g, {{0, 4}, {1, 5}});
  g.Draw();
  EXPECT_DOUBLE_EQ(g.plot()->yAxis->range().lower, 0);

  g.SetGraphType(GraphType::LogLin);
  g.SetSecondYAxisSetting(0);
  Fill(g, {{0, 4}, {1, 0}, {2, -1}, {3, 100}});
  g.Draw();
  EXPECT_EQ(g.plot()->yAxis->scaleType(), QCPAxis::stLogarithmic);
  // The elements are checked one by one because NaN compares unequal to itself, so comparing whole
  // vectors would fail. The size stays 4: a value of zero or below remains in the data as a NaN
  // that breaks the line, so that 4 and 100 are not joined across it.
  const std::vector<double> v = PlottedValues(g);
  ASSERT_EQ(v.size(), 4u);
  EXPECT_EQ(v[0], 4);
  EXPECT_TRUE(std::isnan(v[1]));
  EXPECT_TRUE(std::isnan(v[2]));
  EXPECT_EQ(v[3], 100);
  EXPECT_GT(g.plot()->yAxis->range().lower, 0);
  EXPECT_LE(g.plot()->yAxis->range().lower, 4);
  EXPECT_GE(g.plot()->yAxis->range().upper, 100);
}

TEST(Graph, AxisNumbersUseADecimalPointUnderACommaLocale) {
  // A default-constructed QLocale is a copy of the current default. The German one is set before
  // the Graph is made, so that construction and drawing both run under it.
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  Graph g;
  g.resize(640, 400);
  Fill(g, {{0, 0}, {800, 0.25}, {1600, 0.75}, {2500, 0.5}});
  g.Draw();
  g.plot()->replot();
  // The tick labels are made during the replot, so the old locale can return as soon as that is
  // done, before any expectation runs and before later tests start.
  QLocale::setDefault(saved);
  const QVector<QString> x = g.plot()->xAxis->tickVectorLabels();
  const QVector<QString> y = g.plot()->yAxis->tickVectorLabels();
  // No decimal comma, and no group separator in the thousands.
  EXPECT_TRUE(x.contains(QStringLiteral("1000"))) << x.join(' ').toStdString();
  // Which ticks appear depends on the step chosen for the height: steps of 0.25 or 0.5 give 0.5
  // but not 0.4, steps of 0.2 give 0.4 but not 0.5.
  EXPECT_TRUE(y.contains(QStringLiteral("0.5")) || y.contains(QStringLiteral("0.4")))
      << y.join(' ').toStdString();
  for (const QString& label : x + y) EXPECT_FALSE(label.contains(',')) << label.toStdString();
}

TEST(Graph, PointsNeverGivenAreNotDrawn) {
  Graph g;
  // Five points are announced but only the first gets a value and a position, so a single value
  // may reach the plot; the other four must not turn up as zeros.
  g.SetNumberOfPoints(5);
  g.SelectPoint(1);
  g.SetValue(3);
  g.SetXPosition(0);
  g.Draw();
  EXPECT_EQ(PlottedValues(g), std::vector<double>{3});
}

// The two counts are nested: a pixel whose red is off by 1 counts in pixels alone, while one that
// is black in one picture and white in the other counts in both.
struct PictureDifference {
  int pixels = 0;        // any channel differs
  int strongPixels = 0;  // some channel differs by more than half its range
  double rmse = 0;       // over all channels, as a fraction of full scale
};

// Both pictures must have the same size, because the loops run over a's rows and columns and read
// b at the same places. Converting to RGB32 first gives both the same four-byte pixel layout and
// leaves transparency out of the comparison.
PictureDifference Compare(const QImage& a, const QImage& b) {
  PictureDifference d;
  double sum = 0;
  const QImage x = a.convertToFormat(QImage::Format_RGB32);
  const QImage y = b.convertToFormat(QImage::Format_RGB32);
  for (int row = 0; row < x.height(); ++row) {
    const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
    const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
    for (int col = 0; col < x.width(); ++col) {
      const int dr = qRed(p[col]) - qRed(q[col]);
      const int dg = qGreen(p[col]) - qGreen(q[col]);
      const int db = qBlue(p[col]) - qBlue(q[col]);
      if (dr || dg || db) ++d.pixels;
      if (std::max({std::abs(dr), std::abs(dg), std::abs(db)}) > 128) ++d.strongPixels;
      sum += dr * dr + dg * dg + db * db;
    }
  }
  // The mean is taken over three channels per pixel. One black pixel against white in an 800 by
  // 500 picture gives sqrt(3 * 255 * 255 / 1200000) / 255, about 0.0016.
  d.rmse = std::sqrt(sum / (3.0 * x.width() * x.height())) / 255.0;
  return d;
}

// The graph as drawn, and the same data drawn by QCustomPlot's own line drawing (one path
// per stretch between gaps) in the same plot.
std::pair<QImage, QImage> RunsAndOnePath(Graph& g) {
  g.Draw();
  const QImage runs = g.plot()->toPixmap(800, 500).toImage();
  QCPGraph* own = g.plot()->graph(0);
  QCPGraph* stock = g.plot()->addGraph();
  // The second graph takes over the pen and the sampling setting, so that the way the line is
  // drawn is the one thing that differs. Handing over the data pointer shares the container
  // instead of copying it.
  stock->setPen(own->pen());
  stock->setAdaptiveSampling(own->adaptiveSampling());
  stock->setData(own->data());
  // Hidden while the second picture is made; otherwise its line would lie over the other one and
  // mask a difference.
  own->setVisible(false);
  const QImage path = g.plot()->toPixmap(800, 500).toImage();
  // Removing the graph deletes it, so stock must not be used afterwards. With the own graph
  // visible again, g is back as the caller gave it.
  g.plot()->removeGraph(stock);
  own->setVisible(true);
  return {runs, path};
}

// A curve with lobes, and nulls that are gaps on the logarithmic axis.
std::vector<std::pair<double, double>> LobedCurve(int n, bool nulls) {
  // Gives n + 1 points, evenly spaced from 0 to 5000 with both ends included.
  std::vector<std::pair<double, double>> points;
  for (int i = 0; i <= n; ++i) {
    const double x = 5000.0 * i / n;
    // The factor 1.2 + cos stays at 0.2 or above, so the curve itself never touches zero, and the
    // gaps on a logarithmic axis come from the nulls alone.
    double p = (1.2 + std::cos(x / 40)) * 1e4 / (1 + (x / 300) * (x / 300));
    // The points are taken in blocks of n / 16, and the third of every five blocks is zeroed. For
    // n = 500 a block is 31 points, so points 62 to 92, 217 to 247 and 372 to 402 become 0. The
    // max keeps the block at one point when n is below 16, where the division would otherwise be
    // by zero.
    if (nulls && (i / std::max(1, n / 16)) % 5 == 2) p = 0;
    points.emplace_back(x, p);
  }
  return points;
}

TEST(Graph, LineInShortRunsLooksLikeOnePath) {
  auto curve = LobedCurve;
  struct {
    const char* name;
    int n;
    GraphType type;
    bool nulls;
  } cases[] = {
      {"long, linear", 32767, GraphType::Line, false},
      {"long, logarithmic with gaps", 32767, GraphType::LogLin, true},
      {"short, linear", 500, GraphType::Line, true},
      {"short, logarithmic with gaps", 500, GraphType::LogLin, true},
      {"a few points", 7, GraphType::Line, false},
  };
  for (const auto& c : cases) {
    Graph g;
    g.SetGraphType(c.type);
    Fill(g, curve(c.n, c.nulls));
    const auto [runs, path] = RunsAndOnePath(g);
    const PictureDifference d = Compare(runs, path);
    // Where two runs meet, their ends overlap a little: a few pixels differ, most of them
    // faintly; no piece of line is missing or added.
    const auto what = testing::Message() << c.name << ": " << d.pixels << " pixels, "
                                         << d.strongPixels << " strong, rmse " << d.rmse;
    // The pictures have 400000 pixels, so 250 is about 0.06 % of them. The rmse bound of 0.004
    // equals some 6 pixels turned from white to black, which a missing stretch of line would soon
    // exceed.
    EXPECT_LE(d.pixels, 250) << what;
    EXPECT_LE(d.strongPixels, 10) << what;
    EXPECT_LE(d.rmse, 0.004) << what;
  }
}

// On screen the line is shared among threads in stripes of columns: the picture is the one
// thread's, pixel for pixel, whatever their number.
TEST(Graph, LineSharedAmongThreadsIsTheSamePicture) {
  struct {
    const char* name;
    int n;
    GraphType type;
    bool nulls;
    bool shared;  // enough line to share
  } cases[] = {
      {"long, linear", 32767, GraphType::Line, false, true},
      {"long, logarithmic with gaps", 32767, GraphType::LogLin, true, true},
      {"short, linear with nulls", 500, GraphType::Line, true, true},
      {"a few points", 7, GraphType::Line, false, false},
  };
  for (const auto& c : cases) {
    QImage alone;
    // The count of 1 has to come first: its picture is kept in alone, and the later counts are
    // compared with it.
    for (unsigned threads : {1u, 2u, 3u, 8u}) {
      // Declared before the graph, so that it is destroyed after it; the graph holds a pointer to
      // the pool.
      WorkerPool pool(threads);
      Graph g;
      g.resize(800, 500);
      g.show();
      g.SetGraphType(c.type);
      g.SetLineWorkers(&pool);
      Fill(g, LobedCurve(c.n, c.nulls));
      g.Draw();
      // grab() goes through the widget's own painting, the on-screen way, whereas toPixmap() draws
      // the plot anew for a picture of a given size.
      const QImage picture = g.plot()->grab().toImage();
      const auto what = testing::Message() << c.name << ", " << threads << " threads";
      if (threads == 1) {
        alone = picture;
        EXPECT_EQ(g.lastLineStripes(), 1) << what;
        continue;
      }
      // Checked in both directions: a long line must be split when there are several threads, and
      // the curve of a few points must stay in one stripe even with eight.
      EXPECT_EQ(g.lastLineStripes() > 1, c.shared) << what;
      EXPECT_EQ(Compare(picture, alone).pixels, 0) << what;
    }
  }
}

TEST(Graph, OnePaintBufferShowsTheSamePicture) {
  Graph g;
  g.resize(800, 500);
  g.show();
  Fill(g, {{0, 4}, {1, 9}, {2, 1}, {3, 6}});
  g.Draw();
  const QImage shared = g.plot()->grab().toImage();
  // Gives the overlay layer a paint buffer of its own. The replot then fills the buffers again, so
  // the second picture is put together from the new arrangement.
  g.plot()->layer(QStringLiteral("overlay"))->setMode(QCPLayer::lmBuffered);
  g.plot()->replot();
  const QImage own = g.plot()->grab().toImage();
  ASSERT_EQ(shared.size(), QSize(800, 500));
  EXPECT_EQ(Compare(shared, own).pixels, 0);
  // Two empty pictures would also be equal, so the first is compared with plain white as well.
  QImage blank(shared.size(), QImage::Format_RGB32);
  blank.fill(Qt::white);
  EXPECT_GT(Compare(shared, blank).pixels, 1000);  // the graph is there
}

TEST(Graph, CopyPutsAPictureOnTheClipboard) {
  Graph g;
  Fill(g, {{0, 1}, {10, 2}});
  g.Draw();
  // Emptied first, so that a picture left there earlier cannot pass for the one Copy puts there.
  QGuiApplication::clipboard()->clear();
  g.Copy();
  EXPECT_EQ(g.lastAction(), GraphAction::Copy);
  const QImage image = QGuiApplication::clipboard()->image();
  ASSERT_FALSE(image.isNull());
  EXPECT_GE(image.width(), 200);
}

TEST(Graph, PrintsTheGraphOnAPage) {
  QTemporaryDir dir;
  const QString pdf = dir.filePath("graph.pdf");
  Graph g;
  Fill(g, {{0, 1}, {10, 2}});
  g.Draw();
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
  g.Print(printer);
  EXPECT_EQ(g.lastAction(), GraphAction::Print);
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.read(4) == "%PDF");
  QProcess text;
  // The "-" sends the text to standard output. If pdftotext is not installed, waitForFinished
  // returns false and the text checks are skipped, leaving the %PDF signature as the check on the
  // file.
  text.start("pdftotext", {pdf, "-"});
  if (text.waitForFinished(10000) && text.exitStatus() == QProcess::NormalExit) {
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(out.contains("Distance (m)")) << out.toStdString();
    // Screen-sized fonts: the title fits on one line.
    EXPECT_TRUE(out.contains("Power Density vs Distance") ||
                out.contains("Power Density  vs  Distance"))
        << out.toStdString();
  }
}

TEST(Graph, PrintOnARefusingPrinterFails) {
  Graph g;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  // The directory does not exist, so the printer cannot create its output file, and Print has to
  // report that as a Failure.
  printer.setOutputFileName("/nonexistent-dir/x/graph.pdf");
  try {
    g.Print(printer);
    ADD_FAILURE();
  } catch (const Failure& f) {
    EXPECT_EQ(f.kind(), FailureKind::PrintFailed);
  }
}

// The overlay's items, as the window's tests find them.
template <typename T>
T* PlotItem(const Graph& g, const char* name) {
  // Searches the plot's children by type and by object name together. A renamed item therefore
  // ends the test with the exception below, which names it, instead of a null pointer being used
  // later.
  T* item = g.plot()->findChild<T*>(QString::fromLatin1(name));
  if (!item) throw std::logic_error(std::string("the graph has no item named ") + name);
  return item;
}
QCPItemStraightLine* Line(const Graph& g, LimitTier tier) {
  return PlotItem<QCPItemStraightLine>(
      g, tier == LimitTier::GeneralPublic ? "generalPublicLimitLine" : "occupationalLimitLine");
}
QCPItemText* Label(const Graph& g, LimitTier tier) {
  return PlotItem<QCPItemText>(
      g, tier == LimitTier::GeneralPublic ? "generalPublicLimitLabel" : "occupationalLimitLabel");
}

// Sends a wheel turn at a position in the plot's pixels. The delta is in eighths of a degree, 120
// for a usual notch, so 360 is three notches; positive zooms in and negative out. sendEvent
// returns after the event is handled, so the new range can be read at once.
void Wheel(QCustomPlot* plot, QPoint at, int delta) {
  QWheelEvent e(QPointF(at), QPointF(plot->mapToGlobal(at)), QPoint(), QPoint(0, delta),
                Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(plot, &e);
}
// Press, one move and release with the left button. As in real events, the move names no button of
// its own but carries the held one in buttons, and the release no longer lists it there.
void Drag(QCustomPlot* plot, QPoint from, QPoint to) {
  const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button,
                        Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(at), QPointF(plot->mapToGlobal(at)), button, buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(plot, &e);
  };
  send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

// A site's levels at the limits' densities over the whole curve.
GraphOverlay::LimitLevels FlatLevels(const LimitPair& limits,
                                     const std::vector<std::pair<double, double>>& curve) {
  // Index 0 holds the general public tier and 1 the occupational one; a limit that is not set
  // leaves its tier empty. Limits {200, 1000} over distances 0 and 10 give (0, 200), (10, 200) and
  // (0, 1000), (10, 1000).
  GraphOverlay::LimitLevels levels;
  for (int t = 0; t < 2; ++t) {
    const std::optional<double> limit = t == 0 ? limits.generalPublic : limits.occupational;
    if (!limit) continue;
    for (const auto& point : curve) levels.tiers[t].push_back({point.first, *limit});
  }
  return levels;
}

// Zoom and pan show only the distances the curve covers: no empty space beyond its ends and
// no negative distances, whatever the pointer does.
TEST(GraphOverlay, ZoomAndPanStayWithinTheCurve) {
  Graph g;
  GraphOverlay overlay(g);
  g.resize(800, 500);
  g.show();
  QCustomPlot* plot = g.plot();
  Fill(g, {{0, 1}, {50, 4}, {100, 2}});
  g.Draw();
  // The pixel of distance 25 and value 2, well inside the axes, where wheel and drag take effect.
  // It can be worked out only after Draw has set the ranges.
  const QPoint at(static_cast<int>(plot->xAxis->coordToPixel(25)),
                  static_cast<int>(plot->yAxis->coordToPixel(2)));
  Wheel(plot, at, -360);
  EXPECT_EQ(plot->xAxis->range(), QCPRange(0, 100)) << "zoomed out";

  Wheel(plot, at, 360);
  const QCPRange zoomed = plot->xAxis->range();
  // If the wheel had not zoomed in, the range would still be 0 to 100 and the drags below would
  // prove nothing, so the test stops here.
  ASSERT_LT(zoomed.size(), 100);
  // 3000 pixels is far more than the 800 of the whole widget, so the drag must run into the
  // curve's end. The size is checked too, because stopping there should shift the range and not
  // squeeze it.
  Drag(plot, at, at + QPoint(3000, 0));
  EXPECT_EQ(plot->xAxis->range().lower, 0) << "dragged past the start";
  EXPECT_NEAR(plot->xAxis->range().size(), zoomed.size(), 1e-9);
  Drag(plot, at, at - QPoint(3000, 0));
  EXPECT_EQ(plot->xAxis->range().upper, 100) << "dragged past the end";
  EXPECT_NEAR(plot->xAxis->range().size(), zoomed.size(), 1e-9);
  EXPECT_EQ(plot->xAxis2->range(), plot->xAxis->range());  // the frame follows

  // A new curve brings its own ends.
  Fill(g, {{200, 1}, {400, 3}});
  g.Draw();
  EXPECT_EQ(plot->xAxis->range(), QCPRange(200, 400));
  Wheel(plot, at, -360);
  EXPECT_EQ(plot->xAxis->range(), QCPRange(200, 400));
}

// A limit line is drawn only where the axis the curve set reaches, on either scale.
TEST(GraphOverlay, LimitLinesOnlyWithinTheAxis) {
  // The first curve peaks at 2088, so 200 and 1000 fall inside its axis while 5000 and 9000 lie
  // above it. The second stays between 5000 and 20000, which on a logarithmic axis leaves low
  // limits below the foot.
  const std::vector<std::pair<double, double>> strong = {{0, 2088}, {50, 80}, {100, 21}};
  const std::vector<std::pair<double, double>> high = {{0, 20000}, {50, 8000}, {100, 5000}};
  const struct {
    const char* name;
    GraphType type;
    std::vector<std::pair<double, double>> curve;
    LimitPair limits;
    bool generalPublic, occupational;
  } cases[] = {
      {"linear, both within", GraphType::Line, strong, {200, 1000}, true, true},
      {"linear, both above", GraphType::Line, strong, {5000, 9000}, false, false},
      {"logarithmic, both within", GraphType::LogLin, strong, {200, 1000}, true, true},
      // The curve's decades run from 1000 up: 200 and 500 lie below the axis.
      {"logarithmic, both below", GraphType::LogLin, high, {200, 500}, false, false},
      {"logarithmic, one below", GraphType::LogLin, high, {200, 5000}, false, true},
  };
  // A site's levels, the same at every distance, are named only where the lines would be.
  for (bool site : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (site ? ", a site's levels" : ""));
      Graph g;
      GraphOverlay overlay(g);
      g.SetGraphType(c.type);
      overlay.SetChoice(c.limits, DensityUnit::MicrowattsPerCm2);
      if (site) overlay.SetLimitLevels([&] { return FlatLevels(c.limits, c.curve); });
      Fill(g, c.curve);
      g.Draw();
      for (auto [tier, visible] : {std::pair{LimitTier::GeneralPublic, c.generalPublic},
                                   {LimitTier::Occupational, c.occupational}}) {
        // With a site's levels the straight line is hidden in all cases, while the label keeps the
        // visibility it has with a single limit.
        EXPECT_EQ(Line(g, tier)->visible(), visible && !site);
        EXPECT_EQ(Label(g, tier)->visible(), visible);
      }
    }
  }
}

// The readout's percent is of the power density, whichever unit the graph shows; a site's
// percent of its levels too.
TEST(GraphOverlay, ReadoutPercentIsTheSameInEveryUnit) {
  const std::vector<std::pair<double, double>> curve = {{0, 400}, {10, 100}};
  // Captures the number that stands between three spaces and " % of ", whatever comes before it in
  // the readout.
  const QRegularExpression percent(QStringLiteral("   (\\S+) % of "));
  for (bool site : {false, true}) {
    SCOPED_TRACE(site ? "a site's levels" : "one limit");
    Graph g;
    GraphOverlay overlay(g);
    if (site) overlay.SetLimitLevels([&] { return FlatLevels({200, 1000}, curve); });
    Fill(g, curve);
    for (DensityUnit unit : {DensityUnit::MicrowattsPerCm2, DensityUnit::WattsPerM2,
                             DensityUnit::MilliwattsPerCm2, DensityUnit::VoltsPerMetre}) {
      overlay.SetChoice({200, 1000}, unit);
      g.Draw();
      const QString text = overlay.ReadoutText(0);
      // The first point, 400, against the general public limit of 200 gives 200 %. Taken from
      // field strengths, which go with the square root of the density, the ratio would come out
      // near 141 %.
      EXPECT_EQ(percent.match(text).captured(1).toStdString(), "200") << text.toStdString();
      if (site) continue;
      // Beside a field strength it is said to be of the power density limit.
      EXPECT_EQ(text.endsWith(QStringLiteral("% of general public power density limit (exposure "
                                             "ratio)")),
                unit == DensityUnit::VoltsPerMetre)
          << text.toStdString();
    }
    // The loop's last unit was volts per metre, and the label below is read in that state, so that
    // unit has to stay last. 200 µW/cm² is 2 W/m², and sqrt(2 * 377) is 27.46.
    if (site) continue;
    // And the limit's label gives the density limit beside the field strength limit.
    EXPECT_EQ(overlay.limitLabel(LimitTier::GeneralPublic)->text(),
              QString::fromUtf8("General public 27.46 V/m (200 \u00B5W/cm\u00B2)"));
  }
}

// Each limit's label sits at its line, and the two never overlap or leave the plot, however
// close the lines.
TEST(GraphOverlay, LimitLabelsStayApart) {
  const struct {
    const char* name;
    double peak;
    LimitPair limits;
    bool bothOnTop;  // with room for both, each stands on its line as always
  } cases[] = {
      {"far apart", 2088, {200, 1000}, true},
      {"close", 2088, {200, 230}, false},
      {"the same", 2088, {500, 500}, false},
      {"occupational below", 2088, {230, 200}, false},
      // No room below the lower line: the upper label stands on the lower one's.
      {"close, at the foot of the axis", 40000, {200, 1000}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Graph g;
    GraphOverlay overlay(g);
    g.resize(800, 500);
    g.show();
    overlay.SetChoice(c.limits, DensityUnit::MicrowattsPerCm2);
    Fill(g, {{0, c.peak}, {50, 80}, {100, 21}});
    g.Draw();
    // Widened by one pixel on each side, so that rounding at the border does not count as leaving
    // the plot.
    const QRectF plotArea = QRectF(g.plot()->axisRect()->rect()).adjusted(-1, -1, 1, 1);
    QRectF boxes[2];
    for (int t = 0; t < 2; ++t) {
      const LimitTier tier = t == 0 ? LimitTier::GeneralPublic : LimitTier::Occupational;
      QCPItemText* label = Label(g, tier);
      ASSERT_TRUE(label->visible());
      const QRectF box(label->topLeft->pixelPosition(), label->bottomRight->pixelPosition());
      const double line = Line(g, tier)->point1->pixelPosition().y();
      // Pixel rows grow downwards, so a label standing on its line has its bottom edge at the
      // line, and one hanging beneath has its top edge there. The smaller of the two distances
      // accepts either place.
      const bool onTop = std::abs(box.bottom() - line) < 2;
      const double away = std::min(std::abs(box.bottom() - line), std::abs(box.top() - line));
      // With the peak of 40000 the upper label may stand on the lower one instead of on its line,
      // so it may be one label height further away.
      EXPECT_LE(away, c.peak > 10000 ? box.height() + 2 : 2)
          << t << ": " << box.top() << " to " << box.bottom() << ", line " << line;
      EXPECT_TRUE(onTop || !c.bothOnTop) << t;
      EXPECT_TRUE(plotArea.contains(box)) << t;
      boxes[t] = box;
    }
    // Rectangles that merely touch do not intersect for QRectF, so one label may stand directly on
    // the other.
    EXPECT_FALSE(boxes[0].intersects(boxes[1]))
        << boxes[0].top() << " to " << boxes[0].bottom() << ", " << boxes[1].top() << " to "
        << boxes[1].bottom();
  }
}

}  // namespace
}  // namespace tolvane

namespace tolvane {
namespace {

// The stretch where the far-field estimate does not hold is shaded from the tower to its reach,
// under the curve; without one the graph is drawn as before, pixel for pixel.
TEST(GraphOverlay, NearFieldBandCoversTheDistancesItReaches) {
  // One finished drawing with everything needed to examine it. The graph is declared before the
  // overlay because the overlay is built on it and must be destroyed first.
  struct Drawn {
    Graph graph;
    GraphOverlay overlay{graph};
    QImage image;
    // The two optionals tell three cases apart: nothing at all means the reach is not set up, an
    // empty inner value means it is set up but reports none, and 30.0 means a reach of 30 m.
    explicit Drawn(std::optional<std::optional<double>> reach) {
      if (reach) overlay.SetNearFieldReach([r = *reach] { return r; });
      graph.resize(800, 500);
      Fill(graph, {{0, 10}, {50, 8}, {100, 2}});
      graph.Draw();
      image = graph.plot()->toPixmap(800, 500).toImage();
    }
    // Takes a distance on the x axis but a plain pixel row. The picture has the size the graph was
    // resized to, so the axis's pixel positions serve as picture columns.
    QColor At(double x, int y) const {
      return image.pixelColor(static_cast<int>(std::lround(graph.plot()->xAxis->coordToPixel(x))),
                              y);
    }
  };
  const Drawn plain(std::nullopt);
  EXPECT_EQ(Drawn(std::optional<double>()).image, plain.image);
  EXPECT_FALSE(plain.overlay.nearFieldBand()->visible());

  const Drawn shaded(30.0);
  QCustomPlot* plot = shaded.graph.plot();
  const QCPItemRect* band = shaded.overlay.nearFieldBand();
  ASSERT_TRUE(band->visible());
  // Layers are drawn in index order, so a lower index than the grid's puts the band beneath the
  // grid and the curve.
  EXPECT_LT(band->layer()->index(), plot->layer(QStringLiteral("grid"))->index());
  const QColor tint = band->brush().color();
  const int y = plot->axisRect()->rect().top() + 5;  // above the curve
  // The distances keep at least 1 m from the band's edge at 30, clear of edge smoothing. Equality
  // with the brush colour also requires the tint to be opaque.
  for (double x : {2.0, 15.0, 29.0}) EXPECT_EQ(shaded.At(x, y), tint) << x;
  for (double x : {31.0, 60.0}) EXPECT_EQ(shaded.At(x, y), plain.At(x, y)) << x;
  EXPECT_EQ(shaded.overlay.NearFieldNote().substr(0, 16), "From 0 m to 30 m");

  // Reaching past the curve: the whole width, and the sentence ends at the last distance.
  const Drawn all(250.0);
  EXPECT_EQ(all.At(99, y), tint);
  EXPECT_EQ(all.overlay.NearFieldNote().substr(0, 17), "From 0 m to 100 m");
  EXPECT_EQ(plain.overlay.NearFieldNote(), "");
}

}  // namespace
}  // namespace tolvane
