/*
 * Reads regular files into memory, cuts their bytes into lines and converts text between
 * Windows-1252 and UTF-8. ReadFileBytes is ReadFileHead without limits, and SplitLines copies the
 * views that LineCursor hands out. LineCursor::Next and CountLineEnds must agree on what one line
 * end is, or a read limited by lines could stop before the lines it promised. Both conversions go
 * through kHigh, so a change to that table alters the two directions together.
 */
#include "common/text_lines.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "common/failure.hpp"
#include "common/unique_fd.hpp"

namespace tolvane {

// The line is a view into the cursor's bytes and lasts no longer than they do. "a\r\n\nb" gives
// "a", an empty line and "b", then false.
bool LineCursor::Next(std::string_view& line) {
  if (pos_ >= bytes_.size()) return false;
  std::size_t start = pos_;
  std::size_t i = start;
  while (i < bytes_.size() && bytes_[i] != '\r' && bytes_[i] != '\n') ++i;
  line = bytes_.substr(start, i - start);
  if (i < bytes_.size()) {
    // CR LF is stepped over as one end; taking the CR alone would turn the LF into an extra empty
    // line.
    if (bytes_[i] == '\r' && i + 1 < bytes_.size() && bytes_[i + 1] == '\n') {
      i += 2;
    } else {
      i += 1;
    }
  }
  pos_ = i;
  return true;
}

std::vector<std::string> SplitLines(std::string_view bytes) {
  std::vector<std::string> lines;
  LineCursor cursor(bytes);
  std::string_view line;
  while (cursor.Next(line)) lines.emplace_back(line);
  return lines;
}

namespace {

// Counts the line ends (a lone CR, LF or CR LF) from `from` on and moves `from` past them,
// so that each read scans only its new bytes. A CR at the very end waits for the next byte.
std::size_t CountLineEnds(std::string_view bytes, std::size_t& from) {
  std::size_t lines = 0;
  std::size_t i = from;
  for (; i < bytes.size(); ++i) {
    if (bytes[i] == '\n') {
      ++lines;
    } else if (bytes[i] == '\r') {
      // Leaves `from` on the CR: with "a\r" read first and "\nb" next, the second call sees the
      // pair whole and counts it once, at the LF.
      if (i + 1 >= bytes.size()) break;
      if (bytes[i + 1] != '\n') ++lines;
    }
  }
  from = i;
  return lines;
}

// The failed call's, with its errno for the system's own words.
Failure SystemError(const std::string& path) {
  const int error = errno;
  return Failure(FailureFromErrno(error), path, error);
}

}  // namespace

std::string ReadFileHead(const std::string& path, std::size_t maxLines, std::size_t maxBytes,
                         bool sharedLock) {
  // Non-blocking open and a regular-file check: a named pipe or a device in place of a data
  // file must give a message, not hang the program.
  const UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  const int fd = file.get();
  if (fd < 0) throw SystemError(path);
  struct stat st {};
  if (::fstat(fd, &st) != 0) throw SystemError(path);
  if (!S_ISREG(st.st_mode)) throw Failure(FailureKind::BadFileName, path);
  // LOCK_NB makes a lock held elsewhere fail at once instead of waiting; an interrupted call is
  // repeated. The lock goes when `file` closes the descriptor.
  while (sharedLock && ::flock(fd, LOCK_SH | LOCK_NB) != 0) {
    if (errno != EINTR) throw Failure(FailureFromErrno(errno), path);
  }
  std::string data;
  if (st.st_size > 0) {
    // The size serves the allocation alone; the loop goes by what read returns, so the file may
    // grow or shrink meanwhile.
    data.reserve(std::min(static_cast<std::size_t>(st.st_size), maxBytes));
  }
  char buf[65536];
  std::size_t scanned = 0;
  std::size_t lines = 0;
  while (data.size() < maxBytes) {
    // The loop condition keeps data.size() below maxBytes, so the difference cannot wrap and the
    // last read stops exactly at the limit.
    ssize_t n = ::read(fd, buf, std::min(sizeof buf, maxBytes - data.size()));
    if (n < 0) {
      if (errno == EINTR) continue;
      throw SystemError(path);
    }
    if (n == 0) break;
    data.append(buf, static_cast<std::size_t>(n));
    if (maxLines != kNoLimit) {
      lines += CountLineEnds(data, scanned);
      // The chunk that completes the count is kept whole, so up to one buffer of text may follow
      // the last line asked for.
      if (lines >= maxLines) break;
    }
  }
  return data;
}

std::string ReadFileBytes(const std::string& path) {
  return ReadFileHead(path, kNoLimit, kNoLimit);
}

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string_view Trim(std::string_view s) {
  s = TrimRight(s);
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

namespace {

// Code points of 0x80..0x9F in Windows-1252; 0 marks the five undefined bytes.
constexpr char32_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Three bytes are enough here, since the highest code point in kHigh is 0x2122. 0x20AC becomes E2
// 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::string Cp1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  // Taken as unsigned char: where char is signed, bytes from 0x80 up would turn negative and miss
  // the table.
  for (unsigned char b : bytes) {
    char32_t cp = b;
    if (b >= 0x80 && b < 0xA0 && kHigh[b - 0x80] != 0) cp = kHigh[b - 0x80];
    AppendUtf8(out, cp);
  }
  return out;
}

std::string Utf8ToCp1252(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    unsigned char b = static_cast<unsigned char>(utf8[i]);
    char32_t cp;
    std::size_t len;
    if (b < 0x80) {
      cp = b;
      len = 1;
    } else if ((b & 0xE0) == 0xC0) {
      cp = b & 0x1F;
      len = 2;
    } else if ((b & 0xF0) == 0xE0) {
      cp = b & 0x0F;
      len = 3;
    } else if ((b & 0xF8) == 0xF0) {
      cp = b & 0x07;
      len = 4;
    } else {
      out += '?';
      ++i;
      continue;
    }
    if (i + len > utf8.size()) {
      out += '?';
      break;
    }
    bool ok = true;
    for (std::size_t k = 1; k < len; ++k) {
      unsigned char c = static_cast<unsigned char>(utf8[i + k]);
      if ((c & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (c & 0x3F);
    }
    // After a broken sequence only the lead byte is passed, so the bytes behind it are looked at
    // afresh: C3 41 gives "?A".
    i += ok ? len : 1;
    if (!ok) {
      out += '?';
      continue;
    }
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
      out += static_cast<char>(cp);
      continue;
    }
    char mapped = '?';
    for (int k = 0; k < 32; ++k) {
      // A zero entry stands for its own byte value, which lets 0x81 survive the way to UTF-8 and
      // back.
      if (kHigh[k] == cp || (kHigh[k] == 0 && cp == static_cast<char32_t>(0x80 + k))) {
        mapped = static_cast<char>(0x80 + k);
        break;
      }
    }
    out += mapped;
  }
  return out;
}

// The caller must pass i below s.size(). cp may already be overwritten when 0 is returned, so it
// counts only with a length.
std::size_t Utf8SequenceLength(std::string_view s, std::size_t i, std::uint32_t& cp) {
  const auto c = static_cast<unsigned char>(s[i]);
  std::size_t extra = 0;
  if (c < 0x80) {
    cp = c;
    return 1;
  } else if (c >= 0xC2 && c <= 0xDF) {
    extra = 1;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    extra = 2;
    cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    extra = 3;
    cp = c & 0x07;
  } else {
    return 0;
  }
  if (s.size() - i <= extra) return 0;
  for (std::size_t k = 1; k <= extra; ++k) {
    const auto d = static_cast<unsigned char>(s[i + k]);
    if ((d & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (d & 0x3F);
  }
  static constexpr std::uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
  // The least value is looked up by the number of continuation bytes: E0 80 80 decodes to 0, below
  // 0x800, and is refused as overlong.
  if (cp < kLeast[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return 0;
  return extra + 1;
}

std::string ForTerminal(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Each CR becomes one LF and takes a directly following LF with it, so "\r\r\n" gives two line
    // ends, not three.
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace tolvane
