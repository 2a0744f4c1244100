#pragma once
// Helpers shared by the hostile-input tests: their fixtures, and the generated inputs too
// large to commit.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/text_lines.hpp"
#include "tests/support/test_files.hpp"

namespace tolvane::hostile {

namespace fs = std::filesystem;

using test_support::Put;
using test_support::Slurp;
using test_support::StartProgram;
using test_support::TempDir;
using test_support::WaitFor;

inline std::string Fixture(const std::string& name) {
  return std::string(TOLVANE_FIXTURES) + "/hostile/" + name;
}

// The model file the program saved, with the value of one line (1 to 9) replaced.
inline std::string SavedWith(int line, const std::string& value) {
  std::vector<std::string> lines = SplitLines(Slurp(Fixture("saved_by_program.tol")));
  lines[line - 1] = lines[line - 1].substr(0, 21) + value;
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

// Bytes that look like an image or an archive: every byte value, NULs and lone CRs included,
// from a fixed generator so that a failure can be reproduced.
inline std::string BinaryBytes(std::size_t size) {
  std::string out = "\x89PNG\r\n\x1a\n";
  std::uint32_t s = 2463534242u;
  while (out.size() < size) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    out += static_cast<char>(s & 0xFF);
  }
  // No "[" at all: the file then holds no section header by chance.
  for (char& c : out) {
    if (c == '[') c = '{';
  }
  return out;
}

inline constexpr std::size_t kLongLine = std::size_t{10} << 20;  // 10 MB

}  // namespace tolvane::hostile
