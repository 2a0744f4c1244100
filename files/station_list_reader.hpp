#pragma once
// A station list: one CSV row per transmitting station, under a header that names the
// columns. Rows are read strictly: a value that is not a whole number in its unit's range is
// refused with the reason, never read as 0 the way a field's text is.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calc/sweep.hpp"

namespace tolvane {

enum class StationColumn {
  Id,
  Name,
  Frequency,
  HorizontalErp,
  VerticalErp,
  Height,
  Type,
  Elements,
  Spacing,
  Distance,  // optional: 10 x the height
  Points,    // optional: 1000 intervals
};
inline constexpr std::size_t kStationColumns = 11;

// The header's names of the columns, in the order above.
inline constexpr std::array<std::string_view, kStationColumns> kStationColumnKeys = {
    "id",       "name",         "frequency_mhz", "horizontal_erp_w",    "vertical_erp_w",
    "height_m", "antenna_type", "elements",      "spacing_wavelengths", "distance_m",
    "points"};

// The longest field a row may have, in bytes: a name (the station's, an antenna type's) takes
// a kilobyte, an identifier or a number far less. A longer field refuses its row.
inline constexpr std::size_t kMostStationNameBytes = 1024;
inline constexpr std::size_t kMostStationFieldBytes = 256;
std::size_t StationFieldMostBytes(StationColumn column);

// The header that lists every column in the usual order.
std::string StationListHeader();

inline constexpr std::int16_t kDefaultStationPoints = 1000;
inline constexpr double kDefaultDistanceHeights = 10.0;

struct Station {
  std::size_t line = 0;  // 1-based line of the row in the list
  std::string id;        // UTF-8
  std::string name;      // UTF-8, may be empty
  double frequencyMHz = 0;
  double horizontalErp = 0;  // W
  double verticalErp = 0;    // W
  double height = 0;         // m, of the radiation centre above ground
  int antennaType = 0;       // 0-based position in the pattern file
  double elements = 1;
  double spacing = 1;  // wavelengths; 1 for a single element, as the window sets it
  double distance = 0;
  std::int16_t points = kDefaultStationPoints;

  // The numbers of this station's sweep, as the window would read them from its fields.
  // Throws Failure(Overflow) for an ERP so large that its EIRP is infinite.
  SweepInputs Inputs() const;
};

// Splits one line into comma-separated fields. A field may be quoted ("...") to hold commas,
// with "" for a quote; blanks around a field are dropped. False with the reason for a quote
// that is not closed or text after a closing quote.
bool SplitCsvFields(std::string_view line, std::vector<std::string>& fields, std::string& error);

// Blank lines and lines starting with '#' carry no row.
bool IsStationListComment(std::string_view line);

class StationListReader {
 public:
  // The antenna-type names of the pattern file in file order, in UTF-8. A row names its type
  // by one of them or by its 1-based position.
  explicit StationListReader(std::vector<std::string> antennaTypesUtf8);

  // The header: the column names, in any order, each once; the optional columns may be left
  // out. False with the reason when the line is not such a header.
  bool ReadHeader(std::string_view line, std::string& error);

  // One row. False with the reason (the column and its value) when the row is refused.
  bool ReadRow(std::string_view line, std::size_t lineNumber, Station& station, std::string& error);

 private:
  bool TakeType(std::string_view text, int& position, std::string& error) const;

  std::vector<std::string> types_;
  // The field index of each column, nothing for an optional column left out.
  std::array<std::optional<std::size_t>, kStationColumns> index_{};
  std::size_t fieldCount_ = 0;
  std::vector<std::string> fields_;
};

// Text that is not valid UTF-8 is taken as Windows-1252, the program's own files' encoding.
std::string AsUtf8(std::string_view text);

}  // namespace tolvane
