/*
 * Turns the text of a TOML site file into a SiteDescription, or stops at the first fault with a
 * SiteFileError. ReadSiteFile loads the bytes and hands them to ParseSiteText, which has toml++
 * parse them and then lets Reader walk the tree: Site takes the top-level keys and calls Antenna
 * for each antenna table, both fetching values through small helpers that check type and range.
 * Missing keys are reported only after a table has been walked, so the order of keys does not
 * matter. Unknown keys are refused, so a misspelt one cannot pass unnoticed.
 */
#include "files/site_file.hpp"

#include <toml++/toml.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "calc/exposure_limits.hpp"

namespace tolvane {
namespace {

std::string Where(const std::string& source, std::size_t line) {
  return line ? source + ":" + std::to_string(line) : source;
}

std::size_t LineOf(const toml::node& node) { return node.source().begin.line; }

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
                         "type, elements, spacing)");
        }
        // toml++ keeps a table sorted by key, so this is the first inline key by name, not by
        // place in the file: elements comes before height.
        if (!firstInline) firstInline = &node;
      }
    }
    if (!haveName) Fail(t, which + " has no name");
    if (!haveFrequency) Fail(t, which + " has no frequency");
    if (e.modelPath && firstInline) {
      Fail(*firstInline, which + " names a model file and gives values too: give one or the other");
    }
    if (!e.modelPath) {
      // Same order as the haveInline flags, so that the message names the right key. elements and
      // spacing may be left out and then keep their default of 1.
      static constexpr const char* kNeeded[] = {"horizontal_erp", "vertical_erp", "height", "type"};
      for (int i = 0; i < 4; ++i) {
        if (!haveInline[i]) {
          Fail(t, which + " has neither a model file nor " + kNeeded[i]);
        }
      }
      // Done after the loop, when elements is final: a spacing of 0.5 with no elements key ends as
      // 1.
      if (e.elements == 1) e.spacing = 1;  // the single-element rule of the window
    }
    return e;
  }

  SiteDescription Site(const toml::table& root) const {
    SiteDescription site;
    bool haveDistance = false;
    const toml::array* antennas = nullptr;
    for (const auto& [key, node] : root) {
      const std::string_view k = key.str();
      if (k == "distance") {
        site.distance = Positive(node, k);
        haveDistance = true;
      } else if (k == "points") {
        site.points = static_cast<std::int16_t>(Whole(node, k, 1, 32767));
      } else if (k == "antenna") {
        // as_array gives null for a value that is no array. The check for tables is also what lets
        // the loop below dereference as_table.
        antennas = node.as_array();
        if (!antennas || !antennas->is_array_of_tables()) {
          Fail(node, "antennas are tables of their own: [[antenna]]");
        }
      } else {
        Fail(node, "unknown key \"" + std::string(k) + "\" (distance, points, [[antenna]])");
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
  toml::table root;
  try {
    root = toml::parse(text, source);
  } catch (const toml::parse_error& e) {
    // The description holds the reason alone; the line goes beside it and Where puts it in front.
    throw SiteFileError(source, e.source().begin.line, std::string(e.description()));
  }
  return Reader(source).Site(root);
}

SiteDescription ReadSiteFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw SiteFileError(path, 0, std::string("cannot be read: ") + std::strerror(errno));
  std::string text;
  char buf[65536];
  // The last read usually comes up short and fails, yet gcount still tells how many bytes it got,
  // so the loop ends only when a read gives none. Checking the size after each piece stops a huge
  // file at most one buffer past the limit.
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    text.append(buf, static_cast<std::size_t>(in.gcount()));
    if (text.size() > kLargestSiteFile) {
      throw SiteFileError(path, 0, "is larger than a site file can be (1 MiB)");
    }
  }
  // Reaching the end sets only the eof and fail bits; bad means the reading itself broke off.
  if (in.bad()) throw SiteFileError(path, 0, "cannot be read");
  return ParseSiteText(text, path);
}

}  // namespace tolvane
