#include "files/curve_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <set>
#include <utility>

#include "common/failure.hpp"
#include "common/lenient_number.hpp"
#include "common/number_format.hpp"
#include "common/text_lines.hpp"
#include "files/background_close.hpp"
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

char* WriteCurveLine(char* dst, double x, double p) {
  char* end = WriteCurveNumber(dst, x);
  end = WriteCurveNumber(end, p);
  end[0] = '\r';
  end[1] = '\n';
  return end + 2;
}

void AppendCurveLine(std::string& out, double x, double p) {
  // Built whole on the stack and appended once: a curve has up to 32 768 lines.
  char line[kCurveLineRoom];
  const char* end = WriteCurveLine(line, x, p);
  out.append(line, static_cast<std::size_t>(end - line));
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

namespace {

// Whether a new file renamed over the one open as st can stand in for it: the one name, owner
// and group it has, and something in it whose pages are worth freeing elsewhere.
bool CanReplaceByRename(int dir, const std::string& name, const struct stat& st) {
  if (st.st_size == 0 || st.st_nlink != 1) return false;
  if (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) return false;
  // The name itself is the file, not a link to it.
  struct stat here;
  return ::fstatat(dir, name.c_str(), &here, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(here.st_mode) &&
         here.st_ino == st.st_ino && here.st_dev == st.st_dev;
}

// The temporaries a killed program left beside a curve file are removed by its first writer
// in this process; later writers would only find their own.
void RemoveStaleTemporariesOnce(int dir, const std::string& name, const std::string& path) {
  static std::mutex mutex;
  static std::set<std::string> done;
  const std::lock_guard lock(mutex);
  if (done.insert(path).second) RemoveStaleTemporariesOf(dir, name);
}

}  // namespace

CurveFileWriter::CurveFileWriter(std::string path) : path_(std::move(path)) {
  // Non-blocking, so that a pipe in place of the file cannot hang the sweep. Opened for
  // writing even when it is to be replaced: a file the user may not write is refused as before.
  // Reached as the model files are: a link another user planted in a shared working folder
  // is refused rather than followed to a file of the user's.
  WritableFile target;
  try {
    target = OpenForWriting(path_, O_NONBLOCK | O_NOCTTY, 0666);
  } catch (const Failure& f) {
    // A missing folder is a file not found, as the curve file has always reported it.
    if (f.kind() != FailureKind::PathNotFound) throw;
    throw Failure(FailureKind::FileNotFound, path_);
  }
  UniqueFd file = std::move(target.file);
  struct stat st;
  if (::fstat(file.get(), &st) != 0) Fail(errno);
  if (!S_ISREG(st.st_mode)) throw Failure(FailureKind::BadFileName, path_);

  name_ = std::move(target.name);
  dir_ = std::move(target.dir);
  // A curve file reached through the user's own link is written where it is, as before.
  struct stat asGiven;
  const bool throughLink = ::lstat(path_.c_str(), &asGiven) == 0 && S_ISLNK(asGiven.st_mode);
  if (!throughLink && CanReplaceByRename(dir_.get(), name_, st)) {
    RemoveStaleTemporariesOnce(dir_.get(), name_, path_);
    UniqueFd temp(CreateTemporaryBeside(dir_.get(), name_, 0600, tempName_));
    if (temp.valid() && ::fchmod(temp.get(), st.st_mode & 07777) == 0) {
      previous_ = std::move(file);
      fd_ = std::move(temp);
      return;
    }
    if (!temp.valid()) tempName_.clear();
    temp.reset();
    DropTemporary();  // no new file can be made beside it: written in place
  }
  if (::ftruncate(file.get(), 0) != 0) Fail(errno);
  fd_ = std::move(file);
}

CurveFileWriter::~CurveFileWriter() {
  fd_.reset();
  DropTemporary();
}

void CurveFileWriter::Write(std::string_view bytes) {
  if (!WriteAll(fd_.get(), bytes)) Fail(errno);
}

void CurveFileWriter::Write(std::span<const std::string_view> pieces) {
  if (!WriteAll(fd_.get(), pieces)) Fail(errno);
}

void CurveFileWriter::Finish() {
  if (!fd_.valid()) return;
  // Keeps the temporary marked as in use until it has its place, so that no other writer
  // takes it for one left behind.
  const UniqueFd inUse(tempName_.empty() ? -1 : ::dup(fd_.get()));
  if (fd_.Close() != 0) Fail(errno);
  if (tempName_.empty()) return;
  if (RenameInFolder(dir_.get(), tempName_.c_str(), name_.c_str()) != 0) Fail(errno);
  tempName_.clear();
  // The previous curve's pages are freed when its last descriptor closes.
  CloseInBackground(std::move(previous_));
}

void CurveFileWriter::DropTemporary() {
  if (tempName_.empty()) return;
  const int saved = errno;
  ::unlinkat(dir_.get(), tempName_.c_str(), 0);
  errno = saved;
  tempName_.clear();
}

void CurveFileWriter::Fail(int err) {
  fd_.reset();
  previous_.reset();
  DropTemporary();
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
