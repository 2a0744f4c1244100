#include "files/pattern_file.hpp"

#include "common/failure.hpp"
#include "common/lenient_number.hpp"
#include "common/text_lines.hpp"

namespace tolvane {
namespace {

// ASCII-only case folding is enough: the key words are ASCII.
bool ContainsNoCase(std::string_view line, std::string_view lowerWord) {
  if (lowerWord.size() > line.size()) return false;
  for (std::size_t start = 0; start + lowerWord.size() <= line.size(); ++start) {
    std::size_t k = 0;
    while (k < lowerWord.size()) {
      char c = line[start + k];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != lowerWord[k]) break;
      ++k;
    }
    if (k == lowerWord.size()) return true;
  }
  return false;
}

// The text after the first "=", or the whole line when it has none.
std::string_view ValueText(std::string_view line) {
  std::size_t eq = line.find('=');
  return Trim(eq == std::string_view::npos ? line : line.substr(eq + 1));
}

}  // namespace

std::vector<std::string> ParseAntennaTypes(std::string_view bytes) {
  std::vector<std::string> names;
  // An editor's byte order mark would hide the first header and shift every stored position.
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  LineCursor cursor(bytes);
  std::string_view line;
  while (cursor.Next(line)) {
    // Blanks before the "[" are accepted as well as after the header, so an indented
    // header is not silently lost.
    std::string_view t = Trim(line);
    if (t.empty() || t.front() != '[') continue;
    std::size_t close = t.find(']');
    if (close == std::string_view::npos) {
      throw Failure(FailureKind::MissingCloseBracket, std::string(t));
    }
    names.emplace_back(t.substr(1, close - 1));
  }
  return names;
}

std::vector<std::string> LoadAntennaTypes(const std::string& path) {
  return ParseAntennaTypes(ReadFileBytes(path));
}

void ParsePatternValues(std::string_view valueText, PatternValues& target) {
  std::string_view rest = valueText;
  for (int k = 0; k < kPatternPoints - 1; ++k) {
    std::size_t comma = rest.find(',');
    if (comma == std::string_view::npos) throw Failure(FailureKind::TooFewValues);
    target[k] = ParseLenientNumber(rest.substr(0, comma));
    rest.remove_prefix(comma + 1);
  }
  // Reading stops at the next comma, so values after the 19th are ignored.
  target[kPatternPoints - 1] = ParseLenientNumber(rest);
}

bool LoadPatternFromBytes(std::string_view bytes, const std::string& name, PatternTable& table) {
  try {
    const std::string header = "[" + name + "]";
    LineCursor cursor(bytes);
    std::string_view line;
    bool inSection = false;
    while (!inSection && cursor.Next(line)) {
      inSection = TrimRight(line).find(header) != std::string_view::npos;
    }
    if (!inSection) return false;

    // A section has no end marker: the first Horizontal and Vertical lines after the header
    // are taken, even from a later section.
    bool horizontalFound = false;
    bool verticalFound = false;
    while (cursor.Next(line)) {
      if (ContainsNoCase(line, "horizontal data")) {
        ParsePatternValues(ValueText(line), table.Horizontal);
        horizontalFound = true;
      }
      if (ContainsNoCase(line, "vertical data")) {
        ParsePatternValues(ValueText(line), table.Vertical);
        verticalFound = true;
      }
      if (horizontalFound && verticalFound) return true;
    }
    return false;
  } catch (const Failure&) {
    return false;
  }
}

bool LoadPatternForType(const std::string& path, const std::string& name, PatternTable& table) {
  try {
    return LoadPatternFromBytes(ReadFileBytes(path), name, table);
  } catch (const Failure&) {
    // Only a file that cannot be read counts as a missing pattern; running out of memory is
    // the caller's to report.
    return false;
  }
}

}  // namespace tolvane
