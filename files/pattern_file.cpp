#include "files/pattern_file.hpp"

#include <new>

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

std::string ReadPatternFile(const std::string& path) {
  // One byte past the limit tells a file at the limit from a larger one.
  std::string bytes = ReadFileHead(path, kNoLimit, kMaxPatternFileBytes + 1);
  if (bytes.size() > kMaxPatternFileBytes) {
    throw Failure(FailureKind::OutOfMemory,
                  path + ": larger than " + std::to_string(kMaxPatternFileBytes >> 20) + " MiB");
  }
  return bytes;
}

SectionHeaderSearch::SectionHeaderSearch(std::string header)
    : header_(std::move(header)), fallback_(header_.size(), 0) {
  std::size_t k = 0;
  for (std::size_t i = 1; i < header_.size(); ++i) {
    for (;;) {
      ++comparisons_;
      if (header_[i] == header_[k]) {
        ++k;
        break;
      }
      if (k == 0) break;
      k = fallback_[k - 1];
    }
    fallback_[i] = k;
  }
}

bool SectionHeaderSearch::FoundIn(std::string_view line) {
  if (header_.empty()) return true;
  if (line.size() < header_.size()) return false;
  // Each comparison either moves on in the line or falls back in the header, and the
  // header's matched part grows by one byte at most per byte of the line: at most two
  // comparisons a byte.
  std::size_t matched = 0;
  for (char c : line) {
    for (;;) {
      ++comparisons_;
      if (c == header_[matched]) {
        ++matched;
        break;
      }
      if (matched == 0) break;
      matched = fallback_[matched - 1];
    }
    if (matched == header_.size()) return true;
  }
  return false;
}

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
  try {
    return ParseAntennaTypes(ReadPatternFile(path));
  } catch (const std::bad_alloc&) {
    throw Failure(FailureKind::OutOfMemory, path);  // a file of a million headers, or no memory
  }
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

bool EndsWithCompleteNumber(std::string_view valueText) {
  std::string_view t = Trim(valueText);
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  std::size_t i = t.size();
  std::size_t digits = 0;
  while (i > 0 && digit(t[i - 1])) --i, ++digits;
  if (digits == 0) return false;
  // Digits at the end are either an exponent's, the fraction's or the whole part's.
  std::size_t j = i;
  if (j > 0 && (t[j - 1] == '+' || t[j - 1] == '-')) --j;
  if (j > 0 && (t[j - 1] == 'e' || t[j - 1] == 'E')) {
    // An exponent counts only after a mantissa with a digit.
    return j >= 2 && (digit(t[j - 2]) || (t[j - 2] == '.' && j >= 3 && digit(t[j - 3])));
  }
  return true;
}

bool LoadPatternFromBytes(std::string_view bytes, const std::string& name, PatternTable& table,
                          PatternReadNotes* notes) {
  try {
    SectionHeaderSearch header("[" + name + "]");
    LineCursor cursor(bytes);
    std::string_view line;
    std::size_t lineNumber = 0;
    bool inSection = false;
    while (!inSection && cursor.Next(line)) {
      ++lineNumber;
      inSection = header.FoundIn(TrimRight(line));
    }
    if (notes != nullptr) notes->headerComparisons = header.comparisons();
    if (!inSection) return false;

    // A section has no end marker: the first Horizontal and Vertical lines after the header
    // are taken, even from a later section.
    bool horizontalFound = false;
    bool verticalFound = false;
    while (cursor.Next(line)) {
      ++lineNumber;
      const bool horizontal = ContainsNoCase(line, "horizontal data");
      const bool vertical = ContainsNoCase(line, "vertical data");
      if (notes != nullptr && (horizontal || vertical)) {
        const bool ended = line.data() + line.size() < bytes.data() + bytes.size();
        if (!ended || !EndsWithCompleteNumber(ValueText(line))) {
          notes->cutLines.push_back(lineNumber);
        }
      }
      if (horizontal) {
        ParsePatternValues(ValueText(line), table.Horizontal);
        horizontalFound = true;
      }
      if (vertical) {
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

bool LoadPatternForType(const std::string& path, const std::string& name, PatternTable& table,
                        PatternReadNotes* notes) {
  try {
    return LoadPatternFromBytes(ReadPatternFile(path), name, table, notes);
  } catch (const Failure& failure) {
    // Only a file that cannot be read counts as a missing pattern; running out of memory, or
    // a file too large to hold, is the caller's to report.
    if (failure.kind() == FailureKind::OutOfMemory) throw std::bad_alloc();
    return false;
  }
}

}  // namespace tolvane
