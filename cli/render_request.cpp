#include "cli/render_request.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <span>

namespace tolvane {
namespace {

constexpr std::string_view kMagic = "tolvane-render request 1\n";
constexpr std::string_view kReplyMagic = "tolvane-render picture ";
constexpr std::string_view kReplyVersion = "1 ";
// Twenty digits hold any 64-bit length.
constexpr std::size_t kMostReplyDigits = 20;

// Numbers in the machine's own byte order: the helper is built with the tool.
class Writer {
 public:
  void Raw(const void* p, std::size_t n) { out_.append(static_cast<const char*>(p), n); }
  void U64(std::uint64_t v) { Raw(&v, sizeof v); }
  void I64(std::int64_t v) { Raw(&v, sizeof v); }
  void F64(double v) { Raw(&v, sizeof v); }
  void Bool(bool v) { U64(v ? 1 : 0); }
  void Text(std::string_view s) {
    U64(s.size());
    Raw(s.data(), s.size());
  }
  void Optional(const std::optional<double>& v) {
    Bool(v.has_value());
    F64(v.value_or(0));
  }
  void Doubles(std::span<const double> v) {
    U64(v.size());
    Raw(v.data(), v.size() * sizeof(double));
  }
  std::string& out() { return out_; }

 private:
  std::string out_;
};

class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}
  bool ok() const { return ok_; }
  bool AtEnd() const { return in_.empty(); }
  void Fail() { ok_ = false; }

  bool Raw(void* p, std::size_t n) {
    if (!ok_ || in_.size() < n) return ok_ = false;
    std::memcpy(p, in_.data(), n);
    in_.remove_prefix(n);
    return true;
  }
  std::uint64_t U64() {
    std::uint64_t v = 0;
    Raw(&v, sizeof v);
    return v;
  }
  std::int64_t I64() {
    std::int64_t v = 0;
    Raw(&v, sizeof v);
    return v;
  }
  double F64() {
    double v = 0;
    Raw(&v, sizeof v);
    return v;
  }
  bool Bool() { return U64() != 0; }
  // A count of items of `size` bytes that the rest of the input can hold.
  std::size_t Count(std::size_t size) {
    const std::uint64_t n = U64();
    if (!ok_ || n > in_.size() / size) {
      ok_ = false;
      return 0;
    }
    return static_cast<std::size_t>(n);
  }
  std::string Text() {
    const std::size_t n = Count(1);
    std::string s(in_.substr(0, n));
    in_.remove_prefix(n);
    return s;
  }
  std::optional<double> Optional() {
    const bool there = Bool();
    const double v = F64();
    return there ? std::optional<double>(v) : std::nullopt;
  }
  std::vector<double> Doubles() {
    std::vector<double> v(Count(sizeof(double)));
    if (!v.empty()) Raw(v.data(), v.size() * sizeof(double));
    return v;
  }
  // An enumeration's value, refused past its last.
  template <typename E>
  E Enum(E last) {
    const std::uint64_t v = U64();
    if (v > static_cast<std::uint64_t>(last)) ok_ = false;
    return ok_ ? static_cast<E>(v) : E{};
  }

 private:
  std::string_view in_;
  bool ok_ = true;
};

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
  if (!site) return;
  w.F64(site->distance);
  w.I64(site->intervals);
  w.U64(site->antennas.size());
  for (const RenderSiteAntenna& a : site->antennas) {
    w.Text(a.name);
    w.Text(a.typeName);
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
  m.antennaType = type >= -1 && type <= INT32_MAX ? static_cast<int>(type) : -1;
  m.yAxisLinear = r.Bool();
  m.onePerMeter = r.Bool();
  const std::int64_t n = r.I64();
  m.numberOfSamplePoints = static_cast<std::int16_t>(n >= INT16_MIN && n <= INT16_MAX ? n : 0);
}

// Any more heights than a range may hold are not the tool's.
constexpr std::size_t kMostPlanHeights = 10000;

