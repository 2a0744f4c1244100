#include "files/save_as_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/test_files.hpp"

namespace tolvane {
namespace {

namespace fs = std::filesystem;

using test_support::Put;
using test_support::Slurp;
using test_support::TempDir;

ModelValues SampleModel() {
  ModelValues m;
  m.distance = "4";
  m.horizontalErp = "100";
  m.verticalErp = "50";
  m.antennaHeight = "10";
  m.antennaType = 0;
  m.antennaName = "Type A";
  m.numberOfElements = "1";
  m.elementSpacing = "1";
  m.onePerMeter = true;
  m.numberOfSamplePoints = 4;
  return m;
}

TEST(SaveAsFile, ModelLinesHeaderAndCurveByteForByte) {
  TempDir dir;
  const std::string chosen = dir.File("site.TOL");
  const std::string curve = dir.File("TOLVANE.OUT");
  Put(chosen, std::string(5000, '#'));  // replaced without a question
  // The last line has no line end; a lone CR and an LF end the others.
  Put(curve, " 0  104.4 \r\n 1  102.8 \n 2  98.1 \r-3 -1.5E-07 ");

  const SaveAsResult result = WriteSaveAsFile(chosen, SampleModel(), curve, "TOLVANE");
  EXPECT_FALSE(result.modelFailure.has_value());
  EXPECT_FALSE(result.error.has_value());
  EXPECT_EQ(Slurp(chosen),
            "Distance (meters)  = 4\r\n"
            "Horizontal ERP (W) = 100\r\n"
            "Vertical ERP (W)   = 50\r\n"
            "Antenna Height (m) = 10\r\n"
            "Antenna Type       = 1     'Type A\r\n"
            "Number of Elements = 1\r\n"
            "Element Spacing    = 1\r\n"
            "Y-axis (Linear)    = -1\r\n"
            "X-axis Setup       = -1, 4\r\n"
            "\r\n"
            "X (meters)    Y (\xB5W/cm\xB2)\r\n"
            "\r\n"
            " 0  104.4 \r\n"
            " 1  102.8 \r\n"
            " 2  98.1 \r\n"
            "-3 -1.5E-07 \r\n");
}

TEST(SaveAsFile, MissingCurveFileLeavesTheModelLines) {
  TempDir dir;
  const std::string chosen = dir.File("site.TOL");
  const SaveAsResult result =
      WriteSaveAsFile(chosen, SampleModel(), dir.File("TOLVANE.OUT"), "TOLVANE");
  EXPECT_FALSE(result.modelFailure.has_value());
  ASSERT_TRUE(result.error.has_value());
  EXPECT_EQ(SaveAsErrorText(*result.error),
            "Save As Error\rOpening: TOLVANE.Out\r53\rFile not found");
  EXPECT_EQ(Slurp(chosen), ModelFileText(SampleModel()));
}

TEST(SaveAsFile, FailuresOpeningTheChosenFile) {
  TempDir dir;
  const std::string curve = dir.File("TOLVANE.OUT");
  Put(curve, " 0  1 \r\n");

  // No such folder: the model write fails first, then the append under the chosen path.
  const std::string nowhere = dir.File("absent/site.TOL");
  SaveAsResult result = WriteSaveAsFile(nowhere, SampleModel(), curve, "TOLVANE");
  ASSERT_TRUE(result.modelFailure.has_value());
  EXPECT_EQ(result.modelFailure->kind(), FailureKind::PathNotFound);
  ASSERT_TRUE(result.error.has_value());
  EXPECT_EQ(result.error->step, "Opening: " + nowhere);
  EXPECT_FALSE(fs::exists(nowhere));

  // Held by another program: both writes refuse and the old file stays whole.
  const std::string held = dir.File("held.TOL");
  Put(held, "old");
  int holder = ::open(held.c_str(), O_RDONLY);
  ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
  result = WriteSaveAsFile(held, SampleModel(), curve, "TOLVANE");
  ::close(holder);
  ASSERT_TRUE(result.modelFailure.has_value());
  EXPECT_EQ(result.modelFailure->kind(), FailureKind::FileInUse);
  ASSERT_TRUE(result.error.has_value());
  EXPECT_EQ(result.error->step, "Opening: " + held);
  EXPECT_EQ(result.error->failure.kind(), FailureKind::FileInUse);
  EXPECT_EQ(Slurp(held), "old");
}

TEST(SaveAsFile, CancelledDialogMessage) {
  EXPECT_EQ(SaveAsErrorText(CancelledSaveAsError()), "Save As Error\r\r32755\rCancel was selected");
}

}  // namespace
}  // namespace tolvane
