#include "files/save_as_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "common/text_lines.hpp"
#include "common/unique_fd.hpp"
#include "files/curve_file.hpp"
#include "files/safe_write.hpp"

namespace tolvane {
namespace {

// Pieces of the curve file copied at a time, so that a copy of any size costs little memory.
constexpr std::size_t kCopyPiece = 64 * 1024;

[[noreturn]] void ThrowErrno(int err, const std::string& path) {
  throw Failure(FailureFromErrno(err), path);
}

// The curve file open for copying, under a shared lock so that no sweep rewrites it meanwhile.
struct CurveSource {
  UniqueFd fd;
  off_t size = 0;  // copied up to here: what the file held when it was opened
};

CurveSource OpenCurve(const std::string& path) {
  CurveSource curve;
  // Non-blocking, so that a pipe in its place is refused rather than waited on.
  curve.fd.reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!curve.fd.valid()) ThrowErrno(errno, path);
  struct stat st;
  if (::fstat(curve.fd.get(), &st) != 0) ThrowErrno(errno, path);
  if (!S_ISREG(st.st_mode)) throw Failure(FailureKind::BadFileName, path);
  while (::flock(curve.fd.get(), LOCK_SH | LOCK_NB) != 0) {
    if (errno != EINTR) ThrowErrno(errno, path);
  }
  curve.size = st.st_size;
  return curve;
}

// The header and the curve's lines, each ended by CR LF, as SaveAsTailText builds them, but a
// piece at a time. Starts from the beginning each time it is called.
void CopyTail(const CurveSource& curve, const std::string& path, ContentSink& out) {
  std::string piece;
  piece += kCrLf;
  piece += kSaveAsHeader;
  piece += kCrLf;
  piece += kCrLf;
  out.Append(piece);
  char buf[kCopyPiece];
  off_t at = 0;
  bool afterCr = false;  // the last byte was a CR: an LF after it belongs to the same line end
  bool lineOpen = false;
  while (at < curve.size) {
    const std::size_t want = static_cast<std::size_t>(std::min<off_t>(curve.size - at, kCopyPiece));
    const ssize_t n = ::pread(curve.fd.get(), buf, want, at);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(errno, path);
    }
    if (n == 0) break;  // cut short meanwhile: copy what there was
    at += n;
    piece.clear();
    for (ssize_t i = 0; i < n; ++i) {
      const char c = buf[i];
      if (c == '\n' && afterCr) {
        afterCr = false;
        continue;
      }
      afterCr = c == '\r';
      if (c == '\r' || c == '\n') {
        piece += kCrLf;
        lineOpen = false;
      } else {
        piece += c;
        lineOpen = true;
      }
    }
    out.Append(piece);
  }
  if (lineOpen) out.Append(kCrLf);
}

}  // namespace

std::string SaveAsTailText(std::string_view curveBytes) {
  std::string out;
  out.reserve(curveBytes.size() + curveBytes.size() / 16 + 64);
  out += kCrLf;
  out += kSaveAsHeader;
  out += kCrLf;
  out += kCrLf;
  LineCursor cursor(curveBytes);
  std::string_view line;
  while (cursor.Next(line)) {
    out += line;
    out += kCrLf;
  }
  return out;
}

void WriteSaveAsFile(const std::string& chosenPath, const ModelValues& model,
                     const std::string& curvePath, const std::string& baseName) {
  const std::string curveStep = "Opening: " + baseName + ".Out";
  const std::string chosenStep = "Opening: " + chosenPath;

  // A curve that cannot be opened leaves the model lines alone in the file, and its message.
  std::optional<Failure> curveFailure;
  CurveSource curve;
  ReplaceOptions options;
  try {
    curve = OpenCurve(curvePath);
    if (auto id = IdentityOf(curve.fd.get(), curvePath)) options.inputs.push_back(*id);
  } catch (const Failure& failure) {
    curveFailure = failure;
  }

  // The whole file is written as one and replaces the old one only once complete, so that a
  // failure anywhere keeps the old file as it was.
  bool copyingCurve = false;
  try {
    ReplaceFile(
        chosenPath,
        [&](ContentSink& out) {
          copyingCurve = false;
          out.Append(ModelFileText(model));
          if (curveFailure) return;
          copyingCurve = true;
          CopyTail(curve, curvePath, out);
          copyingCurve = false;
        },
        options);
  } catch (const Failure& failure) {
    if (copyingCurve) throw SaveAsFailure(curveStep, failure);
    // Nothing was written: the model lines failed, or the chosen file is the curve itself.
    throw SaveAsFailure(chosenStep, failure, failure.kind() != FailureKind::TargetIsInput);
  }
  if (curveFailure) throw SaveAsFailure(curveStep, *curveFailure);
}

SaveAsFailure CancelledSaveAsError() {
  return SaveAsFailure(std::string(), Failure(FailureKind::DialogCancelled));
}

std::string SaveAsErrorText(const SaveAsFailure& failure) {
  return StepFailureText("Save As Error", failure.step(), failure);
}

}  // namespace tolvane
