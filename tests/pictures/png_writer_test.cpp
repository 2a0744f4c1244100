#include "pictures/png_writer.hpp"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace tolvane {
namespace {

// A picture like a graph's (white, lines, text) with a band of noise, so that the stream does
// not shrink to nothing and every stripe holds different rows.
QImage Picture(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Qt::blue, 2));
  painter.drawLine(0, height - 1, width - 1, 0);
  painter.drawText(QRect(0, 0, width, height), Qt::AlignCenter, QStringLiteral("µW/cm²"));
  painter.end();
  std::mt19937 random(7);
  for (int y = height / 3; y < height / 2; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; x += 3) row[x] = 0xff000000u | (random() & 0xffffffu);
  }
  return image;
}

QByteArray QtPng(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, "PNG"));
  return bytes;
}

// The chunk types in file order, the image data's as one.
std::vector<std::string> ChunkTypes(const QByteArray& png) {
  std::vector<std::string> types;
  for (qsizetype at = 8; at + 12 <= png.size();) {
    std::uint32_t length = 0;
    for (int i = 0; i < 4; ++i) length = length << 8 | static_cast<uchar>(png[at + i]);
    std::string type(png.constData() + at + 4, 4);
    if (type != "IDAT" || types.empty() || types.back() != "IDAT") types.push_back(type);
    at += 12 + static_cast<qsizetype>(length);
  }
  return types;
}

// Short and long texts, Latin-1 and not: tEXt, zTXt and the two kinds of iTXt.
void AddTexts(QImage& image) {
  image.setText(QStringLiteral("Software"), QStringLiteral("tolvane 2.10"));
  image.setText(QStringLiteral("Description"),
                QStringLiteral("Computed for 2 m above ground, µW/cm², limits of none at all"));
  image.setText(QStringLiteral("Limit"), QStringLiteral("≤ 200"));
  image.setText(QStringLiteral("Title"),
                QStringLiteral("Power density – each antenna at its own frequency, summed"));
}

TEST(PngWriter, SamePixelsAndChunksAsQtsWriter) {
  // One stripe for the small ones, several for the graph's size.
  for (const QSize size : {QSize(1, 1), QSize(3, 7), QSize(1600, 1000), QSize(1601, 999)}) {
    QImage image = Picture(size.width(), size.height());
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3779);
    AddTexts(image);
    const QByteArray ours = PngBytes(image);
    const QByteArray qts = QtPng(image);
    QImage read;
    ASSERT_TRUE(read.loadFromData(ours, "PNG")) << size.width() << "x" << size.height();
    EXPECT_EQ(read.convertToFormat(QImage::Format_RGB32), image) << size.width();
    EXPECT_EQ(read.dotsPerMeterX(), 3780);
    EXPECT_EQ(read.dotsPerMeterY(), 3779);
    for (const QString& key : image.textKeys()) {
      EXPECT_EQ(read.text(key), image.text(key)) << key.toStdString();
    }
    EXPECT_EQ(ChunkTypes(ours), ChunkTypes(qts)) << size.width();
  }
}

// Without texts only the image and its resolution, as from Qt.
TEST(PngWriter, WithoutTextsOnlyTheImage) {
  const QImage image = Picture(40, 30);
  const QByteArray ours = PngBytes(image);
  EXPECT_EQ(ChunkTypes(ours), (std::vector<std::string>{"IHDR", "pHYs", "IDAT", "IEND"}));
  EXPECT_EQ(ChunkTypes(ours), ChunkTypes(QtPng(image)));
}

// Other formats (transparency, palettes) keep what Qt's writer makes of them.
TEST(PngWriter, OtherFormatsAreQtsOwn) {
  QImage image(20, 10, QImage::Format_ARGB32);
  image.fill(QColor(10, 20, 30, 40));
  EXPECT_EQ(PngBytes(image), QtPng(image));
  EXPECT_TRUE(PngBytes(QImage()).isEmpty());
}

}  // namespace
}  // namespace tolvane
