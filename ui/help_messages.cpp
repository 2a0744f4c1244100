/*
 * Answers each request for help text with a default HelpMessage, ignoring any arguments given.
 */
#include "ui/help_messages.hpp"

namespace tolvane {

HelpMessage CommandButtonsMessage() { return {}; }
HelpMessage DataEntryMessage() { return {}; }
HelpMessage FileInformationMessage(const QString&, const QString&, const QString&) { return {}; }
HelpMessage AboutMessage() { return {}; }

}  // namespace tolvane
