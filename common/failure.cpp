/*
 * Turns failure kinds and errno values into the numbers and texts that messages show. A system
 * call's errno becomes a kind through FailureFromErrno, and a Failure built from that kind
 * composes its what() text once, at construction. StepFailureText later reads the number and
 * description back from the finished object, leaving its detail out.
 */
#include "common/failure.hpp"

#include <cerrno>

namespace tolvane {

const char* FailureDescription(FailureKind kind) {
  switch (kind) {
    case FailureKind::ArgumentOutOfRange:
      return "Argument out of range";
    case FailureKind::Overflow:
      return "Number too large (overflow)";
    case FailureKind::OutOfMemory:
      return "Out of memory";
    case FailureKind::IndexOutOfRange:
      return "Pattern index out of range";
    case FailureKind::DivisionByZero:
      return "Division by zero";
    case FailureKind::BadFileName:
      return "Bad file name";
    case FailureKind::FileNotFound:
      return "File not found";
    case FailureKind::DeviceIoError:
      return "Device input/output error";
    case FailureKind::DiskFull:
      return "Disk full";
    case FailureKind::ReadPastEnd:
      return "Input past end of file";
    case FailureKind::PermissionDenied:
      return "Permission denied";
    case FailureKind::FileInUse:
      return "File is in use by another program";
    case FailureKind::PathNotFound:
      return "Path not found";
    case FailureKind::ValueRefused:
      return "Invalid property value";
    case FailureKind::MissingCloseBracket:
      return "Section header without closing bracket";
    case FailureKind::TooFewValues:
      return "Too few values in pattern line";
    case FailureKind::MissingComma:
      return "Missing comma";
    case FailureKind::UnsafeLink:
      return "Link owned by another user in a shared folder";
    case FailureKind::BrokenLink:
      return "Link points to no existing file";
    case FailureKind::TargetIsInput:
      return "File is one of the files being read";
    case FailureKind::NoPrinter:
      return "No printer is available";
    case FailureKind::PrintFailed:
      return "Printing failed";
    case FailureKind::DialogCancelled:
      return "Cancel was selected";
  }
  // The switch has no default, so compilers can warn about an enumerator without a text; only a
  // value cast from outside the enumeration gets here.
  return "Unknown failure";
}

namespace {
// FileNotFound with detail "a.txt" gives "Error 53: File not found (a.txt)"; an empty detail adds
// no parentheses.
std::string BuildWhat(FailureKind kind, const std::string& detail) {
  std::string s = "Error " + std::to_string(FailureNumber(kind)) + ": " + FailureDescription(kind);
  if (!detail.empty()) s += " (" + detail + ")";
  return s;
}
}  // namespace

// Members initialize in declaration order, so what_ must stay declared after kind_ and detail_. It
// reads the member detail_ because the parameter has already been moved from.
Failure::Failure(FailureKind kind, std::string detail)
    : kind_(kind), detail_(std::move(detail)), what_(BuildWhat(kind_, detail_)) {}

Failure::Failure(FailureKind kind, std::string detail, int systemError)
    : Failure(kind, std::move(detail)) {
  // A delegating constructor cannot initialize members itself, hence the assignment here; what_ is
  // already built and does not contain the errno.
  systemError_ = systemError;
}

std::string StepFailureText(const std::string& heading, const std::string& step,
                            const Failure& failure) {
  return heading + '\r' + step + '\r' + std::to_string(failure.number()) + '\r' +
         failure.description();
}

FailureKind FailureFromErrno(int err) {
  switch (err) {
    case ENOENT:
      return FailureKind::FileNotFound;
    case ENOTDIR:
      return FailureKind::PathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return FailureKind::PermissionDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return FailureKind::DiskFull;
    // On Linux EAGAIN has the same value, so a separate case for it would not compile.
    case EWOULDBLOCK:
      return FailureKind::FileInUse;
    case ENAMETOOLONG:
    case EISDIR:
      return FailureKind::BadFileName;
    case ENOMEM:
      return FailureKind::OutOfMemory;
    case ELOOP:
      return FailureKind::BrokenLink;
    // Any unlisted value ends here, even 0, so pass only the errno of a call that failed.
    default:
      return FailureKind::DeviceIoError;
  }
}

}  // namespace tolvane
