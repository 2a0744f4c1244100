/*
 * Runs station lists through the screening and checks that thread count, batch size and line ends
 * leave the output unchanged, and that warnings and progress refer to the right rows. A test
 * builds a list as text and hands it with its options to the fixture's Screen, which writes it to
 * a temporary folder, runs the screening and returns the collected rows and totals. Warnings and
 * progress take another path, into the RecordingFeedback the test passes in. That object only
 * accumulates, so each run needs a new one.
 */
#include "study/station_study.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "common/text_lines.hpp"
#include "files/pattern_file.hpp"
#include "tests/support/test_files.hpp"

namespace tolvane {
namespace {

namespace fs = std::filesystem;
using test_support::Put;
using test_support::Slurp;

// Holds no line end of its own, so a test can add the kind it needs.
constexpr const char* kHeader =
    "id,name,frequency_mhz,horizontal_erp_w,vertical_erp_w,height_m,antenna_type,elements,"
    "spacing_wavelengths,distance_m,points";

// The lock keeps appends whole when calls arrive from several threads. The vectors are public and
// read without it, so look at them only after the run has returned.
class RecordingFeedback : public Feedback {
 public:
  void Progress(std::size_t done, std::size_t total) override {
    const std::lock_guard lock(mutex_);
    progress.emplace_back(done, total);
  }
  void Warning(const std::string& file, int line, const std::string& text) override {
    const std::lock_guard lock(mutex_);
    warnings.emplace_back(file, line, text);
  }
  std::vector<std::pair<std::size_t, std::size_t>> progress;
  std::vector<std::tuple<std::string, int, std::string>> warnings;

 private:
  std::mutex mutex_;
};

struct Screened {
  std::string rows;
  StationScreenTotals totals;
};

class StationStudy : public ::testing::Test {
 protected:
  // Screens the list text with the patterns (the shipped file unless given).
  Screened Screen(const std::string& list, const StationScreenOptions& options,
                  RecordingFeedback& feedback, std::string patterns = {}) {
    // An empty string stands for the shipped file, so an empty pattern text cannot be screened
    // through this helper.
    if (patterns.empty()) patterns = Slurp(fs::path(TOLVANE_SOURCE_DIR) / "data/tolvane.ANT");
    Put(dir_ / "list.csv", list);
    std::vector<std::string> types = ParseAntennaTypes(patterns);
    // The name p.ANT is only a label for the pattern text passed beside it; it reappears in the
    // pattern warning expected further down.
    StationScreenRun run(OpenStationList((dir_ / "list.csv").string()), patterns, std::move(types),
                         "p.ANT", options, feedback);
    Screened s;
    // Output may arrive in several pieces, and appending them in order gives the whole text.
    s.totals = run.Run([&s](std::string_view bytes) { s.rows += bytes; });
    return s;
  }

