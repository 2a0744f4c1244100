#include "files/model_file.hpp"

#include <cmath>

#include "calc/model.hpp"
#include "common/lenient_number.hpp"
#include "common/number_format.hpp"
#include "common/text_lines.hpp"
#include "files/safe_write.hpp"

namespace tolvane {

namespace {

constexpr std::string_view kLabels[9] = {
    "Distance (meters)  = ", "Horizontal ERP (W) = ", "Vertical ERP (W)   = ",
    "Antenna Height (m) = ", "Antenna Type       = ", "Number of Elements = ",
    "Element Spacing    = ", "Y-axis (Linear)    = ", "X-axis Setup       = "};

constexpr bool LabelsWellFormed() {
  for (std::string_view label : kLabels) {
    if (label.size() != 21 || label[19] != '=' || label[20] != ' ') return false;
  }
  return true;
}
static_assert(LabelsWellFormed(), "every label is 21 characters with '=' as the 20th");

constexpr int kModelLines = 9;
// A file without nine line ends in its first 16 MiB is not a model file; stop reading there
// rather than pull a huge file (or an endless device) into memory.
constexpr std::size_t kMaxHeadBytes = std::size_t{16} << 20;

void AppendLine(std::string& out, int index, std::string_view value) {
  out += kLabels[index];
  out += value;
  out += kCrLf;
}

const char* Flag(bool on) { return on ? "-1" : "0"; }

// Half-to-even rounding into a 16-bit integer, as the stored whole numbers are read.
std::int16_t RoundToInt16OrOverflow(double value) {
  const std::optional<std::int16_t> r = RoundToInt16(value);
  if (!r) throw Failure(FailureKind::Overflow);
  return *r;
}

// The start of the file, up to and including its ninth line. Throws Failure.
std::string ReadModelHead(const std::string& path) {
  return ReadFileHead(path, kModelLines, kMaxHeadBytes);
}

}  // namespace

std::string ModelFileText(const ModelValues& model) {
  std::string out;
  out.reserve(256);
  AppendLine(out, 0, model.distance);
  AppendLine(out, 1, model.horizontalErp);
  AppendLine(out, 2, model.verticalErp);
  AppendLine(out, 3, model.antennaHeight);
  const bool selected = model.antennaType >= 0;
  std::string type = std::to_string(selected ? model.antennaType + 1 : 0);
  type += "     '";
  if (selected) type += model.antennaName;
  AppendLine(out, 4, type);
  AppendLine(out, 5, model.numberOfElements);
  AppendLine(out, 6, model.elementSpacing);
  AppendLine(out, 7, Flag(model.yAxisLinear));
  std::string xAxis = Flag(model.onePerMeter);
  xAxis += ", ";
  xAxis += std::to_string(model.numberOfSamplePoints);
  AppendLine(out, 8, xAxis);
  return out;
}

void WriteModelFile(const std::string& path, const ModelValues& model) {
  ReplaceFileAtomically(path, ModelFileText(model));
}

std::string DiskErrorText(const std::string& path, const Failure& failure) {
  std::string text = path;
  text += " Disk Error!";
  text += kCrLf;
  text += failure.description();
  text += kCrLf;
  text += "The file is not being shared Correctly for this program.";
  return text;
}

void ReadModelBytes(std::string_view bytes, ModelSink& sink) {
  // A byte order mark left by an editor is not part of the first label: counted in, it would
  // move the value column and misread every line below.
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  std::string step = "Open";
  try {
    LineCursor cursor(bytes);
    auto nextLine = [&cursor] {
      std::string_view line;
      if (!cursor.Next(line)) throw Failure(FailureKind::ReadPastEnd);
      return line;
    };

    std::string_view line = nextLine();
    step = "Dist";
    // Every value is read from the column after line 1's first "=" (all of it without one).
    const std::size_t eq = line.find('=');
    const std::size_t column = eq == std::string_view::npos ? 0 : eq + 1;
    auto valueText = [column](std::string_view l) {
      return column < l.size() ? l.substr(column) : std::string_view{};
    };
    auto number = [&valueText](std::string_view l) { return ParseLenientNumber(valueText(l)); };
    auto numberText = [&number](std::string_view l) { return FormatGeneral(number(l)); };

    sink.ValueText(ModelField::Distance, valueText(line));
    sink.SetDistance(numberText(line));
    line = nextLine();
    step = "HERP";
    sink.ValueText(ModelField::HorizontalErp, valueText(line));
    sink.SetHorizontalErp(numberText(line));
    line = nextLine();
    step = "VERP";
    sink.ValueText(ModelField::VerticalErp, valueText(line));
    sink.SetVerticalErp(numberText(line));
    line = nextLine();
    step = "AntHT";
    sink.ValueText(ModelField::AntennaHeight, valueText(line));
    sink.SetAntennaHeight(numberText(line));

    line = nextLine();
    // The type name after "'" is a comment for human readers; only the position counts.
    if (std::size_t quote = line.find('\''); quote != std::string_view::npos) {
      line = TrimRight(line.substr(0, quote));
    }
    step = "AntType";
    sink.SelectAntennaType(static_cast<int>(RoundToInt16OrOverflow(number(line))) - 1);

    line = nextLine();
    step = "#ele";
    sink.ValueText(ModelField::Elements, valueText(line));
    sink.SetNumberOfElements(numberText(line));
    line = nextLine();
    step = "EleSpace";
    sink.ValueText(ModelField::Spacing, valueText(line));
    sink.SetElementSpacing(numberText(line));

    line = nextLine();
    step = "Yaxis";
    // Only a value that rounds to -1 keeps the axis linear; any other, however large, is
    // logarithmic.
    if (std::nearbyint(number(line)) != -1.0) sink.RunLogarithmic();

    line = nextLine();
    const std::size_t comma =
        column < line.size() ? line.find(',', column) : std::string_view::npos;
    if (comma == std::string_view::npos) throw Failure(FailureKind::MissingComma);
    const std::string_view flagText = line.substr(column, comma - column + 1);
    if (ParseLenientNumber(flagText) != 0) sink.RunOnePerMeter();
    const std::int16_t n = RoundToInt16OrOverflow(ParseLenientNumber(line.substr(comma + 1)));
    sink.SetNumberOfSamplePoints(StoredSamplePoints(n));
  } catch (const Failure& failure) {
    throw ModelLoadFailure(step, failure);
  }
}

void ReadModelFile(const std::string& path, ModelSink& sink) {
  std::string bytes;
  try {
    bytes = ReadModelHead(path);
  } catch (const Failure& failure) {
    throw ModelLoadFailure(" PreOpen " + path, failure);
  }
  ReadModelBytes(bytes, sink);
}

std::string LoadingErrorText(const ModelLoadFailure& failure) {
  return StepFailureText("Loading Error:", failure.step(), failure);
}

}  // namespace tolvane
