#include "files/site_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <toml++/toml.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "calc/exposure_limits.hpp"
#include "calc/heights.hpp"
#include "common/failure.hpp"
#include "common/text_lines.hpp"
#include "common/unique_fd.hpp"

namespace tolvane {
namespace {

std::string Where(const std::string& source, std::size_t line) {
  return line ? source + ":" + std::to_string(line) : source;
}

std::size_t LineOf(const toml::node& node) { return node.source().begin.line; }

// The deepest nesting of keys, tables and arrays taken. A site needs three levels; the TOML
// library recurses once per level, and a few hundred thousand of them overflow the stack.
constexpr int kDeepestNesting = 64;

std::string CodePoint(std::uint32_t cp) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
  return buf;
}

// Refuses a NUL byte and whatever is not UTF-8 (overlong forms, surrogates, values past
// U+10FFFF and cut sequences included), naming the line.
void CheckUtf8(std::string_view text, const std::string& source) {
  std::size_t line = 1;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n') ++line;
    if (c == 0) throw SiteFileError(source, line, "a NUL byte: a site file is text");
    std::uint32_t cp = 0;
    const std::size_t length = Utf8SequenceLength(text, i, cp);
    if (length == 0) {
      char byte[8];
      std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned>(c));
      throw SiteFileError(source, line, std::string("the text is not UTF-8 (byte ") + byte + ")");
    }
    i += length;
  }
}

// Follows the TOML document's structure far enough to refuse, with its line, what the TOML
// library does not survive, before it parses: nesting deeper than kDeepestNesting, characters
// beyond ASCII where the library tests them as blanks (which goes wrong for some, U+FE7F among
// them), and the few faults on which it asserts. Strings and comments are passed over, so that
// brackets, dots and quotes inside them count for nothing. On a valid document the scan sees
// what the library sees; past the first fault the library stops, so what the scan makes of the
// rest does not matter.
class StructureScan {
 public:
  StructureScan(std::string_view text, const std::string& source) : text_(text), source_(source) {}

  void Run() {
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") i_ = 3;  // a byte order mark
    while (i_ < text_.size()) {
      const char c = text_[i_];
      if (c == '\n') {
        ++line_;
        ++i_;
        if (open_.empty()) StartKey(true);
        headerDone_ = false;
        continue;
      }
      if (c == ' ' || c == '\t' || c == '\r') {
        ++i_;
        continue;
      }
      if (c == '#') {
        while (i_ < text_.size() && text_[i_] != '\n') ++i_;
        continue;
      }
      const bool atLineStart = lineStart_;
      lineStart_ = false;
      if (std::exchange(arrayValueDue_, false) && c == '}') {
        // The library asserts that no closing character stands where it parses a value.
        throw SiteFileError(source_, line_, "'}' where the array needs a value or ']'");
      }
      if (c == '"' || c == '\'') {
        SkipString();
        continue;
      }
      RefuseBeyondAscii();
      ++i_;
      if (headerDone_) {
        continue;  // the library names what follows a header on its line
      } else if (key_) {
        KeyCharacter(c, atLineStart);
      } else {
        ValueCharacter(c);
      }
    }
  }

 private:
  struct Open {
    char close;  // ']' for an array, '}' for an inline table
    int depth;
  };

  void StartKey(bool lineStart) {
    key_ = true;
    keyParts_ = 1;
    lineStart_ = lineStart;
  }

  // The depth of the table a key is in: the last [table] header's, or the inline table's.
  int KeyBase() const { return open_.empty() ? tableDepth_ : open_.back().depth; }

  void Check(int depth) const {
    if (depth > kDeepestNesting) {
      throw SiteFileError(source_, line_,
                          "keys, tables and arrays nest deeper than " +
                              std::to_string(kDeepestNesting) + " levels");
    }
  }