  test_support::TempDir temp_{"tolvane_station_study_"};
  // Initialised from temp_, so it must stay declared after it.
  fs::path dir_ = temp_.path();
};

// Stations of every type, power and height, with a row too low to screen now and then.
std::string SyntheticList(int count) {
  std::string list = std::string(kHeader) + "\n";
  for (int i = 0; i < count; ++i) {
    // Rows 5, 42, 79 and so on get 1 m, under the 2 m a row must exceed, which makes 8 skipped
    // rows in a list of 300. The others run from 20 to 149 m; row 6 gets 20 + 42 = 62.
    const int height = i % 37 == 5 ? 1 : 20 + (i * 7) % 130;
    // Spacing and distance stay empty, so row 0 reads S0,Station 0,88,100,0,20,1,1,,,50.
    list += "S" + std::to_string(i) + ",Station " + std::to_string(i) + "," +
            std::to_string(88 + (i % 20)) + "," + std::to_string(100 + (i * 131) % 50000) + "," +
            std::to_string((i * 17) % 20000) + "," + std::to_string(height) + "," +
            std::to_string(1 + i % 6) + "," + std::to_string(1 + i % 4) + ",,," +
            std::to_string(50 + (i * 13) % 400) + "\n";
  }
  return list;
}

// Each station is computed alone: threads and batch sizes change neither its row nor the order
// of rows and warnings.
TEST_F(StationStudy, AnyNumberOfThreadsAndBatchesGivesTheSameRows) {
  const std::string list = SyntheticList(300);
  for (const LimitStandard standard : {LimitStandard::None, LimitStandard::Icnirp2020}) {
    for (const bool json : {false, true}) {
      SCOPED_TRACE(std::string(json ? "JSON" : "CSV") +
                   (standard == LimitStandard::None ? "" : " limits"));
      StationScreenOptions options;
      options.standard = standard;
      options.json = json;
      options.threads = 1;
      RecordingFeedback oneFeedback;
      const Screened one = Screen(list, options, oneFeedback);
      EXPECT_EQ(one.totals.screened + one.totals.skipped, 300u);
      // Without a skipped row the comparison of warnings below would compare two empty lists and
      // prove nothing.
      EXPECT_GT(one.totals.skipped, 0u);
      for (const unsigned threads : {2u, 7u}) {
        options.threads = threads;
        // Set only after the reference run, which therefore keeps the default batch size.
        options.batchPerThread = 3;
        RecordingFeedback feedback;
        const Screened many = Screen(list, options, feedback);
        EXPECT_EQ(many.rows, one.rows) << threads;
        EXPECT_EQ(feedback.warnings, oneFeedback.warnings) << threads;
        EXPECT_EQ(many.totals.ClosingLines(true), one.totals.ClosingLines(true)) << threads;
      }
    }
  }
}

TEST_F(StationStudy, LineEndsOfEveryKindGiveTheSameRows) {
  const std::string rows[] = {kHeader, "A1,First,98,1000,500,30,1,4,0.9,,",
                              "A2,Second,101.5,20000,20000,80,5,8,1,,2000"};
  std::string reference;
  for (const char* end : {"\n", "\r\n", "\r"}) {
    SCOPED_TRACE(end[0] == '\r' ? (end[1] ? "CR LF" : "CR") : "LF");
    std::string list;
    for (const auto& row : rows) list += row + end;
    // Takes off two characters for CR LF and one for the others, so the last row must be read
    // without a line end.
    list.resize(list.size() - std::string(end).size());  // the last line without its end
    StationScreenOptions options;
    options.standard = LimitStandard::Us;
    RecordingFeedback feedback;
    const Screened s = Screen(list, options, feedback);
    EXPECT_EQ(s.totals.screened, 2u);
    EXPECT_TRUE(feedback.warnings.empty());
    // The LF pass comes first and supplies the reference that the CR LF and CR passes are held to.
    if (reference.empty()) reference = s.rows;
    EXPECT_EQ(s.rows, reference);
  }
}

// A skipped row is a warning with the list's name and its line; a type whose pattern has a line
// cut short is a warning of the pattern file, and with strict its rows are skipped. The last
// progress counts every row of the list as done.
TEST_F(StationStudy, WarningsNameTheirPlaceAndProgressEndsWhole) {
  // With its final line ends removed, the file stops right after its last number. That line
  // belongs to type 6, so only A3, the one row of that type, is affected.
  std::string patterns = Slurp(fs::path(TOLVANE_SOURCE_DIR) / "data/tolvane.ANT");
  while (patterns.back() == '\n' || patterns.back() == '\r') patterns.pop_back();
  const std::size_t lastLine = SplitLines(patterns).size();
  const std::string list = std::string(kHeader) + "\n" +
                           "A1,First,98,1000,500,30,1,4,0.9,,\n"
                           "A2,Low,98,1000,500,1,1,1,,,\n"
                           "A3,Cut,98,1000,500,30,6,1,,,\n";
  const std::string cut = "line " + std::to_string(lastLine) +
                          " of the pattern file p.ANT (antenna type 6 (\"Short vertical "
                          "dipole\")) does not end with a complete number followed by a line end";
  const std::string low =
      "height_m \"1\" is not above 2 m, the height of the field point; the row is skipped";
  for (const bool strict : {false, true}) {
    SCOPED_TRACE(strict ? "strict" : "lenient");
    StationScreenOptions options;
    options.strict = strict;
    RecordingFeedback feedback;
    const Screened s = Screen(list, options, feedback, patterns);
    std::vector<std::tuple<std::string, int, std::string>> expected = {
        {"", 0, cut}, {(dir_ / "list.csv").string(), 3, low}};
    if (strict) {
      expected.emplace_back((dir_ / "list.csv").string(), 4,
                            "the pattern of antenna type 6 (\"Short vertical dipole\") has a line "
                            "cut short (--strict); the row is skipped");
    }
    EXPECT_EQ(feedback.warnings, expected);
    // A1 passes both times and A2 fails both times on its height; A3 is screened when lenient and
    // skipped when strict.
    EXPECT_EQ(s.totals.screened, strict ? 1u : 2u);
    EXPECT_EQ(s.totals.skipped, strict ? 2u : 1u);
    ASSERT_FALSE(feedback.progress.empty());
    // The total is the three data rows without the header, and skipped rows count as done.
    EXPECT_EQ(feedback.progress.back(), std::make_pair(std::size_t{3}, std::size_t{3}));
  }
}

}  // namespace
}  // namespace tolvane