void WritePlan(Writer& w, const std::optional<RenderPlan>& plan) {
  w.Bool(plan.has_value());
  if (!plan) return;
  w.U64(plan->antennas.size());
  for (const SiteAntenna& a : plan->antennas) {
    w.Text(a.name);
    const SweepInputs& in = a.inputs;
    for (double v : {a.frequencyMHz, in.H, in.Eh, in.Ev, in.D, in.S, in.M, in.evaluationHeight}) {
      w.F64(v);
    }
    w.I64(in.N);
    w.Doubles(a.pattern.Horizontal);
    w.Doubles(a.pattern.Vertical);
  }
  w.U64(plan->placements.size());
  for (const AntennaPlacement& p : plan->placements) {
    w.F64(p.x);
    w.F64(p.y);
    w.F64(p.orientation);
    const std::size_t points = p.pattern ? p.pattern->points().size() : 0;
    w.U64(points);
    for (std::size_t i = 0; i < points; ++i) {
      w.F64(p.pattern->points()[i].bearing);
      w.F64(p.pattern->points()[i].field);
    }
  }
  w.U64(plan->receptors.size());
  for (const SiteReceptor& r : plan->receptors) {
    w.Text(r.name);
    w.F64(r.x);
    w.F64(r.y);
    w.Optional(r.height);
  }
  w.F64(plan->distance);
  w.Doubles(plan->heights);
  w.U64(static_cast<std::uint64_t>(plan->limits.standard));
  w.Optional(plan->limits.custom.generalPublic);
  w.Optional(plan->limits.custom.occupational);
  w.Bool(plan->extent.has_value());
  for (double v : plan->extent.value_or(std::array<double, 5>{})) w.F64(v);
  w.U64(plan->zones.size());
  const auto ring = [&w](const PlanRing& r) {
    w.U64(r.size());
    for (const PlanPoint& p : r) {
      w.F64(p.x);
      w.F64(p.y);
    }
  };
  for (const TierZone& z : plan->zones) {
    w.U64(static_cast<std::uint64_t>(z.tier));
    w.U64(z.polygons.size());
    for (const ZonePolygon& polygon : z.polygons) {
      ring(polygon.outer);
      w.U64(polygon.holes.size());
      for (const PlanRing& hole : polygon.holes) ring(hole);
    }
  }
}

// An azimuth pattern as the site file's reader leaves it: at least two points, by bearing from
// 0 to 360 without one twice, each field from 0 to 1.
bool ReadAzimuthPattern(Reader& r, AntennaPlacement& p) {
  std::vector<AzimuthPoint> points(r.Count(2 * sizeof(double)));
  if (points.empty()) return r.ok();
  double last = -1;
  for (AzimuthPoint& point : points) {
    point.bearing = r.F64();
    point.field = r.F64();
    if (!(point.bearing > last && point.bearing >= 0 && point.bearing <= 360 && point.field >= 0 &&
          point.field <= 1)) {
      return false;
    }
    last = point.bearing;
  }
  if (points.size() < 2) return false;
  p.pattern = std::make_shared<const AzimuthPattern>(std::move(points));
  return r.ok();
}

