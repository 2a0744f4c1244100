#include "pictures/png_writer.hpp"

#include <zlib.h>

#include <QBuffer>
#include <QMap>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include "common/worker_pool.hpp"

namespace tolvane {
namespace {

// Rows of at most this many bytes go to one stripe; a graph of 1600 x 1000 pixels gets 8.
constexpr std::size_t kStripeBytes = std::size_t{512} << 10;
constexpr unsigned kMostStripes = 8;
// Beyond this the picture goes through Qt's writer, which streams its rows.
constexpr std::size_t kMostRawBytes = std::size_t{1} << 30;
// IDAT chunks of at most this many bytes.
constexpr std::size_t kMostChunk = std::size_t{1} << 20;
// Qt's writer compresses the texts from this many characters on.
constexpr qsizetype kCompressedText = 40;

void AppendBig32(QByteArray& out, std::uint32_t v) {
  const char bytes[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                         static_cast<char>(v >> 8), static_cast<char>(v)};
  out.append(bytes, 4);
}

void AppendChunk(QByteArray& out, const char (&type)[5], std::string_view data) {
  AppendBig32(out, static_cast<std::uint32_t>(data.size()));
  const qsizetype at = out.size();
  out.append(type, 4);
  out.append(data.data(), static_cast<qsizetype>(data.size()));
  const auto* typed = reinterpret_cast<const Bytef*>(out.constData() + at);
  AppendBig32(out, static_cast<std::uint32_t>(crc32(0, typed, static_cast<uInt>(4 + data.size()))));
}

// A whole zlib stream of `data`, for the compressed texts.
QByteArray Zlib(const QByteArray& data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  QByteArray out(static_cast<qsizetype>(size), '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                reinterpret_cast<const Bytef*>(data.constData()), static_cast<uLong>(data.size()),
                Z_DEFAULT_COMPRESSION) != Z_OK) {
    throw std::bad_alloc();
  }
  out.resize(static_cast<qsizetype>(size));
  return out;
}

// A text chunk as Qt's writer makes it: Latin-1 text as tEXt, or zTXt from 40 characters on;
// any other text as UTF-8 in iTXt, compressed from 40 characters on.
void AppendText(QByteArray& out, const QString& key, const QString& value) {
  const bool compress = value.size() >= kCompressedText;
  const bool international = std::any_of(value.begin(), value.end(), [](QChar c) {
    const uchar cell = c.cell();
    return c.row() != 0 || (cell < 0x20 && cell != '\n') || (cell > 0x7e && cell < 0xa0);
  });
  QByteArray data = key.left(79).toLatin1();
  data.append('\0');
  if (international) {
    data.append(compress ? '\1' : '\0');
    data.append('\0');  // deflate
    data.append("UTF-8");
    data.append('\0');
    data.append(key.toUtf8());
    data.append('\0');
    data.append(compress ? Zlib(value.toUtf8()) : value.toUtf8());
    AppendChunk(out, "iTXt", std::string_view(data.constData(), data.size()));
  } else if (compress) {
    data.append('\0');  // deflate
    data.append(Zlib(value.toLatin1()));
    AppendChunk(out, "zTXt", std::string_view(data.constData(), data.size()));
  } else {
    data.append(value.toLatin1());
    AppendChunk(out, "tEXt", std::string_view(data.constData(), data.size()));
  }
}

// One stripe of rows, filtered and deflated on its own: raw deflate blocks that end on a
// byte (a sync flush), the last stripe's ending the stream, and the stripe's Adler-32 to
// combine.
struct Stripe {
  int firstRow = 0;
  int rows = 0;
  bool last = false;
  std::unique_ptr<Bytef[]> out;  // not cleared first: deflate writes what is kept
  std::size_t outSize = 0;
  std::size_t rawSize = 0;
  uLong adler = 0;
  bool done = false;
};

// Each row as the filter "up" gives it: its bytes less those of the row above, so that the
// plain white and the long level runs of a plot become zeros.
void Filter(const QImage& image, const Stripe& s, Bytef* raw) {
  const int width = image.width();
  for (int y = s.firstRow; y < s.firstRow + s.rows; ++y) {
    const auto* pixel = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    const QRgb* above = y > 0 ? reinterpret_cast<const QRgb*>(image.constScanLine(y - 1)) : nullptr;
    *raw++ = above ? 2 : 0;
    for (int x = 0; x < width; ++x, raw += 3) {
      const QRgb up = above ? above[x] : 0;
      raw[0] = static_cast<Bytef>(qRed(pixel[x]) - qRed(up));
      raw[1] = static_cast<Bytef>(qGreen(pixel[x]) - qGreen(up));
      raw[2] = static_cast<Bytef>(qBlue(pixel[x]) - qBlue(up));
    }
  }
}

void Deflate(const QImage& image, Stripe& s) {
  z_stream z{};
  if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
  try {
    s.rawSize =
        static_cast<std::size_t>(s.rows) * (1 + 3 * static_cast<std::size_t>(image.width()));
    // Every byte is written by the filter.
    const std::unique_ptr<Bytef[]> raw(new Bytef[s.rawSize]);
    Filter(image, s, raw.get());
    // The bound holds for a finished stream; a sync flush adds an empty stored block.
    const std::size_t room = deflateBound(&z, static_cast<uLong>(s.rawSize)) + 16;
    s.out.reset(new Bytef[room]);
    z.next_in = raw.get();
    z.avail_in = static_cast<uInt>(s.rawSize);
    z.next_out = s.out.get();
    z.avail_out = static_cast<uInt>(room);
    const int status = deflate(&z, s.last ? Z_FINISH : Z_SYNC_FLUSH);
    s.done = z.avail_in == 0 && z.avail_out > 0 && status == (s.last ? Z_STREAM_END : Z_OK);
    s.outSize = room - z.avail_out;
    s.adler = adler32(adler32(0, nullptr, 0), raw.get(), static_cast<uInt>(s.rawSize));
  } catch (const std::bad_alloc&) {
    s.done = false;
  }
  deflateEnd(&z);
}

QByteArray QtPng(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) return {};
  return bytes;
}

}  // namespace

