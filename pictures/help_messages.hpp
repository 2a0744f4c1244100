#pragma once
// The Help menu's four messages.

#include <QString>

#include "platform/prompts.hpp"

namespace tolvane {

struct HelpMessage {
  QString title;
  QString text;  // exact characters: CR, LF and TAB as the messages use them
  MessageIcon icon = MessageIcon::None;
};

HelpMessage CommandButtonsMessage();
HelpMessage DataEntryMessage();
// baseName without extension; both directories end in their separator.
HelpMessage FileInformationMessage(const QString& baseName, const QString& workingDirectory,
                                   const QString& systemFilesDirectory);
HelpMessage AboutMessage();

inline constexpr const char* kProgramVersion = "2.10 Beta";
inline constexpr const char* kProgramDate = "March 22, 1995";

}  // namespace tolvane
