#pragma once
// The numbers and texts of tolvane-render's request, written and read back with every count
// checked against what is left; and the request's plan, whose part of it lives beside.

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/render_request.hpp"

namespace tolvane::render_codec {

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

void WritePlan(Writer& w, const std::optional<RenderPlan>& plan);
// False, for the reason in `error`, when the plan is not one the tool could have sent; a plan
// cut short leaves the reader failed and is refused by the caller.
bool ReadPlan(Reader& r, std::optional<RenderPlan>& plan, std::string& error);

}  // namespace tolvane::render_codec
