#pragma once
#include <QPrinter>
#include <memory>

#include "platform/prompts.hpp"

namespace tolvane {

// Turns CR LF and lone CR into the line breaks a Qt label shows.
QString DisplayText(const QString& text);

// The dialog's filter text ("Desc|pattern|Desc|pattern") in Qt's form, one entry per pair.
QStringList QtFilters(const QString& filterText);

class QtPrompts : public Prompts {
 public:
  QtPrompts();
  ~QtPrompts() override;
  void Message(QWidget* parent, const QString& title, const QString& text,
               MessageIcon icon) override;
  SaveAnswer AskSave(QWidget* parent, const QString& title, const QString& text) override;
  QString InputBox(QWidget* parent, const QString& title, const QString& prompt,
                   const QString& proposed) override;
  std::optional<QString> OpenFileName(QWidget* parent, const FileDialogRequest& request) override;
  std::optional<QString> SaveFileName(QWidget* parent, const FileDialogRequest& request) override;
  std::optional<FileChoice> SaveFileChoice(QWidget* parent, const FileDialogRequest& request,
                                           const SaveDialogOptions& options) override;
  void PrinterSetup(QWidget* parent) override;
  QPrinter* CurrentPrinter() override;

 private:
  std::optional<FileChoice> RunFileDialog(QWidget* parent, const FileDialogRequest& request,
                                          bool save, const SaveDialogOptions* options, int entry);
  QPrinter& Printer();
  std::unique_ptr<QPrinter> printer_;
  bool printerChosen_ = false;
};

}  // namespace tolvane