  void RefuseBeyondAscii() const {
    if (i_ < text_.size() && static_cast<unsigned char>(text_[i_]) >= 0x80) {
      throw SiteFileError(source_, line_,
                          "the character " + CodePoint(DecodeAt(i_)) +
                              " outside quotes: only a text in quotes or a comment may hold it");
    }
  }

  std::uint32_t DecodeAt(std::size_t i) const {
    // The text is valid UTF-8 by now.
    const auto c = static_cast<unsigned char>(text_[i]);
    const std::size_t extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
    std::uint32_t cp = c & (0x3F >> extra);
    for (std::size_t k = 1; k <= extra && i + k < text_.size(); ++k) {
      cp = (cp << 6) | (static_cast<unsigned char>(text_[i + k]) & 0x3F);
    }
    return cp;
  }

  void KeyCharacter(char c, bool atLineStart) {
    if (c == '[' && atLineStart && open_.empty()) {
      Header();
    } else if (c == '.') {
      Check(KeyBase() + ++keyParts_);
    } else if (c == '=') {
      key_ = false;
      valueDepth_ = KeyBase() + keyParts_;
    } else if (c == '}') {
      Close('}');  // an empty inline table
    }
  }

  void ValueCharacter(char c) {
    if (c == '[' || c == '{') {
      Check(valueDepth_);
      open_.push_back({c == '[' ? ']' : '}', valueDepth_});
      if (c == '{') {
        StartKey(false);
      } else {
        valueDepth_ = open_.back().depth + 1;
        arrayValueDue_ = true;
      }
    } else if (c == ']' || c == '}') {
      Close(c);
    } else if (c == ',') {
      if (open_.empty()) return;
      if (open_.back().close == '}') {
        StartKey(false);
      } else {
        valueDepth_ = open_.back().depth + 1;
        arrayValueDue_ = true;
      }
    } else {
      BareValue();
    }
  }

  // A value not in quotes, brackets or braces. The library reads it up to a blank, a comma, a
  // closing bracket or a comment, guesses its type from what it read and then trusts the
  // guess, asserting on what does not fit (a date with a control character where its time
  // should begin, for one). So such a value must be a number, true or false, as TOML writes
  // them; a site holds no dates.
  void BareValue() {
    const std::size_t start = i_ - 1;
    while (i_ < text_.size() && !EndsValue(text_[i_])) {
      RefuseBeyondAscii();
      ++i_;
    }
    const std::string_view v = text_.substr(start, i_ - start);
    if (IsNumberOrBoolean(v)) return;
    const bool printable = v.size() <= 40 && std::all_of(v.begin(), v.end(), [](char ch) {
                             return ch > ' ' && ch < 0x7F;
                           });
    throw SiteFileError(source_, line_,
                        (printable ? std::string(v) : std::string("the value")) +
                            " is not a number, true, false or a text in quotes");
  }

  static bool EndsValue(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '#' || c == ',' || c == ']' ||
           c == '}';
  }

  // Digits of the base, an underscore only between two of them, from pos on.
  static bool Digits(std::string_view v, std::size_t& pos, int base) {
    const auto digit = [base](char c) {
      if (base == 16) return std::isxdigit(static_cast<unsigned char>(c)) != 0;
      return c >= '0' && c < static_cast<char>('0' + base);
    };
    if (pos >= v.size() || !digit(v[pos])) return false;
    ++pos;
    while (pos < v.size()) {
      if (digit(v[pos])) {
        ++pos;
      } else if (v[pos] == '_' && pos + 1 < v.size() && digit(v[pos + 1])) {
        pos += 2;
      } else {
        break;
      }
    }
    return true;
  }

