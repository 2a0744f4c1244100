#pragma once
// The curve file, BaseName + ".OUT": one line per sample point, " x  P " with a minus sign in
// place of the leading blank of a negative number, CR LF. This is its only writer and reader:
// the window writes it, the data list and Save As read it, the batch tool writes its lines.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "calc/curve_point.hpp"
#include "calc/parallel_sweep.hpp"
#include "common/number_format.hpp"
#include "common/unique_fd.hpp"

namespace tolvane {

// workingDirectory ends in "/".
std::string CurveFilePath(const std::string& workingDirectory, const std::string& baseName);

// A sweep writes at most 32768 lines (N + 1 with N a 16-bit count); a longer file is not one
// of ours, and readers stop there.
inline constexpr std::size_t kMaxCurveLines = 32768;
// Nor is more than this much read of a damaged file whose lines never end.
inline constexpr std::size_t kMaxCurveFileBytes = std::size_t{64} << 20;

// ---- The line format ----

// Appends the line for one point, CR LF included.
void AppendCurveLine(std::string& out, double x, double p);
std::string CurveLine(double x, double p);

// The room WriteCurveLine needs at dst: it may store past the end of its line, never past this.
inline constexpr std::size_t kCurveLineRoom = 2 * (kGeneralRoom + 2) + 2;
// Writes the line for one point at dst and returns its end.
char* WriteCurveLine(char* dst, double x, double p);

// The curve file's line of a sweep point, for the parallel sweep.
class CurveLineFormat : public LineFormat {
 public:
  std::size_t Room() const override { return kCurveLineRoom; }
  char* Write(char* dst, const PointResult& point) const noexcept override {
    return WriteCurveLine(dst, point.x, point.P);
  }
};

// Reads the two numbers of one line (separated by blanks, tabs or a comma). Nothing when
// the line does not hold two numbers.
std::optional<CurvePoint> ParseCurveLine(std::string_view line);

// All points of a curve file's bytes; lines that do not hold two numbers are skipped.
std::vector<CurvePoint> ParseCurveFile(std::string_view bytes);

// ---- The file ----

// The curve file open for writing (created when absent). Non-blocking and for a regular file
// only: a pipe or a device in its place is refused (BadFileName or the failure of its errno),
// never a hang. Failures are thrown with the path as detail.
//
// The file holds the previous curve or the new one, never a mix: the lines go to a temporary
// beside it that Finish renames over it, and the previous file, held open until then, is
// closed on a background thread, where the system frees its pages. A file that a new one
// could not stand in for (a symbolic link, other hard links, another owner or group, a folder
// where no file can be made) and an empty or new one are emptied when opened and written in
// place instead.
class CurveFileWriter {
 public:
  explicit CurveFileWriter(std::string path);
  // Without Finish the new curve is dropped: a replaced file keeps the previous curve.
  ~CurveFileWriter();
  CurveFileWriter(const CurveFileWriter&) = delete;
  CurveFileWriter& operator=(const CurveFileWriter&) = delete;

  // Writes all bytes or throws. After a failure the previous curve stays whole where the file
  // is replaced; written in place, the file keeps what reached it.
  void Write(std::string_view bytes);
  void Write(std::span<const std::string_view> pieces);
  // Closes the file (reporting a write error that shows up only there) and puts the new curve
  // in place. Nothing happens once finished or failed.
  void Finish();

  // Whether the new curve replaces the file by a rename (false: written in place).
  bool replacing() const { return !tempName_.empty(); }

 private:
  [[noreturn]] void Fail(int err);
  void DropTemporary();

  std::string path_;
  UniqueFd dir_;  // the folder, and the file's name in it
  std::string name_;
  UniqueFd fd_;        // where the lines go: the temporary, or the file itself
  UniqueFd previous_;  // the file being replaced, until the rename
  std::string tempName_;
};

// The points of the first maxLines lines of the curve file (never more than
// kMaxCurveFileBytes of it). Throws Failure when the file is missing, unreadable or not a
// regular file.
std::vector<CurvePoint> ReadCurvePoints(const std::string& path,
                                        std::size_t maxLines = kMaxCurveLines);

// The whole curve file as bytes, read under a shared advisory lock (FileInUse while a writer
// holds its lock). A file larger than kMaxCurveFileBytes is refused as OutOfMemory rather
// than copied in part. Other failures as ReadCurvePoints.
std::string ReadCurveFileBytes(const std::string& path);

}  // namespace tolvane
