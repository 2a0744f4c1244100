/*
 * Each function assembles one message from fixed text and returns title, text and icon together by
 * value; showing it is left to the caller. The list of files is the one message that takes input:
 * the program's base name, two directories and the table of library names are joined into its
 * text. None of the functions depends on an earlier call.
 */
#include "pictures/help_messages.hpp"

namespace tolvane {

namespace {

// Initialisation order across source files is not fixed, so a static initialiser elsewhere that
// calls DataEntryMessage could run before this object exists.
const QString kCrLf = QStringLiteral("\r\n");

// The shared libraries the program loads from the system's library directory, in the order
// the list names them: the C++ run-time, the graph component, the graphics library the graph
// paints with and the Qt base library beneath it, the library of the printer and file
// dialogs, and the library of the buttons, frames and panels.
const char* const kSharedFiles[] = {
    "libstdc++.so.6",  "libQCustomPlotQt6.so.2.1", "libQt6Gui.so.6",
    "libQt6Core.so.6", "libQt6PrintSupport.so.6",  "libQt6Widgets.so.6",
};

}  // namespace

HelpMessage CommandButtonsMessage() {
  return {QStringLiteral("Tolvane Instructions"),
          QStringLiteral("To update the graph after a change in the data press 'Update Graph'."),
          MessageIcon::Information};
}

HelpMessage DataEntryMessage() {
  QString text;
  text += QStringLiteral("Input the values for:") + kCrLf + kCrLf;
  text += QStringLiteral("  \u00B7 Distance along the ground in meters") + kCrLf;
  text += QStringLiteral("  \u00B7 Vertical and Horizontal ERP in Watts") + kCrLf;
  text += QStringLiteral("  \u00B7 Number of elements in the antenna array") + kCrLf;
  text += QStringLiteral("  \u00B7 Antenna element spacing in wavelengths") + kCrLf;
  // The break is doubled, as after the opening line, so that a blank line sets the note apart from
  // the list.
  text += QStringLiteral(
              "  \u00B7 Antenna type that most closely represents the antenna from the pull "
              "down list") +
          kCrLf + kCrLf;
  text += QStringLiteral(
      "Note: In order for the graphing section to opperate the element spacing for a single bay "
      "antenna is made to equal one.");
  return {QStringLiteral("Data entry instructions"), text, MessageIcon::Information};
}

// The files are listed without checking that they exist. Both directories go between the brackets
// exactly as passed, so an empty one shows as []. A base name of TOLVANE gives TOLVANE.EXE and
// TOLVANE.ANT.
HelpMessage FileInformationMessage(const QString& baseName, const QString& workingDirectory,
                                   const QString& systemFilesDirectory) {
  QString text;
  text += QStringLiteral("Tolvane for Windows requires the following files.\r\t");
  text += baseName + QStringLiteral(".EXE  the excutable file.\r\r\n");
  text +=
      QStringLiteral("In the Working Directory: [") + workingDirectory + QStringLiteral("]\r\n\t");
  text += baseName + QStringLiteral(".ANT  the antenna type data file.\r\n\t");
  text += baseName +
          QStringLiteral(".OUT  the output file that contains the data of the last graph.\r\n\t");
  text += baseName + QStringLiteral(".ini  the initialization file.\r\n\r\n");
  text += QStringLiteral("In the \\Windows\\System directory: [") + systemFilesDirectory +
          QStringLiteral("]");
  // The break goes before each name because the heading above ends without one; the text therefore
  // ends on the last name.
  for (const char* file : kSharedFiles)
    text += QStringLiteral("\r\n\t") + QString::fromLatin1(file);
  return {QStringLiteral("Required Files"), text, MessageIcon::None};
}

HelpMessage AboutMessage() {
  return {QStringLiteral("About Tolvane"),
          QStringLiteral("Tolvane is a C++ and Qt program that calculates the power density in "
                         "\u00B5W/cm\u00B2 of radiofrequency energy that an FM tower radiates two "
                         "meters off the ground.\r\n\r\n\r\nVersion ") +
              QString::fromLatin1(kProgramVersion) + QLatin1Char('\t') +
              QString::fromLatin1(kProgramDate),
          MessageIcon::Information};
}

}  // namespace tolvane