  // TOML's integers (decimal, 0x, 0o, 0b), floats (inf and nan too) and booleans.
  static bool IsNumberOrBoolean(std::string_view v) {
    if (v == "true" || v == "false") return true;
    const bool sign = !v.empty() && (v[0] == '+' || v[0] == '-');
    const std::string_view n = v.substr(sign ? 1 : 0);
    if (n == "inf" || n == "nan") return true;
    std::size_t pos = 0;
    if (!sign && n.size() > 2 && n[0] == '0' && (n[1] == 'x' || n[1] == 'o' || n[1] == 'b')) {
      pos = 2;
      return Digits(n, pos, n[1] == 'x' ? 16 : n[1] == 'o' ? 8 : 2) && pos == n.size();
    }
    if (!n.empty() && n[0] == '0') {
      pos = 1;  // a leading zero stands alone
    } else if (!Digits(n, pos, 10)) {
      return false;
    }
    if (pos < n.size() && n[pos] == '.' && !Digits(n, ++pos, 10)) return false;
    if (pos < n.size() && (n[pos] == 'e' || n[pos] == 'E')) {
      ++pos;
      if (pos < n.size() && (n[pos] == '+' || n[pos] == '-')) ++pos;
      if (!Digits(n, pos, 10)) return false;
    }
    return pos == n.size();
  }

  void Close(char c) {
    if (!open_.empty() && open_.back().close == c) open_.pop_back();
    key_ = false;  // the value has ended: a comma, a closing bracket or the line's end follows
    if (!open_.empty() && open_.back().close == ']') valueDepth_ = open_.back().depth + 1;
  }

  static bool StartsKey(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '"' || c == '\'';
  }

  // [a.b.c] or [[a.b.c]]: the depth from the root, since a header starts there.
  void Header() {
    const bool arrayOfTables = i_ < text_.size() && text_[i_] == '[';
    if (arrayOfTables) ++i_;
    // The library takes what follows the brackets and blanks for a key's first character,
    // and asserts so.
    std::size_t k = i_;
    while (k < text_.size() && (text_[k] == ' ' || text_[k] == '\t')) ++k;
    if (k < text_.size() && !StartsKey(text_[k]) && text_[k] != ']' &&
        !(text_[k] == '[' && !arrayOfTables && k > i_)) {
      throw SiteFileError(source_, line_, "a table header must begin with a name: [name]");
    }
    int parts = 1;
    while (i_ < text_.size() && text_[i_] != '\n') {
      const char c = text_[i_];
      if (c == '"' || c == '\'') {
        SkipString();
        continue;
      }
      RefuseBeyondAscii();
      ++i_;
      if (c == '.') {
        Check(++parts + (arrayOfTables ? 1 : 0));
      } else if (c == ']') {
        if (arrayOfTables && i_ < text_.size() && text_[i_] == ']') ++i_;
        break;
      }
    }
    tableDepth_ = parts + (arrayOfTables ? 1 : 0);
    Check(tableDepth_);
    headerDone_ = true;
  }

  // From the opening quote to past the closing one, or to the line's end for a string left
  // open there (which the library refuses).
  void SkipString() {
    const char q = text_[i_];
    if (text_.substr(i_, 3) == std::string(3, q)) {
      i_ += 3;
      while (i_ < text_.size()) {
        const char c = text_[i_];
        if (c == q) {
          // One or two quotes are text; three end the string, with up to two more before them.
          std::size_t run = 0;
          while (i_ < text_.size() && text_[i_] == q) ++run, ++i_;
          if (run >= 3) return;
        } else if (c == '\\' && q == '"') {
          MultiLineEscape();
        } else {
          if (c == '\n') ++line_;
          ++i_;
        }
      }
      return;
    }
    ++i_;
    while (i_ < text_.size() && text_[i_] != '\n') {
      const char c = text_[i_++];
      if (c == q) return;
      if (c == '\\' && q == '"' && i_ < text_.size() && text_[i_] != '\n') ++i_;
    }
  }

