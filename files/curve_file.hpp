#pragma once
// The curve file, BaseName + ".OUT": one line per sample point, " x  P " with a minus sign in
// place of the leading blank of a negative number, CR LF. This is its only writer and reader:
// the window writes it, the data list and Save As read it, the batch tool writes its lines.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calc/curve_point.hpp"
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

// Reads the two numbers of one line (separated by blanks, tabs or a comma). Nothing when
// the line does not hold two numbers.
std::optional<CurvePoint> ParseCurveLine(std::string_view line);

// All points of a curve file's bytes; lines that do not hold two numbers are skipped.
std::vector<CurvePoint> ParseCurveFile(std::string_view bytes);

// ---- The file ----

// The curve file open for writing, emptied when opened (created when absent). Non-blocking
// and for a regular file only: a pipe or a device in its place is refused (BadFileName or the
// failure of its errno), never a hang. Failures are thrown with the path as detail.
class CurveFileWriter {
 public:
  explicit CurveFileWriter(std::string path);

  // Writes all bytes or throws.
  void Write(std::string_view bytes);
  // Closes the file and reports a write error that shows up only there.
  void Finish();

 private:
  [[noreturn]] void Fail(int err);

  std::string path_;
  UniqueFd fd_;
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
