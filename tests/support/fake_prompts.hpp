#pragma once
// A scripted stand-in for every modal prompt: records each call and answers from queues.
// A prompt asked with an empty queue records a test failure and answers "cancel", so a
// test fails instead of hanging.

#include <QPrinter>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/prompts.hpp"

namespace tolvane::testing {

struct PromptCall {
  enum Kind { Message, InputBox, OpenFile, SaveFile, PrinterSetup, Dialog, SaveQuestion } kind;
  QString title;  // a dialog's: its window title
  QString text;   // message text or input prompt
  MessageIcon icon = MessageIcon::None;
  QString proposed;                              // input box
  FileDialogRequest request;                     // file dialogs
  std::optional<SaveDialogOptions> saveOptions;  // save dialogs of a file the program makes
  QWidget* parent = nullptr;                     // the window a message is shown over
};

class FakePrompts : public Prompts {
 public:
  FakePrompts();
  ~FakePrompts() override;

  void Message(QWidget* parent, const QString& title, const QString& text,
               MessageIcon icon) override;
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

  // Answers, in order. An empty input answer or a nullopt file answer is "cancel".
  std::deque<QString> inputAnswers;
  std::deque<SaveAnswer> saveAnswers;
  std::deque<std::optional<QString>> fileAnswers;
  // The filter entry a save dialog reports; without one, the entry the answer's suffix names.
  std::deque<int> filterAnswers;

  // Runs while a message is "shown" (the state the user sees behind the box).
  std::function<void(const PromptCall&)> onMessage;
  // Stands in for the user of a dialog of the program's own: it is shown, this runs (it
  // fills the dialog in and presses its buttons), and a dialog still open is then cancelled.
  std::function<void(QDialog& dialog)> onDialog;
  // Stands in for the system print dialog (its own modal loop and whatever it pops up).
  std::function<void(QWidget* parent)> onPrinterSetup;

  std::vector<PromptCall> calls;
  std::vector<PromptCall> Messages() const;
  std::vector<PromptCall> SaveQuestions() const;
  void Clear() { calls.clear(); }

  // Printing goes to a PDF file; SetNoPrinter() makes CurrentPrinter() answer nullptr.
  void PrintToPdf(const QString& path);
  void SetNoPrinter() { noPrinter_ = true; }
  QString pdfPath() const { return pdfPath_; }

 private:
  std::unique_ptr<QPrinter> printer_;
  QString pdfPath_;
  bool noPrinter_ = false;
};

}  // namespace tolvane::testing