  // At a backslash in a multi-line basic string. The library tests the character after it,
  // and for a line-ending backslash every blank and line end after it and the first other
  // character, as blanks; past ASCII that test goes wrong.
  void MultiLineEscape() {
    ++i_;
    if (i_ >= text_.size()) return;
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    const bool lineEnding = blank(text_[i_]);
    while (lineEnding && i_ < text_.size() && blank(text_[i_])) {
      if (text_[i_] == '\n') ++line_;
      ++i_;
    }
    if (i_ < text_.size() && static_cast<unsigned char>(text_[i_]) >= 0x80) {
      throw SiteFileError(source_, line_,
                          "the character " + CodePoint(DecodeAt(i_)) +
                              " after a backslash: only an ASCII character may stand there");
    }
    if (!lineEnding) ++i_;  // the escaped character, a quote perhaps
  }

  std::string_view text_;
  const std::string& source_;
  std::size_t i_ = 0;
  std::size_t line_ = 1;
  bool key_ = true;
  bool lineStart_ = true;
  bool arrayValueDue_ = false;  // after an array's '[' or a comma in it
  bool headerDone_ = false;     // after a table header, on its line
  int keyParts_ = 1;
  int tableDepth_ = 0;
  int valueDepth_ = 0;
  std::vector<Open> open_;
};

class Reader {
 public:
  explicit Reader(const std::string& source) : source_(source) {}

  [[noreturn]] void Fail(const toml::node& at, const std::string& reason) const {
    throw SiteFileError(source_, LineOf(at), reason);
  }

  double Number(const toml::node& node, std::string_view key) const {
    if (!node.is_number()) Fail(node, std::string(key) + " must be a number");
    const double v = *node.value<double>();
    // TOML can write inf and nan as numbers, so the type check above is not enough.
    if (!std::isfinite(v)) Fail(node, std::string(key) + " must be a finite number");
    return v;
  }

  double Positive(const toml::node& node, std::string_view key) const {
    const double v = Number(node, key);
    if (!(v > 0)) Fail(node, std::string(key) + " must be above 0");
    return v;
  }

  // A float is refused even when its value is whole: 3 passes, 3.0 does not. Both bounds are
  // allowed, and callers rely on them when they narrow the result, as with 32767 for int16_t.
  std::int64_t Whole(const toml::node& node, std::string_view key, std::int64_t lo,
                     std::int64_t hi) const {
    if (!node.is_integer()) Fail(node, std::string(key) + " must be a whole number");
    const std::int64_t v = *node.value<std::int64_t>();
    if (v < lo || v > hi) {
      Fail(node,
           std::string(key) + " must be from " + std::to_string(lo) + " to " + std::to_string(hi));
    }
    return v;
  }

  std::string Text(const toml::node& node, std::string_view key) const {
    if (!node.is_string()) Fail(node, std::string(key) + " must be a text in quotes");
    return *node.value<std::string>();
  }

