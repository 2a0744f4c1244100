// The field map's picture and its window, offscreen.
#include <gtest/gtest.h>
#include <qcustomplot.h>

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>

#include "pictures/density_colors.hpp"
#include "pictures/field_map_plot.hpp"
#include "tests/support/fake_prompts.hpp"
#include "ui/field_map_window.hpp"

namespace tolvane::testing {
namespace {

double Luminance(QRgb c) {
  const auto channel = [](int v) {
    const double s = v / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

// The contrast ratio between the lightest and the darkest pixel of a part of the picture:
// 1 for one colour, 21 for black on white.
double Contrast(const QImage& image, const QRect& part) {
  double lightest = 0, darkest = 1;
  for (int y = part.top(); y <= part.bottom(); ++y) {
    for (int x = part.left(); x <= part.right(); ++x) {
      const double l = Luminance(image.pixel(x, y));
      lightest = std::max(lightest, l);
      darkest = std::min(darkest, l);
    }
  }
  return (lightest + 0.05) / (darkest + 0.05);
}

QPalette DarkPalette() {
  QPalette p;
  p.setColor(QPalette::Window, QColor(40, 40, 40));
  p.setColor(QPalette::WindowText, Qt::white);
  p.setColor(QPalette::Base, QColor(25, 25, 25));
  p.setColor(QPalette::Text, Qt::white);
  p.setColor(QPalette::Button, QColor(50, 50, 50));
  p.setColor(QPalette::ButtonText, Qt::white);
  return p;
}

// Falling away from the foot of the mast, so that both limits cross it.
FieldMap FallingMap() {
  FieldMap map;
  for (int c = 0; c <= 40; ++c) map.x.push_back(2.5 * c);
  for (int r = 0; r < 20; ++r) map.heights.push_back(0.5 * r);
  for (double h : map.heights) {
    for (double x : map.x) map.density.push_back(5000 / (1 + 0.05 * x * x + h));
  }
  return map;
}

// The legend names each limit beside a sample of its line: the line shows against what is
// behind it (a white line on the legend's white would not), and the text is readable, in a
// light and in a dark palette alike.
TEST(FieldMapPlot, LegendIsReadableInLightAndDarkPalettes) {
  const QPalette saved = QApplication::palette();
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    QApplication::setPalette(dark ? DarkPalette() : saved);
    QCustomPlot plot;
    FieldMapPlot drawing(&plot);
    plot.resize(760, 480);
    plot.show();
    ASSERT_TRUE(drawing.Show(FallingMap(), {200, 1000}, 0, 9.5));
    plot.replot();
    const QImage picture = plot.grab().toImage();
    for (const char* name : {"GeneralPublicContour", "OccupationalContour"}) {
      SCOPED_TRACE(name);
      auto* contour = plot.findChild<QCPCurve*>(QString::fromLatin1(name));
      ASSERT_NE(contour, nullptr);
      QCPPlottableLegendItem* item = plot.legend->itemWithPlottable(contour);
      ASSERT_NE(item, nullptr);
      const QRect row = item->rect();
      const int iconWidth = plot.legend->iconSize().width();
      const QRect sample(row.left(), row.top(), iconWidth, row.height());
      const QRect text(row.left() + iconWidth + plot.legend->iconTextPadding(), row.top(),
                       row.width() - iconWidth - plot.legend->iconTextPadding(), row.height());
      EXPECT_GE(Contrast(picture, sample), 3.0);
      EXPECT_GE(Contrast(picture, text), 4.5);
    }
  }
  QApplication::setPalette(saved);
}

// The colour scale grows lighter all the way from the lowest density to the highest, so that
// its order reads without telling hues apart (a rainbow goes dark again at its top).
// The field map and the site plan both span their scales so.
TEST(FieldMapPlot, ScaleSpansSixDecadesAtMostAndOneAtLeast) {
  const struct {
    double lowest, highest, shownLowest;
  } cases[] = {{1e-9, 2.0, 2e-6}, {0.5, 2.0, 0.5}, {2.0, 2.0, 0.2}};
  for (const auto& c : cases) {
    const QCPRange shown = ShownDensityRange(c.lowest, c.highest);
    EXPECT_DOUBLE_EQ(shown.lower, c.shownLowest) << c.lowest;
    EXPECT_EQ(shown.upper, c.highest) << c.lowest;
  }
}

TEST(FieldMapPlot, ColourScaleLightensSteadilyFromLowToHigh) {
  QCustomPlot plot;
  FieldMapPlot drawing(&plot);
  QCPColorGradient gradient = drawing.colorMap()->gradient();
  double previous = -1;
  for (int i = 0; i <= 40; ++i) {
    const double l = Luminance(gradient.color(i / 40.0, QCPRange(0, 1)));
    EXPECT_GT(l, previous) << i;
    previous = l;
  }
  const double darkest = Luminance(gradient.color(0, QCPRange(0, 1)));
  const double lightest = Luminance(gradient.color(1, QCPRange(0, 1)));
  EXPECT_GE((lightest + 0.05) / (darkest + 0.05), 10);
}

// The exported picture has twice the window's pixels, as the graph's has.
TEST(FieldMapWindow, PngExportIsAtTwiceTheScreensPixels) {
  SiteAntenna antenna;
  antenna.name = "Main";
  antenna.inputs.H = 10;
  antenna.inputs.Eh = antenna.inputs.Ev = 1.64 * 1000;
  antenna.inputs.D = 100;
  antenna.inputs.S = 1;
  antenna.inputs.M = 1;
  antenna.inputs.N = 100;
  antenna.pattern.Horizontal.fill(1);
  antenna.pattern.Vertical.fill(1);
  FakePrompts prompts;
  FieldMapWindow window(
      prompts,
      [&] {
        EvaluationConditions conditions;
        conditions.standard = LimitStandard::Us;
        return FieldMapSource{{antenna}, {}, {200, 1000}, {}, {DensityUnit::VoltsPerMetre, 200},
                              conditions};
      },
      nullptr);
  window.resize(760, 480);
  window.show();
  window.Recompute();
  auto* plot = window.findChild<QCustomPlot*>(QStringLiteral("FieldMapPlot"));
  ASSERT_NE(plot, nullptr);
  QTemporaryDir dir;
  const QString png = dir.filePath(QStringLiteral("map.png"));
  ASSERT_TRUE(window.ExportTo(png));
  const QImage picture(png);
  EXPECT_EQ(picture.size(), plot->size() * 2);
  EXPECT_TRUE(prompts.Messages().empty());
  // Under the map, the line the graph's pictures have, for the heights the map spans.
  const std::string caption = picture.text(QStringLiteral("Description")).toStdString();
  EXPECT_EQ(caption.rfind("Computed from 0 m to ", 0), 0u) << caption;
  EXPECT_NE(caption.find(" m above ground; limits: US 47 CFR 1.1310, general public and "
                         "occupational tiers; 98 MHz; units: V/m; ground reflection"),
            std::string::npos)
      << caption;
}

}  // namespace
}  // namespace tolvane::testing