QByteArray PngBytes(const QImage& image) {
  if (image.isNull() || image.format() != QImage::Format_RGB32) return QtPng(image);
  const auto width = static_cast<std::size_t>(image.width());
  const auto height = static_cast<std::size_t>(image.height());
  const std::size_t rowBytes = 1 + 3 * width;  // the filter byte, then R, G, B
  if (rowBytes * height > kMostRawBytes) return QtPng(image);

  const auto stripes = static_cast<unsigned>(
      std::clamp<std::size_t>(rowBytes * height / kStripeBytes, 1,
                              std::min<std::size_t>({kMostStripes, AvailableCores(), height})));
  const int rowsPerStripe = static_cast<int>((height + stripes - 1) / stripes);
  std::vector<Stripe> parts;
  for (int y = 0; y < image.height(); y += rowsPerStripe) {
    Stripe& s = parts.emplace_back();
    s.firstRow = y;
    s.rows = std::min(rowsPerStripe, image.height() - y);
  }
  parts.back().last = true;
  {
    WorkerPool pool(static_cast<unsigned>(parts.size()), true);
    pool.Run(static_cast<unsigned>(parts.size()),
             [&parts, &image](unsigned k) { Deflate(image, parts[k]); });
  }
  std::size_t compressed = 0;
  uLong adler = adler32(0, nullptr, 0);
  for (const Stripe& s : parts) {
    if (!s.done) return QtPng(image);
    compressed += s.outSize;
    adler = adler32_combine(adler, s.adler, static_cast<z_off_t>(s.rawSize));
  }

  QByteArray out;
  out.reserve(static_cast<qsizetype>(compressed + 4096));
  out.append("\x89PNG\r\n\x1a\n", 8);
  QByteArray header;
  AppendBig32(header, static_cast<std::uint32_t>(width));
  AppendBig32(header, static_cast<std::uint32_t>(height));
  header.append("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter, no interlace
  AppendChunk(out, "IHDR", std::string_view(header.constData(), header.size()));
  if (image.dotsPerMeterX() > 0 || image.dotsPerMeterY() > 0) {
    QByteArray physical;
    AppendBig32(physical, static_cast<std::uint32_t>(image.dotsPerMeterX()));
    AppendBig32(physical, static_cast<std::uint32_t>(image.dotsPerMeterY()));
    physical.append('\1');  // per metre
    AppendChunk(out, "pHYs", std::string_view(physical.constData(), physical.size()));
  }
  QMap<QString, QString> texts;  // in the order of their keys, as Qt writes them
  for (const QString& key : image.textKeys()) {
    if (!key.isEmpty()) texts.insert(key, image.text(key));
  }
  for (auto it = texts.cbegin(); it != texts.cend(); ++it) AppendText(out, it.key(), it.value());

  // The zlib stream: its header (deflate, 32 KiB window, fastest), the stripes, the check sum.
  std::vector<Bytef> stream{0x78, 0x01};
  stream.reserve(compressed + 6);
  for (const Stripe& s : parts) stream.insert(stream.end(), s.out.get(), s.out.get() + s.outSize);
  for (int shift = 24; shift >= 0; shift -= 8) stream.push_back(static_cast<Bytef>(adler >> shift));
  for (std::size_t at = 0; at < stream.size(); at += kMostChunk) {
    const std::size_t n = std::min(kMostChunk, stream.size() - at);
    AppendChunk(out, "IDAT",
                std::string_view(reinterpret_cast<const char*>(stream.data() + at), n));
  }
  AppendChunk(out, "IEND", {});
  return out;
}

}  // namespace tolvane
