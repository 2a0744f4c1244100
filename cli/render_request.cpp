/*
 * Turns a picture request into bytes and back, and picks a picture format from a file name. The
 * bytes are 8-byte numbers and length-prefixed texts and arrays with no tags, so only the order of
 * calls gives them a meaning: EncodeRenderRequest and DecodeRenderRequest, like WriteModel and
 * ReadModel, must go through the same fields in the same order. Reader's ok flag stays false after
 * the first failure, so the decoder can read on and test it near the end, before it checks that
 * the array lengths agree.
 */
#include "cli/render_request.hpp"

#include <algorithm>
#include <cstring>
#include <span>

namespace tolvane {
namespace {

constexpr std::string_view kMagic = "tolvane-render request 1\n";

// Numbers in the machine's own byte order: the helper is built with the tool.
class Writer {
 public:
  void Raw(const void* p, std::size_t n) { out_.append(static_cast<const char*>(p), n); }
  void U64(std::uint64_t v) { Raw(&v, sizeof v); }
  void I64(std::int64_t v) { Raw(&v, sizeof v); }
  void F64(double v) { Raw(&v, sizeof v); }
  void Bool(bool v) { U64(v ? 1 : 0); }
  // The length goes first, so the text may hold any byte, a null included: "ab" takes 8 + 2 = 10
  // bytes.
  void Text(std::string_view s) {
    U64(s.size());
    Raw(s.data(), s.size());
  }
  // Writes a 0 when there is no value, so that an optional takes 16 bytes either way and the
  // reader needs no branch.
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

// Reads from a view, so the bytes must outlive it.
class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}
  bool ok() const { return ok_; }
  bool AtEnd() const { return in_.empty(); }

  bool Raw(void* p, std::size_t n) {
    // A failed read consumes nothing and leaves the target alone, which is why the number readers
    // below start from 0.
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
    // Dividing avoids the overflow that n * size could have: with 24 bytes left and a size of 8, a
    // count of 3 passes and 4 fails. The limit also stops a false count from causing a huge
    // allocation.
    if (!ok_ || n > in_.size() / size) {
      ok_ = false;
      return 0;
    }
    return static_cast<std::size_t>(n);
  }
  std::string Text() {
    // The count is at most what is left, and 0 after a failure, so remove_prefix stays within the
    // input.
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
  // A number out of range is replaced and does not fail the request: 3000000000 becomes -1 here,
  // and 40000 sample points become 0 below.
  m.antennaType = type >= -1 && type <= INT32_MAX ? static_cast<int>(type) : -1;
  m.yAxisLinear = r.Bool();
  m.onePerMeter = r.Bool();
  const std::int64_t n = r.I64();
  m.numberOfSamplePoints = static_cast<std::int16_t>(n >= INT16_MIN && n <= INT16_MAX ? n : 0);
}

}  // namespace

std::optional<RenderFormat> RenderFormatFor(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.rfind('/');
  // A dot before the last slash belongs to a folder: out.d/map gives nothing, out.d/map.PNG gives
  // Png.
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
  w.Doubles(q.map.x);
  w.Doubles(q.map.heights);
  w.Doubles(q.map.density);
  return std::move(w.out());
}

std::optional<RenderRequest> DecodeRenderRequest(std::string_view bytes, std::string& error) {
  if (!bytes.starts_with(kMagic)) {
    error = "the request does not start as a picture request does";
    return std::nullopt;
  }
  Reader r(bytes.substr(kMagic.size()));
  RenderRequest q;
  // Enum's argument has to be the highest enumerator: one added after Map would be refused until
  // this names it.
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
    // The table has a fixed size, so the count is checked before the copy. Testing ok() first
    // leaves a cut request to the message further down.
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
  q.map.x = r.Doubles();
  q.map.heights = r.Doubles();
  q.map.density = r.Doubles();
  // Comes before the length checks, as failed reads leave empty arrays that could seem to agree.
  if (!r.ok() || !r.AtEnd()) {
    error = "the request is cut short or has bytes past its end";
    return std::nullopt;
  }
  // Every curve and part has a value for each point, and the map one for each cell.
  bool fits = q.positions.size() == q.x.size() && q.density.size() == q.x.size();
  for (const RenderPart& p : q.parts) fits = fits && p.density.size() == q.x.size();
  fits = fits &&
         q.map.density.size() / std::max<std::size_t>(q.map.x.size(), 1) == q.map.heights.size() &&
         q.map.density.size() == q.map.x.size() * q.map.heights.size();
  // The map needs both tests above. The division rounds down, so 7 values for 3 distances and 2
  // heights pass it (7 / 3 = 2) and only the product, 6, refuses them; the division in turn
  // refuses sizes whose product wraps around. Without a map, 0 / 1 equals 0 heights.
  if (!fits) {
    error = "the request's curves or map do not have a value for every point";
    return std::nullopt;
  }
  return q;
}

}  // namespace tolvane
