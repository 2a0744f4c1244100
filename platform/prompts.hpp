#pragma once
// Every modal thing the program shows goes through this interface: message boxes, the input
// box, the file dialogs and the system print dialog. QtPrompts is the real one; tests use a
// scripted fake that records every call and answers from a queue.

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

class QDialog;
class QPrinter;
class QWidget;

namespace tolvane {

enum class MessageIcon { None, Information };

// The answer to a question about changes not yet saved.
enum class SaveAnswer { Save, Discard, Cancel };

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

  // A question about changes not yet saved, with Save, Discard and Cancel buttons (Save the
  // default, Escape and the window's close button Cancel). By default, for stand-ins that show
  // nothing, Cancel: prompts that pass calls on to others must pass this one too.
  virtual SaveAnswer AskSave(QWidget* parent, const QString& title, const QString& text);

  // An input box. Cancel and an empty answer are the same: an empty string.
  virtual QString InputBox(QWidget* parent, const QString& title, const QString& prompt,
                           const QString& proposed) = 0;

  // File dialogs; nothing when the user cancels. The chosen path carries the default
  // suffix when the user typed a name without an extension.
  virtual std::optional<QString> OpenFileName(QWidget* parent,
                                              const FileDialogRequest& request) = 0;
  virtual std::optional<QString> SaveFileName(QWidget* parent,
                                              const FileDialogRequest& request) = 0;
  // A save dialog for a file the program makes, that also says which filter entry was
  // chosen. A name typed without an extension gets the chosen entry's, and with
  // confirmReplace an existing file is replaced only when the user says so. By default, for
  // stand-ins, a plain save dialog whose entry is the one the chosen name's suffix names (the
  // first when none matches): prompts that pass calls on to others must pass this one too.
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

// An input box's answer to a new question for a number, read strictly: the whole text (blanks
// around it aside) must be the number, so that a typo never passes for a value. Otherwise a
// message names the field and the text, and there is nothing. The older questions keep
// their own lenient reading.
std::optional<double> NumberAnswer(Prompts& prompts, QWidget* parent, const QString& field,
                                   const QString& answer);

// The prompts the window is given: the shown ones, until a termination signal. After it
// nobody may be there to answer a box (a session that logs out): every message then goes to
// standard error instead, and the ones up when the signal came are written there too and
// closed, so that the close can go on; every other prompt answers "cancel".
class PromptsAfterSignal : public Prompts {
 public:
  explicit PromptsAfterSignal(Prompts& shown) : shown_(shown) {}

  bool terminated() const { return terminated_; }
  void Terminate();

  void Message(QWidget* parent, const QString& title, const QString& text,
               MessageIcon icon) override;
  // After the signal, also one that closed the question, the close goes on: the changes are not
  // saved, and standard error says so.
  SaveAnswer AskSave(QWidget* parent, const QString& title, const QString& text) override;
  QString InputBox(QWidget* parent, const QString& title, const QString& prompt,
                   const QString& proposed) override;
  std::optional<QString> OpenFileName(QWidget* parent, const FileDialogRequest& request) override;
  std::optional<QString> SaveFileName(QWidget* parent, const FileDialogRequest& request) override;
  std::optional<FileChoice> SaveFileChoice(QWidget* parent, const FileDialogRequest& request,
                                           const SaveDialogOptions& options) override;
  int RunDialog(QDialog& dialog) override;
  void PrinterSetup(QWidget* parent) override;
  QPrinter* CurrentPrinter() override;

 private:
  static void Report(const QString& title, const QString& text);

  Prompts& shown_;
  bool terminated_ = false;
  std::vector<std::pair<QString, QString>> open_;  // title and text of each box up, in order
};

}  // namespace tolvane
