#pragma once
// Every modal thing the program shows goes through this interface: message boxes, the input
// box, the file dialogs and the system print dialog. QtPrompts is the real one; tests use a
// scripted fake that records every call and answers from a queue.

#include <QString>
#include <optional>

class QPrinter;
class QWidget;

namespace tolvane {

enum class MessageIcon { None, Information };

struct FileDialogRequest {
  QString title;          // "File Open" / "File Save As"
  QString filter;         // the dialog's filter text: "Tolvane, (*.TOL)|*.TOL|All Files, (*.*)|*.*"
  QString defaultSuffix;  // "TOL": added to a name typed without an extension
  QString fileName;       // remembered name offered by the dialog
};

class Prompts {
 public:
  virtual ~Prompts() = default;

  // A message box with an OK button only. The text keeps its exact characters (lone CRs
  // included); only the Qt implementation turns CR LF and CR into line breaks for display.
  virtual void Message(QWidget* parent, const QString& title, const QString& text,
                       MessageIcon icon) = 0;

  // An input box. Cancel and an empty answer are the same: an empty string.
  virtual QString InputBox(QWidget* parent, const QString& title, const QString& prompt,
                           const QString& proposed) = 0;

  // File dialogs; nothing when the user cancels. The chosen path carries the default
  // suffix when the user typed a name without an extension.
  virtual std::optional<QString> OpenFileName(QWidget* parent,
                                              const FileDialogRequest& request) = 0;
  virtual std::optional<QString> SaveFileName(QWidget* parent,
                                              const FileDialogRequest& request) = 0;

  // The system's print dialog for choosing and setting up the current printer.
  // Cancelling changes nothing.
  virtual void PrinterSetup(QWidget* parent) = 0;

  // The current printer, or nullptr when the machine has none.
  virtual QPrinter* CurrentPrinter() = 0;
};

}  // namespace tolvane