bool Finite(std::initializer_list<double> values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// False, for the reason in `error`, when the plan is not one the tool could have sent.
bool ReadPlan(Reader& r, std::optional<RenderPlan>& plan, std::string& error) {
  if (!r.Bool()) return true;
  RenderPlan& p = plan.emplace();
  const auto bad = [&error](const char* what) {
    error = std::string("the request's plan ") + what;
    return false;
  };
  // Each antenna takes at least its name's length, nine numbers and its patterns' counts.
  p.antennas.resize(r.Count(12 * sizeof(double)));
  for (SiteAntenna& a : p.antennas) {
    a.name = r.Text();
    SweepInputs& in = a.inputs;
    for (double* v :
         {&a.frequencyMHz, &in.H, &in.Eh, &in.Ev, &in.D, &in.S, &in.M, &in.evaluationHeight}) {
      *v = r.F64();
    }
    const std::int64_t n = r.I64();
    if (!r.ok()) return true;
    if (n < 1 || n > INT16_MAX) return bad("has an antenna without its sample points");
    in.N = static_cast<std::int16_t>(n);
    for (PatternValues* table : {&a.pattern.Horizontal, &a.pattern.Vertical}) {
      const std::vector<double> v = r.Doubles();
      if (!r.ok()) return true;
      if (v.size() != table->size()) return bad("has a pattern table of another size");
      std::copy(v.begin(), v.end(), table->begin());
    }
  }
  // Each placement takes at least three numbers and its pattern's count.
  p.placements.resize(r.Count(4 * sizeof(double)));
  for (AntennaPlacement& placement : p.placements) {
    placement.x = r.F64();
    placement.y = r.F64();
    placement.orientation = r.F64();
    if (!ReadAzimuthPattern(r, placement)) {
      return r.ok() ? bad("has an azimuth pattern out of order") : true;
    }
    if (!Finite({placement.x, placement.y, placement.orientation})) {
      return bad("has a mast at no place");
    }
  }
  // Each receptor takes at least its name's length and four numbers.
  p.receptors.resize(r.Count(5 * sizeof(double)));
  for (SiteReceptor& receptor : p.receptors) {
    receptor.name = r.Text();
    receptor.x = r.F64();
    receptor.y = r.F64();
    receptor.height = r.Optional();
  }
  p.distance = r.F64();
  p.heights = r.Doubles();
  p.limits.standard = r.Enum(LimitStandard::Custom);
  p.limits.custom.generalPublic = r.Optional();
  p.limits.custom.occupational = r.Optional();
  if (r.Bool()) {
    std::array<double, 5>& e = p.extent.emplace();
    for (double& v : e) v = r.F64();
  } else {
    for (int i = 0; i < 5; ++i) r.F64();
  }
  // Each zone takes at least its tier and its count; each ring its count.
  p.zones.resize(r.Count(2 * sizeof(std::uint64_t)));
  const auto ring = [&r](PlanRing& ring) {
    ring.resize(r.Count(2 * sizeof(double)));
    for (PlanPoint& point : ring) {
      point.x = r.F64();
      point.y = r.F64();
    }
  };
  for (TierZone& z : p.zones) {
    z.tier = r.Enum(LimitTier::Occupational);
    z.polygons.resize(r.Count(2 * sizeof(std::uint64_t)));
    for (ZonePolygon& polygon : z.polygons) {
      ring(polygon.outer);
      polygon.holes.resize(r.Count(sizeof(std::uint64_t)));
      for (PlanRing& hole : polygon.holes) ring(hole);
    }
  }
  if (!r.ok()) return true;
  if (p.antennas.empty() || p.placements.size() != p.antennas.size()) {
    return bad("does not place every antenna");
  }
  if (p.heights.empty() || p.heights.size() > kMostPlanHeights ||
      !std::all_of(p.heights.begin(), p.heights.end(), [](double h) { return std::isfinite(h); })) {
    return bad("has no heights the tool takes");
  }
  return true;
}

std::uint32_t BigEndian32(std::string_view bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

// The CRC-32 of PNG chunks (and of zlib), reflected polynomial 0xEDB88320.
std::uint32_t Crc32(std::string_view bytes) {
  static const auto kTable = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[n] = c;
    }
    return table;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  for (const char b : bytes) c = kTable[(c ^ static_cast<unsigned char>(b)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

bool Refuse(std::string& error, std::string why) {
  error = std::move(why);
  return false;
}

bool CheckPng(std::string_view png, std::string& error) {
  constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
  if (!png.starts_with(kSignature))
    return Refuse(error, "it does not begin with the PNG signature");
  bool imageData = false;
  for (std::size_t at = kSignature.size(); at < png.size();) {
    if (png.size() - at < 12) return Refuse(error, "its last chunk is cut short");
    const std::uint32_t length = BigEndian32(png, at);
    const std::string_view type = png.substr(at + 4, 4);
    const std::string name = "chunk \"" + std::string(type) + "\"";
    if (length > 0x7FFFFFFFu || length > png.size() - at - 12) {
      return Refuse(error, name + " runs past the end");
    }
    if (Crc32(png.substr(at + 4, 4 + length)) != BigEndian32(png, at + 8 + length)) {
      return Refuse(error, name + " fails its check sum");
    }
    const bool first = at == kSignature.size();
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
  return Refuse(error, "it is cut short before its end (IEND)");
}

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
    const std::size_t end = rest.find(close, 2);
    if (end == std::string_view::npos) return Refuse(error, "its XML prolog is not closed");
    rest = TrimXmlSpace(rest.substr(end + close.size()));
  }
  if (!rest.starts_with("<svg") || rest.size() < 5 ||
      (!XmlSpace(rest[4]) && rest[4] != '>' && rest[4] != '/')) {
    return Refuse(error, "its root element is not <svg>");
  }
  if (!rest.ends_with("</svg>")) return Refuse(error, "it does not end with </svg>");
  return true;
}

bool CheckPdf(std::string_view pdf, std::string& error) {
  if (!pdf.starts_with("%PDF-") || pdf.size() < 6 || pdf[5] < '0' || pdf[5] > '9') {
    return Refuse(error, "it does not begin with the PDF signature %PDF-");
  }
  std::string_view end = pdf.substr(5);
  while (!end.empty() && XmlSpace(end.back())) end.remove_suffix(1);
  if (!end.ends_with("%%EOF")) return Refuse(error, "it does not end with %%EOF");
  return true;
}

}  // namespace

RenderPlan PlanRequest(const LoadedSite& site, std::vector<double> heights,
                       const SiteLimits& limits, const std::optional<std::array<double, 4>>& extent,
                       const std::optional<double>& step, const std::vector<TierZone>* zones) {
  RenderPlan plan;
  plan.antennas = site.antennas;
  plan.placements = site.placements;
  plan.receptors = site.description.receptors;
  plan.distance = site.description.distance;
  plan.heights = std::move(heights);
  plan.limits = limits;
  if (extent && step) plan.extent = {(*extent)[0], (*extent)[1], (*extent)[2], (*extent)[3], *step};
  for (const TierZone& z : zones ? *zones : std::vector<TierZone>{}) {
    TierZone& outline = plan.zones.emplace_back();
    outline.tier = z.tier;
    outline.polygons = z.polygons;
  }
  return plan;
}

std::size_t PlanCells(const RenderRequest& q) {
  if (!q.plan) return 0;
  // Without an extent, the frame round the masts: at most this many a side.
  if (!q.plan->extent) return (kPlanViewCells + 1) * (kPlanViewCells + 1);
  const std::array<double, 5>& e = *q.plan->extent;
  const double cells = ((e[1] - e[0]) / e[4] + 2) * ((e[3] - e[2]) / e[4] + 2);
  return cells >= 0 && cells < static_cast<double>(kMostPlanCells) ? static_cast<std::size_t>(cells)
                                                                   : kMostPlanCells;
}

std::optional<RenderFormat> RenderFormatFor(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.rfind('/');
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
  for (const RenderPart& p : q.parts) w.Doubles(p.percent);
  w.Doubles(q.map.x);
  w.Doubles(q.map.heights);
  w.Doubles(q.map.density);
  for (const std::vector<double>& percent : q.map.percent) w.Doubles(percent);
  WritePlan(w, q.plan);
  return std::move(w.out());
}

std::optional<RenderRequest> DecodeRenderRequest(std::string_view bytes, std::string& error) {
  if (!bytes.starts_with(kMagic)) {
    error = "the request does not start as a picture request does";
    return std::nullopt;
  }
  Reader r(bytes.substr(kMagic.size()));
  RenderRequest q;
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

RenderReplyStart ReadRenderReplyStart(std::string_view start, std::string& error) {
  RenderReplyStart r;
  const auto bad = [&](std::string why) {
    error = std::move(why);
    r.state = RenderReplyStart::State::Bad;
    return r;
  };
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
    if (digits == kMostReplyDigits || length > (UINT64_MAX - digit) / 10) {
      return bad("tolvane-render's answer names a length past any picture's");
    }
    length = length * 10 + digit;
  }
  if (digits == rest.size()) return r;
  if (digits == 0 || rest[digits] != '\n')
    return bad("tolvane-render's answer does not name its length");
  r.state = RenderReplyStart::State::Good;
  r.headerSize = kReplyMagic.size() + kReplyVersion.size() + digits + 1;
  r.pictureLength = length;
  return r;
}

std::optional<std::string_view> RenderReplyPicture(std::string_view reply, std::string& error) {
  const RenderReplyStart start = ReadRenderReplyStart(reply, error);
  if (start.state == RenderReplyStart::State::Bad) return std::nullopt;
  if (start.state == RenderReplyStart::State::Incomplete) {
    error = reply.empty() ? "tolvane-render gave no picture"
                          : "tolvane-render's answer is cut short in its header";
    return std::nullopt;
  }
  const std::string_view picture = reply.substr(start.headerSize);
  if (picture.size() != start.pictureLength) {
    error = "tolvane-render's answer has " + std::to_string(picture.size()) +
            " bytes of a picture of " + std::to_string(start.pictureLength);
    return std::nullopt;
  }
  return picture;
}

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
