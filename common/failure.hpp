#pragma once
// The one catalogue of failed operations: every message that shows a failure shows
// its number and its one-line description from here.

#include <exception>
#include <string>

namespace tolvane {

enum class FailureKind {
  ArgumentOutOfRange = 5,
  Overflow = 6,
  OutOfMemory = 7,
  IndexOutOfRange = 9,
  DivisionByZero = 11,
  BadFileName = 52,
  FileNotFound = 53,
  DeviceIoError = 57,
  DiskFull = 61,
  ReadPastEnd = 62,
  PermissionDenied = 70,
  FileInUse = 75,
  PathNotFound = 76,
  ValueRefused = 380,
  MissingCloseBracket = 400,
  TooFewValues = 401,
  MissingComma = 402,
  UnsafeLink = 410,
  BrokenLink = 411,
  TargetIsInput = 412,
  NoPrinter = 482,
  PrintFailed = 483,
  DialogCancelled = 32755,
};

const char* FailureDescription(FailureKind kind);
inline int FailureNumber(FailureKind kind) { return static_cast<int>(kind); }

// Thrown by the core; caught and shown by the routine that reports it.
class Failure : public std::exception {
 public:
  explicit Failure(FailureKind kind, std::string detail = {});
  // A failed system call's: its errno, for the system's own words in messages that give them.
  Failure(FailureKind kind, std::string detail, int systemError);
  FailureKind kind() const { return kind_; }
  int number() const { return FailureNumber(kind_); }
  std::string description() const { return FailureDescription(kind_); }
  // Extra context for logs and the batch tool (a path, a line); never in the messages shown.
  const std::string& detail() const { return detail_; }
  const char* what() const noexcept override { return what_.c_str(); }
  // The errno behind it; 0 when it came from no system call.
  int systemError() const { return systemError_; }

 private:
  FailureKind kind_;
  std::string detail_;
  int systemError_ = 0;
  std::string what_;
};

// The four lines of a file command's failure message, joined by lone CRs: heading, the step
// the command had reached, the failure's number and its description.
std::string StepFailureText(const std::string& heading, const std::string& step,
                            const Failure& failure);

// The failure that an errno value from a file operation stands for.
FailureKind FailureFromErrno(int err);

}  // namespace tolvane
