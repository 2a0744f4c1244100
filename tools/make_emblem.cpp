// Writes the credits panel's emblem: a lattice antenna tower radiating arcs inside a ring,
// as a 303 x 296 uncompressed 4-bit bitmap with the standard 16-colour palette, drawn in
// black, light grey and white only.
//
// Usage: make_emblem OUTPUT.bmp

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 303;
constexpr int kHeight = 296;
constexpr std::uint8_t kBlack = 0;
constexpr std::uint8_t kGrey = 7;
constexpr std::uint8_t kWhite = 15;

// The standard 16-colour palette (index 7 light grey, 8 dark grey), as red, green, blue.
constexpr std::uint8_t kPalette[16][3] = {
    {0x00, 0x00, 0x00}, {0x80, 0x00, 0x00}, {0x00, 0x80, 0x00}, {0x80, 0x80, 0x00},
    {0x00, 0x00, 0x80}, {0x80, 0x00, 0x80}, {0x00, 0x80, 0x80}, {0xC0, 0xC0, 0xC0},
    {0x80, 0x80, 0x80}, {0xFF, 0x00, 0x00}, {0x00, 0xFF, 0x00}, {0xFF, 0xFF, 0x00},
    {0x00, 0x00, 0xFF}, {0xFF, 0x00, 0xFF}, {0x00, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF}};

struct Canvas {
  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(kWidth * kHeight, kGrey);

  void Set(int x, int y, std::uint8_t colour) {
    if (x >= 0 && x < kWidth && y >= 0 && y < kHeight) pixels[y * kWidth + x] = colour;
  }

  template <typename Inside>
  void Fill(std::uint8_t colour, Inside inside) {
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        if (inside(x + 0.5, y + 0.5)) Set(x, y, colour);
      }
    }
  }
};

constexpr double kCx = 151.5;
constexpr double kCy = 148.0;

double Distance(double x, double y, double cx, double cy) { return std::hypot(x - cx, y - cy); }

// Distance from (x, y) to the segment a-b.
double SegmentDistance(double x, double y, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  double t = ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy);
  t = std::fmax(0.0, std::fmin(1.0, t));
  return std::hypot(x - (ax + t * dx), y - (ay + t * dy));
}

void Line(Canvas& c, double ax, double ay, double bx, double by, double width,
          std::uint8_t colour) {
  c.Fill(colour,
         [=](double x, double y) { return SegmentDistance(x, y, ax, ay, bx, by) <= width / 2; });
}

Canvas Draw() {
  Canvas c;
  const double inner = 124;
  // Ring: black rim, grey band, white field.
  c.Fill(kBlack, [](double x, double y) { return Distance(x, y, kCx, kCy) <= 142; });
  c.Fill(kGrey, [](double x, double y) { return Distance(x, y, kCx, kCy) <= 135; });
  c.Fill(kBlack, [](double x, double y) { return Distance(x, y, kCx, kCy) <= 128; });
  c.Fill(kWhite, [=](double x, double y) { return Distance(x, y, kCx, kCy) <= inner; });

  // Waves from the antenna on top of the mast, to both sides.
  const double ax = kCx, ay = 70;
  for (double radius : {34.0, 56.0, 78.0, 100.0}) {
    c.Fill(kBlack, [=](double x, double y) {
      const double d = Distance(x, y, ax, ay);
      const double angle = std::atan2(std::fabs(y - ay), std::fabs(x - ax));
      return std::fabs(d - radius) <= 2.5 && angle <= 0.6 && Distance(x, y, kCx, kCy) <= inner - 6;
    });
  }

  // The lattice tower: two legs, cross bracing between the levels, the mast and its tip.
  const double baseY = 236, topY = 104, baseHalf = 44, topHalf = 7;
  auto halfWidth = [=](double y) {
    return topHalf + (baseHalf - topHalf) * (y - topY) / (baseY - topY);
  };
  Line(c, kCx - baseHalf, baseY, kCx - topHalf, topY, 5, kBlack);
  Line(c, kCx + baseHalf, baseY, kCx + topHalf, topY, 5, kBlack);
  const double levels[] = {104, 124, 148, 176, 206, 236};
  for (int i = 0; i + 1 < 6; ++i) {
    const double y0 = levels[i], y1 = levels[i + 1];
    Line(c, kCx - halfWidth(y0), y0, kCx + halfWidth(y0), y0, 3, kBlack);
    Line(c, kCx - halfWidth(y0), y0, kCx + halfWidth(y1), y1, 2.5, kBlack);
    Line(c, kCx + halfWidth(y0), y0, kCx - halfWidth(y1), y1, 2.5, kBlack);
  }
  Line(c, kCx, topY, kCx, ay, 4, kBlack);
  c.Fill(kBlack, [=](double x, double y) { return Distance(x, y, ax, ay) <= 7; });
  c.Fill(kWhite, [=](double x, double y) { return Distance(x, y, ax, ay) <= 3; });

  // Ground: a black bar with grey soil below, clipped to the field.
  c.Fill(kBlack, [=](double x, double y) {
    return y >= baseY - 1 && y <= baseY + 4 && Distance(x, y, kCx, kCy) <= inner;
  });
  c.Fill(kGrey,
         [=](double x, double y) { return y > baseY + 4 && Distance(x, y, kCx, kCy) <= inner; });
  return c;
}

void PutLe(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string Bitmap(const Canvas& c) {
  const int stride = ((kWidth * 4 + 31) / 32) * 4;  // 152: rows padded to 32 bits
  const std::uint32_t offset = 14 + 40 + 16 * 4;
  const std::uint32_t imageSize = static_cast<std::uint32_t>(stride) * kHeight;
  std::string out;
  out += "BM";
  PutLe(out, offset + imageSize, 4);
  PutLe(out, 0, 4);
  PutLe(out, offset, 4);
  PutLe(out, 40, 4);  // BITMAPINFOHEADER
  PutLe(out, kWidth, 4);
  PutLe(out, kHeight, 4);  // positive: bottom-up rows
  PutLe(out, 1, 2);
  PutLe(out, 4, 2);
  PutLe(out, 0, 4);  // BI_RGB, uncompressed
  PutLe(out, imageSize, 4);
  PutLe(out, 3780, 4);  // 96 dpi in pixels per metre
  PutLe(out, 3780, 4);
  PutLe(out, 16, 4);
  PutLe(out, 0, 4);
  for (const auto& rgb : kPalette) {
    out += static_cast<char>(rgb[2]);
    out += static_cast<char>(rgb[1]);
    out += static_cast<char>(rgb[0]);
    out += '\0';
  }
  for (int y = kHeight - 1; y >= 0; --y) {
    std::string row(stride, '\0');
    for (int x = 0; x < kWidth; ++x) {
      const std::uint8_t index = c.pixels[y * kWidth + x];
      row[x / 2] = static_cast<char>(static_cast<std::uint8_t>(row[x / 2]) |
                                     (x % 2 == 0 ? index << 4 : index));
    }
    out += row;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_emblem OUTPUT.bmp\n");
    return 2;
  }
  const std::string bytes = Bitmap(Draw());
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "make_emblem: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
