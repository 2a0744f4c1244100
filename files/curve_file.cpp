#include "files/curve_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <utility>

#include "common/failure.hpp"
#include "common/lenient_number.hpp"
#include "common/number_format.hpp"
#include "common/text_lines.hpp"
#include "files/safe_write.hpp"

namespace tolvane {
namespace {

// A blank or the minus sign, the number, a blank. -0 is not negative and writes " 0 ".
inline char* WriteCurveNumber(char* dst, double v) {
  if (!(v < 0)) *dst++ = ' ';  // the minus sign takes the blank's place
  dst = WriteGeneral(dst, v);
  *dst = ' ';
  return dst + 1;
}

inline bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == ','; }

// The next token of `line` from `pos` on; empty at the end of the line.
std::string_view NextToken(std::string_view line, std::size_t& pos) {
  while (pos < line.size() && IsSeparator(line[pos])) ++pos;
  std::size_t start = pos;
  while (pos < line.size() && !IsSeparator(line[pos])) ++pos;
  return line.substr(start, pos - start);
}

}  // namespace

std::string CurveFilePath(const std::string& workingDirectory, const std::string& baseName) {
  return workingDirectory + baseName + ".OUT";
}

void AppendCurveLine(std::string& out, double x, double p) {
  // Built whole on the stack and appended once: a curve has up to 32 768 lines.
  char line[2 * (kGeneralRoom + 2) + 2];
  char* end = WriteCurveNumber(line, x);
  end = WriteCurveNumber(end, p);
  end[0] = '\r';
  end[1] = '\n';
  out.append(line, static_cast<std::size_t>(end + 2 - line));
}

std::string CurveLine(double x, double p) {
  std::string s;
  AppendCurveLine(s, x, p);
  return s;
}

std::optional<CurvePoint> ParseCurveLine(std::string_view line) {
  std::size_t pos = 0;
  std::string_view first = NextToken(line, pos);
  std::string_view second = NextToken(line, pos);
  if (second.empty()) return std::nullopt;
  return CurvePoint{ParseLenientNumber(first), ParseLenientNumber(second)};
}

std::vector<CurvePoint> ParseCurveFile(std::string_view bytes) {
  std::vector<CurvePoint> points;
  LineCursor cursor(bytes);
  std::string_view line;
  while (cursor.Next(line)) {
    if (auto point = ParseCurveLine(line)) points.push_back(*point);
  }
  return points;
}

CurveFileWriter::CurveFileWriter(std::string path) : path_(std::move(path)) {
  // Non-blocking, so that a pipe in place of the file cannot hang the sweep.
  fd_.reset(::open(path_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666));
  if (!fd_.valid()) Fail(errno);
  struct stat st;
  if (::fstat(fd_.get(), &st) != 0) Fail(errno);
  if (!S_ISREG(st.st_mode)) {
    fd_.reset();
    throw Failure(FailureKind::BadFileName, path_);
  }
  if (::ftruncate(fd_.get(), 0) != 0) Fail(errno);
}

void CurveFileWriter::Write(std::string_view bytes) {
  if (!WriteAll(fd_.get(), bytes)) Fail(errno);
}

void CurveFileWriter::Finish() {
  if (fd_.Close() != 0) Fail(errno);
}

void CurveFileWriter::Fail(int err) {
  fd_.reset();
  throw Failure(FailureFromErrno(err), path_);
}

std::vector<CurvePoint> ReadCurvePoints(const std::string& path, std::size_t maxLines) {
  std::vector<CurvePoint> points = ParseCurveFile(ReadFileHead(path, maxLines, kMaxCurveFileBytes));
  if (points.size() > maxLines) points.resize(maxLines);
  return points;
}

std::string ReadCurveFileBytes(const std::string& path) {
  std::string bytes = ReadFileHead(path, kNoLimit, kMaxCurveFileBytes + 1, /*sharedLock=*/true);
  if (bytes.size() > kMaxCurveFileBytes) throw Failure(FailureKind::OutOfMemory, path);
  return bytes;
}

}  // namespace tolvane
