/*
 * Drives the graph widget as a caller would and reads back what reached the plot, the clipboard
 * and the printed page. A series is entered by setting its length, selecting a point and then
 * giving that point's value and position. Draw then carries the series into the plot's first
 * graph, so the tests that look at plotted data or output call it beforehand. Refusals arrive as
 * exceptions, told apart by their kind.
 */
#include "ui/graph.hpp"

#include <gtest/gtest.h>
#include <qcustomplot.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>

#include "common/failure.hpp"

namespace tolvane {
namespace {

// The length is set before a point is selected, because selecting beyond it throws. Points count
// from 1, so points[0] becomes point 1, and the value and the position both go to the point
// selected last.
void Fill(Graph& g, const std::vector<std::pair<double, double>>& points) {
  g.Discard();
  g.SetNumberOfPoints(static_cast<int>(points.size()));
  for (std::size_t i = 0; i < points.size(); ++i) {
    g.SelectPoint(static_cast<int>(i) + 1);
    g.SetValue(points[i].second);
    g.SetXPosition(points[i].first);
  }
}

// QCustomPlot keeps a graph's data sorted by key, so the values come back in order of x, whatever
// the order of entry.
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
  // ADD_FAILURE is reached when a count is accepted. A plain EXPECT_THROW could not look at the
  // kind of the failure.
  for (int count : {0, -1, -32767}) {
    try {
      g.SetNumberOfPoints(count);
      ADD_FAILURE() << count;
    } catch (const Failure& f) {
      EXPECT_EQ(f.kind(), FailureKind::ValueRefused);
    }
  }
  g.SetNumberOfPoints(3);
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
  EXPECT_LE(g.plot()->yAxis->range().lower, -1);
  EXPECT_GE(g.plot()->yAxis->range().upper, 100);
  EXPECT_DOUBLE_EQ(g.plot()->xAxis->range().lower, 0);
  EXPECT_DOUBLE_EQ(g.plot()->xAxis->range().upper, 3);

  // With both values above zero the axis still begins at 0, not at the lowest value, 4.
  Fill(g, {{0, 4}, {1, 5}});
  g.Draw();
  EXPECT_DOUBLE_EQ(g.plot()->yAxis->range().lower, 0);

  g.SetGraphType(GraphType::LogLin);
  g.SetSecondYAxisSetting(0);
  Fill(g, {{0, 4}, {1, 0}, {2, -1}, {3, 100}});
  g.Draw();
  EXPECT_EQ(g.plot()->yAxis->scaleType(), QCPAxis::stLogarithmic);
  // The points at 0 and -1 have no logarithm. They stay in the series as NaN, where QCustomPlot
  // breaks the line, so four points are still expected and 4 is not joined to 100.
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

TEST(Graph, PointsNeverGivenAreNotDrawn) {
  Graph g;
  g.SetNumberOfPoints(5);
  g.SelectPoint(1);
  g.SetValue(3);
  g.SetXPosition(0);
  g.Draw();
  // Four of the five points were never given; they are left out, not plotted as zeros.
  EXPECT_EQ(PlottedValues(g), std::vector<double>{3});
}

TEST(Graph, CopyPutsAPictureOnTheClipboard) {
  Graph g;
  Fill(g, {{0, 1}, {10, 2}});
  g.Draw();
  // Cleared first, so that the picture found afterwards can only come from Copy.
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
  text.start("pdftotext", {pdf, "-"});
  // Where pdftotext is not installed or takes over ten seconds, waitForFinished returns false and
  // the text checks are skipped; the test then rests on the file's header.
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
  printer.setOutputFileName("/nonexistent-dir/x/graph.pdf");
  try {
    g.Print(printer);
    ADD_FAILURE();
  } catch (const Failure& f) {
    EXPECT_EQ(f.kind(), FailureKind::PrintFailed);
  }
}

}  // namespace
}  // namespace tolvane
