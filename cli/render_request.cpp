/*
 * Turns a picture request into one run of bytes and back, and judges the picture that comes as the
 * answer. The bytes do not name their fields, so each writing function has a reading twin that
 * takes the same fields in the same order, and the two have to change together. Decoding reads the
 * whole request first and compares the sizes of its curves and map last. An answer is judged in
 * steps: its header line gives the length, the length picks out the picture, and a check for the
 * picture's format looks at its structure without drawing or decoding it.
 */
#include "cli/render_request.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <span>

#include "cli/render/request_codec.hpp"

namespace tolvane {
namespace {

using render_codec::Reader;
using render_codec::Writer;

constexpr std::string_view kMagic = "tolvane-render request 1\n";
// The magic and the version are kept apart so that an answer of another version gets a message of
// its own, not the one for something that is no picture at all.
constexpr std::string_view kReplyMagic = "tolvane-render picture ";
constexpr std::string_view kReplyVersion = "1 ";
// Twenty digits hold any 64-bit length.
constexpr std::size_t kMostReplyDigits = 20;

// The count goes first, so that ReadRanges can size its vector before it reads the pairs.
void WriteRanges(Writer& w, const std::vector<ExceedanceRange>& ranges) {
  w.U64(ranges.size());
  for (const ExceedanceRange& r : ranges) {
    w.F64(r.from);
    w.Optional(r.to);
  }
}

std::vector<ExceedanceRange> ReadRanges(Reader& r) {
  // Each range takes at least its start and the flag of its end.
  std::vector<ExceedanceRange> ranges(r.Count(2 * sizeof(double)));
  for (ExceedanceRange& range : ranges) {
    range.from = r.F64();
    range.to = r.Optional();
  }
  return ranges;
}

// ReadTier takes these seven fields in the same order; swapping two optionals here alone would
// still decode, with the values in the wrong fields.
void WriteTier(Writer& w, const TierVerdict& v) {
  w.Optional(v.limit);
  w.Optional(v.percent);
  w.Bool(v.exceeded);
  WriteRanges(w, v.ranges);
  w.Optional(v.worstPercent);
  w.Optional(v.worstAt);
  w.Optional(v.clearBeyond);
}

void ReadTier(Reader& r, TierVerdict& v) {
  v.limit = r.Optional();
  v.percent = r.Optional();
  v.exceeded = r.Bool();
  v.ranges = ReadRanges(r);
  v.worstPercent = r.Optional();
  v.worstAt = r.Optional();
  v.clearBeyond = r.Optional();
}

void WriteSite(Writer& w, const std::optional<RenderSite>& site) {
  w.Bool(site.has_value());
  // A missing site is the flag alone, and ReadSite then leaves its optional as it was, which is
  // empty in a fresh request.
  if (!site) return;
  w.F64(site->distance);
  w.I64(site->intervals);
  w.U64(site->antennas.size());
  for (const RenderSiteAntenna& a : site->antennas) {
    w.Text(a.name);
    w.Text(a.typeName);
    // This list and the one of optionals below it are repeated in ReadSite; a value added to one
    // has to be added at the same place in the other.
    for (double v : {a.frequencyMHz, a.horizontalErp, a.verticalErp, a.height, a.elements,
                     a.spacing, a.density}) {
      w.F64(v);
    }
    for (const std::optional<double>* v :
         {&a.sharePercent, &a.limits.generalPublic, &a.limits.occupational,
          &a.percentOfGeneralPublic, &a.percentOfOccupational}) {
      w.Optional(*v);
    }
  }
  const ComplianceSummary& s = site->summary;
  w.F64(s.maxPowerDensity);
  w.Optional(s.maxDistance);
  w.U64(s.points);
  w.F64(s.lastDistance);
  w.F64(s.firstDistance);
  WriteTier(w, s.generalPublic);
  WriteTier(w, s.occupational);
  w.F64(s.sampleSpacing);
  w.F64(s.trustedSpacing);
  w.Bool(s.tooCoarse);
  w.Bool(site->defined[0]);
  w.Bool(site->defined[1]);
}

void ReadSite(Reader& r, std::optional<RenderSite>& site) {
  if (!r.Bool()) return;
  site.emplace();
  site->distance = r.F64();
  const std::int64_t intervals = r.I64();
  // The range is checked on the 64-bit value, before the cast to int could change it. Leaving
  // early here is enough, as DecodeRenderRequest looks at the reader's state once everything is
  // read.
  if (intervals < 0 || intervals > 32767) return r.Fail();
  site->intervals = static_cast<int>(intervals);
  // Each antenna takes at least its two texts' lengths and seven numbers.
  site->antennas.resize(r.Count(9 * sizeof(double)));
  for (RenderSiteAntenna& a : site->antennas) {
    a.name = r.Text();
    a.typeName = r.Text();
    for (double* v : {&a.frequencyMHz, &a.horizontalErp, &a.verticalErp, &a.height, &a.elements,
                      &a.spacing, &a.density}) {
      *v = r.F64();
    }
    for (std::optional<double>* v :
         {&a.sharePercent, &a.limits.generalPublic, &a.limits.occupational,
          &a.percentOfGeneralPublic, &a.percentOfOccupational}) {
      *v = r.Optional();
    }
  }
  ComplianceSummary& s = site->summary;
  s.maxPowerDensity = r.F64();
  s.maxDistance = r.Optional();
  s.points = static_cast<std::size_t>(r.U64());
  s.lastDistance = r.F64();
  s.firstDistance = r.F64();
  ReadTier(r, s.generalPublic);
  ReadTier(r, s.occupational);
  s.sampleSpacing = r.F64();
  s.trustedSpacing = r.F64();
  s.tooCoarse = r.Bool();
  site->defined[0] = r.Bool();
  site->defined[1] = r.Bool();
}

// The distance, the powers and the other inputs are strings in the model and go over as their
// text, so nothing is lost by parsing and printing them again.
void WriteModel(Writer& w, const ModelValues& m) {
  for (const std::string* s : {&m.distance, &m.horizontalErp, &m.verticalErp, &m.antennaHeight,
                               &m.numberOfElements, &m.elementSpacing, &m.antennaName}) {
    w.Text(*s);
  }
  w.I64(m.antennaType);
  w.Bool(m.yAxisLinear);
  w.Bool(m.onePerMeter);
  w.I64(m.numberOfSamplePoints);
}

void ReadModel(Reader& r, ModelValues& m) {
  for (std::string* s : {&m.distance, &m.horizontalErp, &m.verticalErp, &m.antennaHeight,
                         &m.numberOfElements, &m.elementSpacing, &m.antennaName}) {
    *s = r.Text();
  }
  const std::int64_t type = r.I64();
  // A type outside -1 to INT32_MAX becomes -1 and does not fail the request, unlike a bad interval
  // count in ReadSite.
  m.antennaType = type >= -1 && type <= INT32_MAX ? static_cast<int>(type) : -1;
  m.yAxisLinear = r.Bool();
  m.onePerMeter = r.Bool();
  const std::int64_t n = r.I64();
  // A count that does not fit 16 bits becomes 0 instead of being cut to its low bits: 65537 would
  // otherwise arrive as 1.
  m.numberOfSamplePoints = static_cast<std::int16_t>(n >= INT16_MIN && n <= INT16_MAX ? n : 0);
}

// The caller makes sure that four bytes are there from `at` on, as the view's index is not
// checked. The bytes 00 00 00 0D give 13.
std::uint32_t BigEndian32(std::string_view bytes, std::size_t at) {
  std::uint32_t v = 0;
  // Without the cast, a byte from 0x80 up would be negative where char is signed, and its sign
  // bits would overwrite the bytes already gathered.
  for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

// The CRC-32 of PNG chunks (and of zlib), reflected polynomial 0xEDB88320.
std::uint32_t Crc32(std::string_view bytes) {
  // Built on the first call and kept: entry n is the remainder of the single byte n after eight
  // shifts, so that the loop below takes a byte at a time instead of a bit.
  static const auto kTable = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[n] = c;
    }
    return table;
  }();
  // The register starts with all bits set and is inverted at the end, as PNG asks; no bytes at all
  // therefore give 0.
  std::uint32_t c = 0xFFFFFFFFu;
  for (const char b : bytes) c = kTable[(c ^ static_cast<unsigned char>(b)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Returns false in each case, so that a check can give its reason and fail in one statement.
bool Refuse(std::string& error, std::string why) {
  error = std::move(why);
  return false;
}

// Walks the chunks from the signature on. A chunk is a length (4 bytes), a type (4), its data and
// a check sum (4), so 12 bytes and its data: the header chunk with 13 bytes of data takes 25, and
// the second chunk starts at 8 + 25 = 33.
bool CheckPng(std::string_view png, std::string& error) {
  constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
  if (!png.starts_with(kSignature))
    return Refuse(error, "it does not begin with the PNG signature");
  bool imageData = false;
  for (std::size_t at = kSignature.size(); at < png.size();) {
    // Has to come before the length is read and before the 12 is subtracted below, which would
    // wrap round for a shorter rest.
    if (png.size() - at < 12) return Refuse(error, "its last chunk is cut short");
    const std::uint32_t length = BigEndian32(png, at);
    const std::string_view type = png.substr(at + 4, 4);
    const std::string name = "chunk \"" + std::string(type) + "\"";
    // PNG allows lengths up to 2^31 - 1. The cap also keeps the 32-bit sums 4 + length and 12 +
    // length below from wrapping.
    if (length > 0x7FFFFFFFu || length > png.size() - at - 12) {
      return Refuse(error, name + " runs past the end");
    }
    // The check sum covers the type and the data but not the length, hence the start at + 4 and
    // the 4 + length bytes.
    if (Crc32(png.substr(at + 4, 4 + length)) != BigEndian32(png, at + 8 + length)) {
      return Refuse(error, name + " fails its check sum");
    }
    const bool first = at == kSignature.size();
    // Comparing the two truths refuses both a first chunk that is not IHDR and a second IHDR
    // further on.
    if (first != (type == "IHDR") || (first && length != 13)) {
      return Refuse(error, "its first chunk is not its header (IHDR)");
    }
    imageData = imageData || type == "IDAT";
    at += 12 + length;
    if (type == "IEND") {
      if (at != png.size()) return Refuse(error, "bytes follow its end (IEND)");
      if (!imageData) return Refuse(error, "it has no image data (IDAT)");
      return true;
    }
  }
  // Reached when the chunks end exactly at the end of the bytes without an IEND, and for a
  // signature with nothing after it.
  return Refuse(error, "it is cut short before its end (IEND)");
}

// The four characters that XML counts as white space. isspace would take more, such as the form
// feed, and depends on the locale.
bool XmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view TrimXmlSpace(std::string_view s) {
  while (!s.empty() && XmlSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && XmlSpace(s.back())) s.remove_suffix(1);
  return s;
}

// The prolog (declaration, comments, a document type) before the root element is skipped.
bool CheckSvg(std::string_view svg, std::string& error) {
  if (svg.find('\0') != std::string_view::npos) return Refuse(error, "it holds a NUL byte");
  std::string_view rest = svg;
  if (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);
  rest = TrimXmlSpace(rest);
  // Each turn drops one piece of the prolog and the space after it. The comment has to be tried
  // before the plain "<!", which it also begins with, or a ">" inside it would be taken for its
  // end.
  for (;;) {
    std::string_view close;
    if (rest.starts_with("<?")) {
      close = "?>";
    } else if (rest.starts_with("<!--")) {
      close = "-->";
    } else if (rest.starts_with("<!")) {
      close = ">";
    } else {
      break;
    }
    // The search starts after the opening two characters, so that the question mark of "<?>" does
    // not serve as both the opening and the close.
    const std::size_t end = rest.find(close, 2);
    if (end == std::string_view::npos) return Refuse(error, "its XML prolog is not closed");
    rest = TrimXmlSpace(rest.substr(end + close.size()));
  }
  // The character after the name has to end it, so that "<svgx>" is refused; the size is tested
  // first because rest[4] needs five characters.
  if (!rest.starts_with("<svg") || rest.size() < 5 ||
      (!XmlSpace(rest[4]) && rest[4] != '>' && rest[4] != '/')) {
    return Refuse(error, "its root element is not <svg>");
  }
  // An empty root "<svg/>" passes the test above but is refused here. White space after the
  // closing tag was trimmed already.
  if (!rest.ends_with("</svg>")) return Refuse(error, "it does not end with </svg>");
  return true;
}

bool CheckPdf(std::string_view pdf, std::string& error) {
  if (!pdf.starts_with("%PDF-") || pdf.size() < 6 || pdf[5] < '0' || pdf[5] > '9') {
    return Refuse(error, "it does not begin with the PDF signature %PDF-");
  }
  // White space after the marker is let pass, as a PDF commonly ends with a line end after %%EOF.
  std::string_view end = pdf.substr(5);
  while (!end.empty() && XmlSpace(end.back())) end.remove_suffix(1);
  if (!end.ends_with("%%EOF")) return Refuse(error, "it does not end with %%EOF");
  return true;
}

}  // namespace

std::optional<RenderFormat> RenderFormatFor(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.rfind('/');
  // A dot before the last slash belongs to a folder: "out.d/plot" has no suffix, while
  // "out.d/plot.PNG" is a PNG.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
    return std::nullopt;
  }
  std::string suffix(path.substr(dot + 1));
  for (char& c : suffix) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (suffix == "png") return RenderFormat::Png;
  if (suffix == "svg") return RenderFormat::Svg;
  if (suffix == "pdf") return RenderFormat::Pdf;
  return std::nullopt;
}

// The order of the calls is the format, and DecodeRenderRequest repeats it line by line. A field
// added here needs its read at the same place there, or everything after it is read from the wrong
// bytes.
std::string EncodeRenderRequest(const RenderRequest& q) {
  Writer w;
  w.Raw(kMagic.data(), kMagic.size());
  w.U64(static_cast<std::uint64_t>(q.kind));
  w.U64(static_cast<std::uint64_t>(q.format));
  w.Doubles(q.x);
  w.Doubles(q.positions);
  w.Doubles(q.density);
  w.U64(q.parts.size());
  for (const RenderPart& p : q.parts) {
    w.Text(p.name);
    w.Doubles(p.density);
  }
  w.Bool(q.yAxisLinear);
  w.F64(q.antennaHeight);
  w.U64(static_cast<std::uint64_t>(q.standard));
  w.Optional(q.limits.generalPublic);
  w.Optional(q.limits.occupational);
  w.F64(q.frequencyMHz);
  w.U64(static_cast<std::uint64_t>(q.unit));
  w.Text(q.modelName);
  WriteModel(w, q.model);
  w.Doubles(q.pattern.Horizontal);
  w.Doubles(q.pattern.Vertical);
  w.F64(q.maximum.maxPowerDensity);
  w.Optional(q.maximum.maxDistance);
  w.Doubles(q.evaluationHeights);
  WriteSite(w, q.site);
  w.Optional(q.nearFieldReach);
  for (const std::vector<double>& level : q.limitLevels) w.Doubles(level);
  w.Doubles(q.percent);
  // No count goes ahead of these: the decoder has the parts from their names and densities above
  // and reads one list for each.
  for (const RenderPart& p : q.parts) w.Doubles(p.percent);
  w.Doubles(q.map.x);
  w.Doubles(q.map.heights);
  w.Doubles(q.map.density);
  for (const std::vector<double>& percent : q.map.percent) w.Doubles(percent);
  WritePlan(w, q.plan);
  return std::move(w.out());
}

// Reads on without looking at the reader after each field; apart from the pattern tables and the
// plan, a failed read is reported once, after the last field. Only then are the sizes compared, so
// a request that is returned has curves and a map that can be indexed by point and cell.
std::optional<RenderRequest> DecodeRenderRequest(std::string_view bytes, std::string& error) {
  if (!bytes.starts_with(kMagic)) {
    error = "the request does not start as a picture request does";
    return std::nullopt;
  }
  Reader r(bytes.substr(kMagic.size()));
  RenderRequest q;
  // Map and Pdf are the last values of their enums; one added after either has to take its place
  // here.
  q.kind = r.Enum(RenderKind::Map);
  q.format = r.Enum(RenderFormat::Pdf);
  q.x = r.Doubles();
  q.positions = r.Doubles();
  q.density = r.Doubles();
  // Each part takes at least its two counts.
  q.parts.resize(r.Count(2 * sizeof(std::uint64_t)));
  for (RenderPart& p : q.parts) {
    p.name = r.Text();
    p.density = r.Doubles();
  }
  q.yAxisLinear = r.Bool();
  q.antennaHeight = r.F64();
  q.standard = r.Enum(LimitStandard::Custom);
  q.limits.generalPublic = r.Optional();
  q.limits.occupational = r.Optional();
  q.frequencyMHz = r.F64();
  q.unit = r.Enum(DensityUnit::PercentOfGeneralPublic);
  q.modelName = r.Text();
  ReadModel(r, q.model);
  for (PatternValues* table : {&q.pattern.Horizontal, &q.pattern.Vertical}) {
    const std::vector<double> v = r.Doubles();
    // The table has a fixed size, so a longer list would be copied past its end. A reader that has
    // failed already is left to the general message below.
    if (r.ok() && v.size() != table->size()) {
      error =
          "the request's pattern table does not have " + std::to_string(kPatternPoints) + " values";
      return std::nullopt;
    }
    if (r.ok()) std::copy(v.begin(), v.end(), table->begin());
  }
  q.maximum.maxPowerDensity = r.F64();
  q.maximum.maxDistance = r.Optional();
  q.evaluationHeights = r.Doubles();
  ReadSite(r, q.site);
  q.nearFieldReach = r.Optional();
  for (std::vector<double>& level : q.limitLevels) level = r.Doubles();
  q.percent = r.Doubles();
  for (RenderPart& p : q.parts) p.percent = r.Doubles();
  q.map.x = r.Doubles();
  q.map.heights = r.Doubles();
  q.map.density = r.Doubles();
  for (std::vector<double>& percent : q.map.percent) percent = r.Doubles();
  if (!ReadPlan(r, q.plan, error)) return std::nullopt;
  if (!r.ok() || !r.AtEnd()) {
    error = "the request is cut short or has bytes past its end";
    return std::nullopt;
  }
  // Every curve and part has a value for each point, and the map one for each cell.
  bool fits = q.positions.size() == q.x.size() && q.density.size() == q.x.size();
  for (const RenderPart& p : q.parts) fits = fits && p.density.size() == q.x.size();
  // A site's levels and percents are there for every point or not at all.
  const auto whole = [&](const std::vector<double>& v) {
    return v.empty() || v.size() == q.x.size();
  };
  fits = fits && whole(q.limitLevels[0]) && whole(q.limitLevels[1]) && whole(q.percent);
  for (const RenderPart& p : q.parts) fits = fits && whole(p.percent);
  // The division comes first so that a product that wraps round cannot pass, and the product then
  // catches a remainder. For 3 positions and 2 heights, 6 cells pass both; 7 cells give 7 / 3 = 2
  // and pass the division, but 3 * 2 is not 7. The max keeps an empty map from dividing by zero.
  fits = fits &&
         q.map.density.size() / std::max<std::size_t>(q.map.x.size(), 1) == q.map.heights.size() &&
         q.map.density.size() == q.map.x.size() * q.map.heights.size();
  for (const std::vector<double>& percent : q.map.percent) {
    fits = fits && (percent.empty() || percent.size() == q.map.density.size());
  }
  if (!fits) {
    error = "the request's curves or map do not have a value for every point";
    return std::nullopt;
  }
  return q;
}

std::string RenderReplyHeader(std::size_t pictureLength) {
  return std::string(kReplyMagic) + std::string(kReplyVersion) + std::to_string(pictureLength) +
         '\n';
}

// Can be called again with a longer start as bytes arrive: Incomplete means that what is there
// fits so far, Bad that no further byte can mend it.
RenderReplyStart ReadRenderReplyStart(std::string_view start, std::string& error) {
  RenderReplyStart r;
  const auto bad = [&](std::string why) {
    error = std::move(why);
    r.state = RenderReplyStart::State::Bad;
    return r;
  };
  // Compares only as many bytes as have come: "tolv" is still Incomplete, while "Error" is Bad at
  // its first letter.
  const std::size_t magic = std::min(start.size(), kReplyMagic.size());
  if (start.substr(0, magic) != kReplyMagic.substr(0, magic)) {
    return bad("tolvane-render's answer is not a picture");
  }
  if (start.size() <= kReplyMagic.size()) return r;
  std::string_view rest = start.substr(kReplyMagic.size());
  const std::size_t version = std::min(rest.size(), kReplyVersion.size());
  if (rest.substr(0, version) != kReplyVersion.substr(0, version)) {
    return bad("tolvane-render's answer is of another version than this tool's");
  }
  if (rest.size() <= kReplyVersion.size()) return r;
  rest.remove_prefix(kReplyVersion.size());
  std::uint64_t length = 0;
  std::size_t digits = 0;
  for (; digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9'; ++digits) {
    const auto digit = static_cast<std::uint64_t>(rest[digits] - '0');
    // Tests before multiplying, as the product itself could wrap. After 1844674407370955161 a
    // digit 5 still fits, giving UINT64_MAX, and a 6 is refused. The limit on digits stops a run
    // of leading zeros, which would never grow the length and would stay Incomplete for ever.
    if (digits == kMostReplyDigits || length > (UINT64_MAX - digit) / 10) {
      return bad("tolvane-render's answer names a length past any picture's");
    }
    length = length * 10 + digit;
  }
  // Digits up to the end of what has come may go on: "12" can still become "120", so the length
  // counts only once its line end is there.
  if (digits == rest.size()) return r;
  if (digits == 0 || rest[digits] != '\n')
    return bad("tolvane-render's answer does not name its length");
  r.state = RenderReplyStart::State::Good;
  // For a length of 2048 this is 23 + 2 + 4 + 1 = 30 bytes.
  r.headerSize = kReplyMagic.size() + kReplyVersion.size() + digits + 1;
  r.pictureLength = length;
  return r;
}

// The result is a view into `reply`, so the reply's bytes have to outlive it.
std::optional<std::string_view> RenderReplyPicture(std::string_view reply, std::string& error) {
  const RenderReplyStart start = ReadRenderReplyStart(reply, error);
  if (start.state == RenderReplyStart::State::Bad) return std::nullopt;
  if (start.state == RenderReplyStart::State::Incomplete) {
    error = reply.empty() ? "tolvane-render gave no picture"
                          : "tolvane-render's answer is cut short in its header";
    return std::nullopt;
  }
  const std::string_view picture = reply.substr(start.headerSize);
  // Too many bytes are refused as well as too few, so anything the helper prints after its picture
  // spoils the answer.
  if (picture.size() != start.pictureLength) {
    error = "tolvane-render's answer has " + std::to_string(picture.size()) +
            " bytes of a picture of " + std::to_string(start.pictureLength);
    return std::nullopt;
  }
  return picture;
}

// `error` is written only when the check fails; the format's own reason is gathered in `why` and
// put after the common beginning.
bool CheckRenderedPicture(RenderFormat format, std::string_view bytes, std::string& error) {
  const char* const name = format == RenderFormat::Png   ? "PNG"
                           : format == RenderFormat::Svg ? "SVG"
                                                         : "PDF";
  std::string why;
  const bool good = format == RenderFormat::Png   ? CheckPng(bytes, why)
                    : format == RenderFormat::Svg ? CheckSvg(bytes, why)
                                                  : CheckPdf(bytes, why);
  if (!good)
    error = std::string("tolvane-render's answer is not a whole ") + name + " picture: " + why;
  return good;
}

}  // namespace tolvane