  SiteEntry Antenna(const toml::table& t, std::size_t number) const {
    SiteEntry e;
    e.line = LineOf(t);
    const std::string which = "antenna " + std::to_string(number);
    bool haveName = false, haveFrequency = false;
    bool haveInline[4] = {};  // horizontal_erp, vertical_erp, height, type
    const toml::node* firstInline = nullptr;
    for (const auto& [key, node] : t) {
      const std::string_view k = key.str();
      if (k == "name") {
        e.name = Text(node, k);
        if (e.name.empty()) Fail(node, "the name of " + which + " is empty");
        haveName = true;
      } else if (k == "frequency") {
        e.frequencyMHz = Number(node, k);
        if (!FrequencyAcceptable(e.frequencyMHz)) {
          Fail(node, "frequency is in MHz, from 0.3 to 300000");
        }
        haveFrequency = true;
      } else if (k == "model") {
        e.modelPath = Text(node, k);
        if (e.modelPath->empty()) Fail(node, "the model file of " + which + " is empty");
        e.modelLine = LineOf(node);
      } else if (k == "x") {
        e.x = Number(node, k);
      } else if (k == "y") {
        e.y = Number(node, k);
      } else if (k == "azimuth_pattern") {
        e.azimuthPattern = Text(node, k);
        if (e.azimuthPattern->empty()) Fail(node, "the azimuth pattern of " + which + " is empty");
        e.azimuthPatternLine = LineOf(node);
      } else if (k == "orientation") {
        e.orientation = Number(node, k);
      } else {
        if (k == "horizontal_erp") {
          e.horizontalErp = Number(node, k);
          haveInline[0] = true;
        } else if (k == "vertical_erp") {
          e.verticalErp = Number(node, k);
          haveInline[1] = true;
        } else if (k == "height") {
          e.antennaHeight = Number(node, k);
          haveInline[2] = true;
        } else if (k == "type") {
          e.antennaType = static_cast<int>(Whole(node, k, 1, 32767));
          haveInline[3] = true;
        } else if (k == "elements") {
          e.elements = static_cast<double>(Whole(node, k, 1, 1000));
        } else if (k == "spacing") {
          e.spacing = Positive(node, k);
        } else {
          Fail(node, "unknown key \"" + std::string(k) + "\" in " + which +
                         " (name, frequency, model, horizontal_erp, vertical_erp, height, "
                         "type, elements, spacing, x, y, azimuth_pattern, orientation)");
        }
        if (!firstInline) firstInline = &node;
      }
    }
    if (!haveName) Fail(t, which + " has no name");
    if (!haveFrequency) Fail(t, which + " has no frequency");
    if (e.modelPath && firstInline) {
      Fail(*firstInline, which + " names a model file and gives values too: give one or the other");
    }
    if (!e.modelPath) {
      static constexpr const char* kNeeded[] = {"horizontal_erp", "vertical_erp", "height", "type"};
      for (int i = 0; i < 4; ++i) {
        if (!haveInline[i]) {
          Fail(t, which + " has neither a model file nor " + kNeeded[i]);
        }
      }
      if (e.elements == 1) e.spacing = 1;  // the single-element rule of the window
    }
    return e;
  }

  SiteOrigin Origin(const toml::node& node) const {
    const toml::table* t = node.as_table();
    if (!t || t->is_inline()) Fail(node, "the origin is a table of its own: [origin]");
    SiteOrigin o;
    o.line = LineOf(*t);
    bool haveLatitude = false, haveLongitude = false;
    for (const auto& [key, value] : *t) {
      const std::string_view k = key.str();
      if (k == "latitude") {
        o.latitude = Number(value, k);
        if (!(std::fabs(o.latitude) <= 90)) {
          Fail(value, "latitude is in degrees north (WGS 84), from -90 to 90");
        }
        haveLatitude = true;
      } else if (k == "longitude") {
        o.longitude = Number(value, k);
        if (!(std::fabs(o.longitude) <= 180)) {
          Fail(value, "longitude is in degrees east (WGS 84), from -180 to 180");
        }
        haveLongitude = true;
      } else {
        Fail(value, "unknown key \"" + std::string(k) + "\" in [origin] (latitude, longitude)");
      }
    }
    if (!haveLatitude) Fail(*t, "[origin] has no latitude");
    if (!haveLongitude) Fail(*t, "[origin] has no longitude");
    return o;
  }

  SiteReceptor Receptor(const toml::table& t, std::size_t number) const {
    SiteReceptor r;
    r.line = LineOf(t);
    const std::string which = "receptor " + std::to_string(number);
    bool haveName = false, haveX = false, haveY = false;
    for (const auto& [key, node] : t) {
      const std::string_view k = key.str();
      if (k == "name") {
        r.name = Text(node, k);
        if (r.name.empty()) Fail(node, "the name of " + which + " is empty");
        haveName = true;
      } else if (k == "x") {
        r.x = Number(node, k);
        haveX = true;
      } else if (k == "y") {
        r.y = Number(node, k);
        haveY = true;
      } else if (k == "height") {
        r.height = Number(node, k);
        if (!EvaluationHeightAcceptable(*r.height)) {
          Fail(node, "height is in metres above ground, 0 or above");
        }
      } else {
        Fail(node, "unknown key \"" + std::string(k) + "\" in " + which + " (name, x, y, height)");
      }
    }
    if (!haveName) Fail(t, which + " has no name");
    if (!haveX) Fail(t, which + " has no x");
    if (!haveY) Fail(t, which + " has no y");
    return r;
  }

