#pragma once
// Text read from a file can hold control characters: an escape sequence would recolour or
// rewrite the terminal it is printed on, and a NUL would end a C string early. Shown text
// writes each one as visible ASCII instead.

#include <string>
#include <string_view>

namespace tolvane {

// True for a byte below 0x20 or DEL.
constexpr bool IsControlByte(unsigned char c) { return c < 0x20 || c == 0x7F; }

// The text with each control byte (below 0x20, and DEL) written as "\x" and two lowercase hex
// digits ("\x1b"), and each C1 control in UTF-8 (U+0080 to U+009F) as "\u0080" to "\u009f".
// Every other byte, a backslash included, is kept as it is.
std::string EscapeControls(std::string_view text);
void AppendEscapedControls(std::string& out, std::string_view text);

// As EscapeControls, but line feeds are kept: for a message of several lines.
std::string EscapeControlsKeepingLines(std::string_view text);

}  // namespace tolvane
