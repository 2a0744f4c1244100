#pragma once
// Adding a type at the end of a pattern file. Models store a type by its position, so the
// existing part of the file is kept byte for byte and every existing type must read exactly
// as before.

#include <string>
#include <string_view>
#include <vector>

#include "calc/pattern_table.hpp"
#include "files/safe_write.hpp"

namespace tolvane {

// The section that is appended: a comment line, "[name]" and the two value lines, each value
// with 4 decimals, CR LF line ends. The name is Windows-1252 text.
std::string PatternTypeText(const std::string& name, const PatternTable& table);

// The table as the program will read it back from PatternTypeText (values rounded to 4
// decimals).
PatternTable WrittenTable(const PatternTable& table);

// Why a name cannot be a type name ("]", a control character, empty), or empty when it can.
std::string TypeNameProblem(std::string_view name);

// The whole new file: the existing bytes unchanged, a line end when the last line has none,
// then the new section. Throws ImportError (file: target) when the name cannot be used, is
// taken already, the existing file does not load, or the appended section would change what
// an existing type reads or would not read back as written.
std::string AppendedPatternFile(std::string_view existing, const std::string& target,
                                const std::string& name, const PatternTable& table);

struct AppendResult {
  std::string appended;  // the section's bytes
  int position = 0;      // 0-based place of the new type in the type list
};

// Reads the target (which must exist), checks as above and replaces it atomically, or with
// dryRun only checks. Throws ImportError; nothing is written on any failure. A target that is
// one of `inputs` (the measured patterns read) is refused, also with dryRun.
AppendResult AppendPatternType(const std::string& target, const std::string& name,
                               const PatternTable& table, bool dryRun,
                               const std::vector<FileIdentity>& inputs = {});

}  // namespace tolvane
