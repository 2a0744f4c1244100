#pragma once
// Measured elevation patterns turned into the 19 relative-field values of a pattern-file
// type: the VERTICAL block of a Planet/MSI pattern file, or a plain table of depression angle
// and relative field (or loss in dB). Either is sampled at 0, 5, ... 90 degrees below the
// horizon, interpolating linearly in field between the measured angles.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "calc/pattern_table.hpp"
#include "common/failure.hpp"

namespace tolvane {

// A bad input: the file, the line (0 when the fault is not on one line) and what is wrong.
// A Failure like every other, so that one catch serves a front; its kind is the read's own
// where the file could not be read, else ValueRefused. what() is "FILE: line N: reason" or
// "FILE: reason", the text every front shows.
class ImportError : public Failure {
 public:
  ImportError(std::string file, std::size_t line, std::string reason,
              FailureKind kind = FailureKind::ValueRefused, int systemError = 0);
  // The same, from a failed read or write of the file.
  ImportError(std::string file, std::string reason, const Failure& cause);
  const std::string& file() const { return file_; }
  std::size_t line() const { return line_; }
  const std::string& reason() const { return reason_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string file_;
  std::size_t line_;
  std::string reason_;
  std::string message_;
};

// What the second column of a plain table holds. MSI files always give a loss in dB.
enum class TableUnit { RelativeField, LossDb };

struct MeasuredPoint {
  double angle;      // degrees below the horizon (MSI: 0 <= angle < 360, 270 straight up)
  double field;      // relative field (amplitude)
  std::size_t line;  // where it was read, for messages
};

struct MeasuredPattern {
  enum class Format { Msi, Table };
  std::string file;
  Format format = Format::Table;
  bool lossInDb = false;  // the file gave losses (MSI, or a table read with --db)
  // MSI header values as written (empty for a table or when the file has none).
  std::string name;
  std::string frequency;
  std::string gain;
  // The MSI azimuth block is read for its form and shown, never used.
  std::size_t horizontalBlockPoints = 0;
  std::vector<MeasuredPoint> points;  // sorted by angle, no angle twice
};

// Reads an MSI file when a line begins with NAME, HORIZONTAL or VERTICAL, otherwise a table
// (CSV, semicolons or blanks; '#' and ';' start comments; one header line is allowed).
// Throws ImportError for every fault: missing VERTICAL block, a block shorter than it says,
// an angle outside its range or given twice, a value that is not a number, fewer than two
// points, a table that does not reach from 0 to 90 degrees.
MeasuredPattern ReadMeasuredPattern(std::string_view bytes, const std::string& file,
                                    TableUnit unit);
// The same from a file on disk; unreadable or oversized files are ImportErrors too.
MeasuredPattern LoadMeasuredPattern(const std::string& path, TableUnit unit);

// Whether the bytes are an MSI file: a line begins with NAME, HORIZONTAL or VERTICAL.
bool IsMsiPattern(std::string_view bytes);
// The HORIZONTAL block of an MSI file as the points (angle 0 to below 360, field from the
// loss in dB), sorted; the VERTICAL block may be missing. Throws ImportError as above.
MeasuredPattern ReadMsiHorizontal(std::string_view bytes, const std::string& file);

// The relative field at depression angles 0, 5, ... 90. MSI angles wrap around 360.
PatternValues SamplePattern(const MeasuredPattern& pattern);

// The two tables of a type. `horizontal` and `vertical` may be the same pattern. With
// normalise, every field of both is divided by the largest measured field of the two, which
// keeps the ratio between the polarisations; `scale` receives the factor (1 without).
// Throws ImportError naming the line of a field above 1 after that, when every measured
// field is 0 and normalising is asked for, or when every value of either table would be 0 in
// the pattern file (the file of that table named).
PatternTable ConvertPatterns(const MeasuredPattern& horizontal, const MeasuredPattern& vertical,
                             bool normalise, double* scale = nullptr);

// The name a type made from these patterns gets unless one is given, in UTF-8: the first NAME
// an MSI file gives (trimmed), else the name of the file at `path` (the horizontal or only
// one) without its last extension. Either pattern may be null (not given, or not read yet).
std::string DefaultTypeName(const MeasuredPattern* horizontal, const MeasuredPattern* vertical,
                            const std::string& path);

}  // namespace tolvane
