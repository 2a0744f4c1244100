/*
 * Checks a graph's exported forms against results worked out independently. The CSV and tab texts
 * are compared as strings, while the PNG is decoded and compared pixel by pixel with a picture
 * painted here from the same plot. Both pictures must therefore agree on the double scale, the
 * caption strip's height and the font.
 */
#include "pictures/graph_file.hpp"

#include <gtest/gtest.h>
#include <qcustomplot.h>

#include <QPainter>
#include <cmath>

#include "pictures/graph.hpp"

namespace tolvane {
namespace {

// The PNG as the plot's own pixmap at twice its size gives it, the caption drawn below it at
// the same scale.
QImage PixmapPicture(QCustomPlot& plot, QSize size, QSize plotSize, const QString& caption) {
  QImage image = plot.toPixmap(plotSize.width(), plotSize.height(), 2.0).toImage();
  if (caption.isEmpty()) return image;
  QImage whole(image.width(), size.height() * 2, image.format());
  whole.fill(Qt::white);
  QPainter painter(&whole);
  painter.drawImage(0, 0, image);
  // Scaling starts only after the image is drawn, since its pixels are already doubled; the
  // caption's coordinates below are in unscaled units.
  painter.scale(2, 2);
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(11);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(QRect(6, size.height() - 30, size.width() - 12, 28),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, caption);
  return whole;
}

// A steep curve whose line and labels reach the plot's edges.
void Fill(Graph& graph) {
  graph.SetGraphType(GraphType::LogLin);
  graph.SetNumberOfPoints(400);
  for (int i = 0; i < 400; ++i) {
    graph.SelectPoint(i + 1);
    // The factor stays between 0.5 and 2.5, so every value is above zero, as a logarithmic scale
    // needs; the first is 1e4 * 1.5 = 15000.
    graph.SetValue(1e4 * std::exp(-i / 40.0) * (1.5 + std::sin(i / 7.0)));
    graph.SetXPosition(i * 2.5);
  }
  graph.Draw();
}

TEST(GraphFile, DataTextHasTheHeaderAndEveryPointInTheChosenUnit) {
  const CurvePoint curve[] = {{0, 0.5}, {12.5, 100}, {1.0 / 3, 2e-7}};
  EXPECT_EQ(CurveCsv(curve),
            "distance_m,power_density_uW_per_cm2\n0,0.5\n12.5,100\n"
            "0.333333333333333,2E-07\n");
  // Percent of a 200 uW/cm2 limit; the copied text parts the same numbers by a tab.
  const CurveUnit percent{DensityUnit::PercentOfGeneralPublic, 200.0};
  // Only the first two points are passed: 0.5 of 200 is 0.25 percent and 100 of 200 is 50.
  const std::string csv = CurveCsv(std::span(curve, 2), percent);
  EXPECT_EQ(csv.substr(csv.find('\n') + 1), "0,0.25\n12.5,50\n");
  const std::string tab = CurveTabText(std::span(curve, 2), percent).toStdString();
  EXPECT_EQ(tab.substr(tab.find('\n') + 1), "0\t0.25\n12.5\t50\n");
  EXPECT_EQ(tab.substr(0, tab.find('\n')).find(','), std::string::npos);
}

TEST(GraphFile, PngHasThePixelsOfThePlotsOwnPixmapAndItsCaption) {
  Graph graph;
  Fill(graph);
  QCustomPlot& plot = *graph.plot();
  const QString caption = QStringLiteral(
      "Computed for 2 m above ground; limits: none; units: µW/cm²; a caption long enough to "
      "wrap onto its second line in the strip below the graph, as a site's caption does");
  const QSize size = GraphFileSize(plot);
  for (const QString& text : {QString(), caption}) {
    // A caption takes 30 units off the plot's height, the same strip PixmapPicture draws in.
    const QSize plotSize = text.isEmpty() ? size : QSize(size.width(), size.height() - 30);
    QImage written;
    ASSERT_TRUE(written.loadFromData(GraphFileBytes(plot, GraphFormat::Png, size, {}, text)));
    // QImage equality also depends on the pixel format, so both sides are brought to one format
    // first.
    EXPECT_EQ(written.convertToFormat(QImage::Format_RGB32),
              PixmapPicture(plot, size, plotSize, text).convertToFormat(QImage::Format_RGB32))
        << text.size();
    EXPECT_EQ(written.text(QStringLiteral("Description")), text);
  }
}

}  // namespace
}  // namespace tolvane
