/*
 * Default behaviour for a Prompts that overrides only the pure virtual calls: the save choice is
 * worked out from its SaveFileName.
 */
#include "platform/prompts.hpp"

#include <QDialog>
#include <QFileInfo>

namespace tolvane {

std::optional<FileChoice> Prompts::SaveFileChoice(QWidget* parent, const FileDialogRequest& request,
                                                  const SaveDialogOptions& options) {
  const std::optional<QString> path = SaveFileName(parent, request);
  if (!path) return std::nullopt;
  FileChoice choice{*path, 0};
  // Only the text after the last dot counts: with filterSuffixes {"TXT", "CSV"}, plot.v2.csv gives
  // entry 1. options.confirmReplace plays no part here.
  const QString suffix = QFileInfo(*path).suffix();
  for (int i = 0; i < options.filterSuffixes.size(); ++i) {
    if (suffix.compare(options.filterSuffixes[i], Qt::CaseInsensitive) == 0) {
      choice.filter = i;
      break;
    }
  }
  return choice;
}

int Prompts::RunDialog(QDialog& dialog) { return dialog.exec(); }

}  // namespace tolvane
