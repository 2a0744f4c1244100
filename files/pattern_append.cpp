/*
 * Adds one new section to the end of an antenna pattern file while keeping every existing type as
 * it reads now. AppendPatternType reads the target, refuses one that is also an input, and passes
 * the bytes to AppendedPatternFile, which builds the whole new content in memory and checks it by
 * loading the types from the old and the new bytes. The file is replaced only after that, and only
 * when a second read still gives the same bytes.
 */
#include "files/pattern_append.hpp"

#include <sys/stat.h>

#include <cstdio>
#include <set>
#include <vector>

#include "common/failure.hpp"
#include "common/lenient_number.hpp"
#include "common/text_lines.hpp"
#include "files/pattern_file.hpp"
#include "files/pattern_import.hpp"
#include "files/safe_write.hpp"

namespace tolvane {
namespace {

std::string Decimals4(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4f", v);
  return buf;
}

std::string ValueLine(const char* label, const PatternValues& values) {
  std::string line = label;
  line += " = ";
  for (int k = 0; k < kPatternPoints; ++k) {
    if (k) line += ", ";
    line += Decimals4(values[k]);
  }
  return line + "\r\n";
}

// The outcome of a load, flag and values together. A failed load can still have stored one of the
// two lines, so comparing the values as well notices an incomplete type that would now read
// differently.
struct ReadBack {
  bool complete;
  PatternTable table;
  bool operator==(const ReadBack& o) const {
    return complete == o.complete && table.Horizontal == o.table.Horizontal &&
           table.Vertical == o.table.Vertical;
  }
};

ReadBack Load(std::string_view bytes, const std::string& name) {
  ReadBack r{false, {}};
  r.complete = LoadPatternFromBytes(bytes, name, r.table);
  return r;
}

std::string Shown(const std::string& name) { return "\"" + Cp1252ToUtf8(name) + "\""; }

ImportError TargetIsInput(const std::string& target, const std::string& input) {
  return ImportError(
      target, 0,
      "is the measured pattern being imported (" + input + "); append it to another pattern file");
}

}  // namespace

std::string PatternTypeText(const std::string& name, const PatternTable& table) {
  return "\r\n; Imported pattern: relative field at 0, 5, ... 90 degrees below the horizon.\r\n[" +
         name + "]\r\n" + ValueLine("Horizontal Data", table.Horizontal) +
         ValueLine("Vertical Data", table.Vertical);
}

// Takes each value through the same formatting and parsing as a real write and load, so the result
// can be compared exactly with a loaded table: 0.70711 becomes whatever "0.7071" parses to.
PatternTable WrittenTable(const PatternTable& table) {
  PatternTable t;
  for (int k = 0; k < kPatternPoints; ++k) {
    t.Horizontal[k] = ParseLenientNumber(Decimals4(table.Horizontal[k]));
    t.Vertical[k] = ParseLenientNumber(Decimals4(table.Vertical[k]));
  }
  return t;
}

std::string TypeNameProblem(std::string_view name) {
  if (Trim(name).empty()) return "the type name is empty";
  // The type list ends a name at the first "]", so "a]b" would be listed as "a".
  if (name.find(']') != std::string_view::npos) return "a type name cannot contain \"]\"";
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F) return "a type name cannot contain a control character";
  }
  return {};
}

std::string AppendedPatternFile(std::string_view existing, const std::string& target,
                                const std::string& name, const PatternTable& table) {
  if (auto problem = TypeNameProblem(name); !problem.empty()) {
    throw ImportError(target, 0, problem);
  }
  std::vector<std::string> types;
  try {
    types = ParseAntennaTypes(existing);
  } catch (const Failure& failure) {
    throw ImportError(target, 0,
                      "the file does not load as it is (" + failure.description() +
                          (failure.detail().empty() ? "" : ": " + Cp1252ToUtf8(failure.detail())) +
                          "); mend it first");
  }
  for (std::size_t i = 0; i < types.size(); ++i) {
    // Names are compared byte for byte, so "North" and "north" are two types.
    if (types[i] == name) {
      throw ImportError(target, 0,
                        "the file already has a type named " + Shown(name) + " (type " +
                            std::to_string(i + 1) + "); choose another name");
    }
  }

  std::string bytes(existing);
  if (!bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r') bytes += kCrLf;
  bytes += PatternTypeText(name, table);

  // A section has no end marker, so a type whose section lacks a line would take it from the
  // new section; models that use it would silently change.
  for (const std::string& type : std::set<std::string>(types.begin(), types.end())) {
    if (!(Load(existing, type) == Load(bytes, type))) {
      throw ImportError(target, 0,
                        "appending would change what the existing type " + Shown(type) +
                            " reads (its section lacks a Horizontal or Vertical Data line)");
    }
  }
  // The loader accepts "[name]" anywhere in a line, while the type list wants it at the start. An
  // earlier comment such as "; see [North]" passes the duplicate test above but would be taken as
  // the header of a new type North.
  if (!(Load(bytes, name) == ReadBack{true, WrittenTable(table)})) {
    throw ImportError(target, 0,
                      "the file already holds \"[" + Cp1252ToUtf8(name) +
                          "]\" on another line, so the new type would not read back as "
                          "written; choose another name");
  }
  return bytes;
}

AppendResult AppendPatternType(const std::string& target, const std::string& name,
                               const PatternTable& table, bool dryRun,
                               const std::vector<FileIdentity>& inputs) {
  auto read = [&] {
    try {
      return ReadFileLocked(target);
    } catch (const Failure& failure) {
      struct stat st;
      if (::stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        throw ImportError(target, 0, "is a folder, not a pattern file");
      }
      if (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        throw ImportError(target, 0, "is a device or a fifo, not a pattern file");
      }
      throw ImportError(target, FailureReason(failure), failure);
    }
  };
  const std::string existing = read();
  // The pattern being imported, appended to itself, would be read as one and left as another.
  if (const auto at = IdentityOf(target)) {
    for (const FileIdentity& input : inputs) {
      // Device and inode are compared rather than paths, so a hard link or another spelling of the
      // path is caught too.
      if (input.device == at->device && input.inode == at->inode) {
        throw TargetIsInput(target, input.path);
      }
    }
  }
  const std::string bytes = AppendedPatternFile(existing, target, name, table);
  AppendResult result;
  // The new content starts with the old bytes, so the rest is what was added, including a line end
  // put in before the section.
  result.appended = bytes.substr(existing.size());
  // The number of existing headers is the 0-based index of the new one: after three types it is 3.
  result.position = static_cast<int>(ParseAntennaTypes(existing).size());
  if (dryRun) return result;
  // Another import may have replaced the file meanwhile; its type must not be lost.
  if (read() != existing) {
    throw ImportError(target, 0, "the file changed while the pattern was imported; try again");
  }
  try {
    ReplaceFileAtomically(target, bytes, ReplaceOptions{inputs});
  } catch (const Failure& failure) {
    if (failure.kind() == FailureKind::TargetIsInput) {
      throw TargetIsInput(target, failure.detail());
    }
    throw ImportError(target,
                      "cannot be written: " + FailureReason(failure) + "; the file is unchanged",
                      failure);
  }
  return result;
}

}  // namespace tolvane