  SiteDescription Site(const toml::table& root) const {
    SiteDescription site;
    bool haveDistance = false;
    const toml::array* antennas = nullptr;
    const toml::array* receptors = nullptr;
    for (const auto& [key, node] : root) {
      const std::string_view k = key.str();
      if (k == "distance") {
        site.distance = Positive(node, k);
        haveDistance = true;
      } else if (k == "points") {
        site.points = static_cast<std::int16_t>(Whole(node, k, 1, 32767));
      } else if (k == "antenna") {
        antennas = node.as_array();
        if (!antennas || !antennas->is_array_of_tables()) {
          Fail(node, "antennas are tables of their own: [[antenna]]");
        }
      } else if (k == "receptor") {
        receptors = node.as_array();
        if (!receptors || !receptors->is_array_of_tables()) {
          Fail(node, "receptors are tables of their own: [[receptor]]");
        }
      } else if (k == "origin") {
        site.origin = Origin(node);
      } else if (k == "background") {
        site.background = Text(node, k);
        if (site.background->empty()) Fail(node, "the background picture is empty");
        site.backgroundLine = LineOf(node);
      } else {
        Fail(node, "unknown key \"" + std::string(k) +
                       "\" (distance, points, background, [[antenna]], [origin], [[receptor]])");
      }
    }
    if (!haveDistance) throw SiteFileError(source_, 0, "the site has no distance");
    if (!antennas || antennas->empty()) {
      throw SiteFileError(source_, 0, "the site has no [[antenna]]");
    }
    std::size_t number = 0;
    for (const toml::node& node : *antennas) {
      site.antennas.push_back(Antenna(*node.as_table(), ++number));
    }
    if (receptors) {
      number = 0;
      for (const toml::node& node : *receptors) {
        site.receptors.push_back(Receptor(*node.as_table(), ++number));
      }
    }
    return site;
  }

 private:
  // Held by reference, so the string must outlive the Reader.
  const std::string& source_;
};

}  // namespace

SiteFileError::SiteFileError(const std::string& source, std::size_t line, const std::string& reason)
    : std::runtime_error(Where(source, line) + ": " + reason), line_(line) {}

SiteDescription ParseSiteText(std::string_view text, const std::string& source) {
  CheckUtf8(text, source);
  StructureScan(text, source).Run();
  toml::table root;
  try {
    root = toml::parse(text, source);
  } catch (const toml::parse_error& e) {
    throw SiteFileError(source, e.source().begin.line, std::string(e.description()));
  }
  return Reader(source).Site(root);
}

SiteDescription ReadSiteFile(const std::string& path) {
  // Opened without waiting and checked to be a regular file, as the other readers do: a named
  // pipe or a device in its place gives a message instead of a program that hangs.
  const UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!file.valid()) {
    throw SiteFileError(path, 0, std::string("cannot be read: ") + std::strerror(errno));
  }
  struct stat st {};
  if (::fstat(file.get(), &st) != 0) {
    throw SiteFileError(path, 0, std::string("cannot be read: ") + std::strerror(errno));
  }
  if (!S_ISREG(st.st_mode)) {
    throw SiteFileError(path, 0,
                        std::string("cannot be read: ") +
                            FailureDescription(FailureKind::BadFileName) + " (not a regular file)");
  }
  std::string text;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(file.get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw SiteFileError(path, 0, std::string("cannot be read: ") + std::strerror(errno));
    }
    if (n == 0) break;
    text.append(buf, static_cast<std::size_t>(n));
    if (text.size() > kLargestSiteFile) {
      throw SiteFileError(path, 0, "is larger than a site file can be (1 MiB)");
    }
  }
  return ParseSiteText(text, path);
}

}  // namespace tolvane
