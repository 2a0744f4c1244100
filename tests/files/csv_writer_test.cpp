// The CSV writer: the same bytes on any number of threads, in the rows' order, and a failed
// write that stops what follows it.
#include "files/csv_writer.hpp"

#include <gtest/gtest.h>

#include <string>

#include "common/failure.hpp"

namespace tolvane {
namespace {

// Rows of two numbers that differ from row to row, enough for several blocks and waves.
CsvTable Squares(std::size_t rows) {
  return {CsvHeader({"i", "root"}), rows, 2 * kGeneralRoom + 2, [](std::size_t i, char* p) {
            p = WriteGeneral(p, static_cast<double>(i));
            *p++ = ',';
            p = WriteGeneral(p, 1.0 / static_cast<double>(i + 3));
            *p = '\n';
            return p + 1;
          }};
}

std::string SquaresOneByOne(std::size_t rows) {
  std::string text = "i,root\n";
  for (std::size_t i = 0; i < rows; ++i) {
    AppendGeneral(text, static_cast<double>(i));
    text += ',';
    AppendGeneral(text, 1.0 / static_cast<double>(i + 3));
    text += '\n';
  }
  return text;
}

TEST(CsvWriter, TheSameBytesOnAnyNumberOfThreads) {
  for (std::size_t rows : {0, 1, 7, 200001}) {
    const std::string expected = SquaresOneByOne(rows);
    for (unsigned threads : {1u, 2u, 5u}) {
      WorkerPool pool(threads);
      EXPECT_EQ(CsvText(Squares(rows), pool), expected) << rows << " rows, " << threads;
    }
  }
}

TEST(CsvWriter, FieldMapIsRowByRowOfHeights) {
  FieldMap map;
  map.x = {0, 2.5, 5};
  map.heights = {1.5, 2};
  map.density = {10, 11, 12, 0.25, 1e-9, 3};
  WorkerPool pool(2);
  EXPECT_EQ(CsvText(FieldMapTable(map), pool),
            "distance_m,height_m,power_density_uW_per_cm2\n"
            "0,1.5,10\n2.5,1.5,11\n5,1.5,12\n"
            "0,2,0.25\n2.5,2,1E-09\n5,2,3\n");
}

// Takes `writes` appends, then fails as a full disk does.
class FillingSink : public ContentSink {
 public:
  explicit FillingSink(int writes) : left_(writes) {}
  void Append(std::string_view bytes) override {
    if (left_-- == 0) throw Failure(FailureKind::DiskFull, "m.csv");
    text += bytes;
  }
  std::string text;

 private:
  int left_;
};

TEST(CsvWriter, AFailedWriteIsThrownAndNothingAfterItIsWritten) {
  const std::string whole = SquaresOneByOne(200001);
  for (unsigned threads : {1u, 4u}) {
    WorkerPool pool(threads);
    FillingSink sink(3);  // the header and two blocks
    try {
      WriteCsv(Squares(200001), pool, sink);
      FAIL() << "no failure";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.kind(), FailureKind::DiskFull);
    }
    ASSERT_LT(sink.text.size(), whole.size());
    EXPECT_EQ(sink.text, whole.substr(0, sink.text.size())) << threads;
    EXPECT_EQ(sink.text.back(), '\n');
  }
}

}  // namespace
}  // namespace tolvane
