#pragma once
// The program's files are 8-bit Windows-1252 text with CR LF line ends. Readers also take
// LF, a lone CR and a last line without an end; writers always write CR LF.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

inline constexpr std::string_view kCrLf = "\r\n";

// Splits file bytes into lines without their ends. A final line end does not start an
// extra empty line; an empty text has no lines.
std::vector<std::string> SplitLines(std::string_view bytes);

// Reads lines one at a time from file bytes held in memory.
class LineCursor {
 public:
  explicit LineCursor(std::string_view bytes) : bytes_(bytes) {}
  bool AtEnd() const { return pos_ >= bytes_.size(); }
  // The next line without its end; false at the end of the text.
  bool Next(std::string_view& line);

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
};

inline constexpr std::size_t kNoLimit = static_cast<std::size_t>(-1);

// Reads a whole file; throws Failure (file not found, permission denied, ...) on error, and
// BadFileName for anything that is not a regular file (a pipe or a device would block).
std::string ReadFileBytes(const std::string& path);

// Reads the start of a file: at least its first maxLines lines (a little more may follow),
// never more than maxBytes. Failures as ReadFileBytes. With sharedLock the file is read under
// an advisory shared lock, so that no cooperating writer changes it meanwhile; a writer's
// lock held elsewhere is FileInUse.
std::string ReadFileHead(const std::string& path, std::size_t maxLines, std::size_t maxBytes,
                         bool sharedLock = false);

// Removes blanks (space, tab) at the end / at both ends.
std::string_view TrimRight(std::string_view s);
std::string_view Trim(std::string_view s);

// Windows-1252 <-> UTF-8 at the user-interface boundary. Bytes that Windows-1252 leaves
// undefined map to the C1 control of the same code; characters without a Windows-1252 form
// become '?'.
std::string Cp1252ToUtf8(std::string_view bytes);

// The length of the UTF-8 sequence at s[i] with its code point, or 0 where the bytes are not
// UTF-8 (an overlong form, a surrogate, a value past U+10FFFF, a cut sequence).
std::size_t Utf8SequenceLength(std::string_view s, std::size_t i, std::uint32_t& cp);
std::string Utf8ToCp1252(std::string_view utf8);

// Message texts keep the program's CR LF and lone CR; a terminal wants LF.
std::string ForTerminal(std::string_view text);

}  // namespace tolvane
