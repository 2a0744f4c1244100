/*
 * Pins down the title, icon and full text of the help messages, which are plain values built by
 * free functions, so that they can be checked without opening a window.
 */
#include "pictures/help_messages.hpp"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

TEST(HelpMessages, InstructionsAndAbout) {
  const HelpMessage buttons = CommandButtonsMessage();
  EXPECT_EQ(buttons.title, "Tolvane Instructions");
  EXPECT_EQ(buttons.text, "To update the graph after a change in the data press 'Update Graph'.");
  EXPECT_EQ(buttons.icon, MessageIcon::Information);

  const HelpMessage entry = DataEntryMessage();
  EXPECT_EQ(entry.title, "Data entry instructions");
  EXPECT_EQ(entry.icon, MessageIcon::Information);
  // Compared as UTF-16 and in full, so that the middle dots, the two-character line ends and the
  // leading spaces all count; a change of wording has to be made here as well.
  EXPECT_EQ(entry.text.toStdU16String(),
            u"Input the values for:\r\n\r\n"
            u"  \u00B7 Distance along the ground in meters\r\n"
            u"  \u00B7 Vertical and Horizontal ERP in Watts\r\n"
            u"  \u00B7 Number of elements in the antenna array\r\n"
            u"  \u00B7 Antenna element spacing in wavelengths\r\n"
            u"  \u00B7 Antenna type that most closely represents the antenna from the pull down "
            u"list\r\n\r\n"
            u"Note: In order for the graphing section to opperate the element spacing for a "
            u"single bay antenna is made to equal one.");

  const HelpMessage about = AboutMessage();
  EXPECT_EQ(about.title, "About Tolvane");
  EXPECT_EQ(about.icon, MessageIcon::Information);
  EXPECT_EQ(
      about.text.toStdU16String(),
      u"Tolvane is a C++ and Qt program that calculates the power density in \u00B5W/cm\u00B2 "
      u"of radiofrequency energy that an FM tower radiates two meters off the ground."
      u"\r\n\r\n\r\nVersion 2.10 Beta\tMarch 22, 1995");
}

TEST(HelpMessages, RequiredFilesNameTheBaseNameAndBothDirectories) {
  // The first argument becomes the stem of the four file names, and the two directories appear in
  // brackets exactly as passed, trailing separator included.
  const HelpMessage files =
      FileInformationMessage("RFCALC", "/home/eng/work/", "C:\\WINDOWS\\SYSTEM\\");
  EXPECT_EQ(files.title, "Required Files");
  EXPECT_EQ(files.icon, MessageIcon::None);
  // The line ends differ on purpose of the comparison: a bare \r after the heading, \r\r\n after
  // the program file and \r\n elsewhere, each tested literally. The libraries must also come in
  // this order.
  EXPECT_EQ(files.text,
            "Tolvane for Windows requires the following files.\r\t"
            "RFCALC.EXE  the excutable file.\r\r\n"
            "In the Working Directory: [/home/eng/work/]\r\n\t"
            "RFCALC.ANT  the antenna type data file.\r\n\t"
            "RFCALC.OUT  the output file that contains the data of the last graph.\r\n\t"
            "RFCALC.ini  the initialization file.\r\n\r\n"
            "In the \\Windows\\System directory: [C:\\WINDOWS\\SYSTEM\\]"
            "\r\n\tlibstdc++.so.6"
            "\r\n\tlibQCustomPlotQt6.so.2.1"
            "\r\n\tlibQt6Gui.so.6"
            "\r\n\tlibQt6Core.so.6"
            "\r\n\tlibQt6PrintSupport.so.6"
            "\r\n\tlibQt6Widgets.so.6");
}

}  // namespace
}  // namespace tolvane
