#pragma once
// Every modal thing the program shows goes through this interface: message boxes, the input
// box, the file dialogs and the system print dialog. QtPrompts is the real one; tests use a
// scripted fake that records every call and answers from a queue.

#include <QString>
#include <QStringList>
#include <optional>

class QDialog;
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

// What a save dialog for a file the program makes (not a model) does besides.
struct SaveDialogOptions {
  // Ask before replacing a file that exists.
  bool confirmReplace = true;
  // One suffix per filter entry: the default suffix follows the entry the user picks.
  QStringList filterSuffixes;
};

// A save dialog's answer: the path and the filter entry chosen (0-based).
struct FileChoice {
  QString path;
  int filter = 0;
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
  // A save dialog that also says which filter entry was chosen. By default the entry is the
  // one whose suffix the chosen name carries (the first when none matches).
  virtual std::optional<FileChoice> SaveFileChoice(QWidget* parent,
                                                   const FileDialogRequest& request,
                                                   const SaveDialogOptions& options);

  // A dialog of the program's own, modal until the user closes it: QDialog::Accepted or
  // QDialog::Rejected.
  virtual int RunDialog(QDialog& dialog);

  // The system's print dialog for choosing and setting up the current printer.
  // Cancelling changes nothing.
  virtual void PrinterSetup(QWidget* parent) = 0;

  // The current printer, or nullptr when the machine has none.
  virtual QPrinter* CurrentPrinter() = 0;
};

}  // namespace tolvane
