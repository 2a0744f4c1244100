/*
 * Plays the user in tests: every prompt is first logged in calls, then answered from a queue or by
 * a callback the test has set. Logging comes first so that even an unexpected prompt can be found
 * in calls afterwards. Open and save dialogs draw on the same fileAnswers queue, so a test must
 * queue its answers in the order in which the dialogs will appear.
 */
#include "tests/support/fake_prompts.hpp"

#include <gtest/gtest.h>

#include <QDialog>

namespace tolvane::testing {

FakePrompts::FakePrompts() = default;
FakePrompts::~FakePrompts() = default;

void FakePrompts::Message(QWidget* parent, const QString& title, const QString& text,
                          MessageIcon icon) {
  // The values are matched to PromptCall's fields by position, so reordering those fields affects
  // every initialiser here.
  PromptCall call{PromptCall::Message, title, text, icon, {}, {}, {}};
  call.parent = parent;
  calls.push_back(call);
  // The callback gets the local copy, not the entry in calls, because a further prompt raised
  // inside it may reallocate that vector.
  if (onMessage) onMessage(call);
}

SaveAnswer FakePrompts::AskSave(QWidget*, const QString& title, const QString& text) {
  calls.push_back({PromptCall::SaveQuestion, title, text, MessageIcon::None, {}, {}, {}});
  if (saveAnswers.empty()) {
    ADD_FAILURE() << "unexpected question: " << text.toStdString();
    return SaveAnswer::Cancel;
  }
  const SaveAnswer answer = saveAnswers.front();
  saveAnswers.pop_front();
  return answer;
}

QString FakePrompts::InputBox(QWidget*, const QString& title, const QString& prompt,
                              const QString& proposed) {
  calls.push_back({PromptCall::InputBox, title, prompt, MessageIcon::None, proposed, {}, {}});
  if (inputAnswers.empty()) {
    ADD_FAILURE() << "unexpected input box: " << title.toStdString();
    return QString();
  }
  QString answer = inputAnswers.front();
  inputAnswers.pop_front();
  return answer;
}

std::optional<QString> FakePrompts::OpenFileName(QWidget*, const FileDialogRequest& request) {
  calls.push_back({PromptCall::OpenFile, request.title, {}, MessageIcon::None, {}, request, {}});
  if (fileAnswers.empty()) {
    ADD_FAILURE() << "unexpected open dialog";
    return std::nullopt;
  }
  std::optional<QString> answer;
  // Swapping takes the answer out without copying it. A queued nullopt is a planned cancel, and
  // unlike an empty queue it records no failure.
  answer.swap(fileAnswers.front());
  fileAnswers.pop_front();
  return answer;
}

std::optional<QString> FakePrompts::SaveFileName(QWidget*, const FileDialogRequest& request) {
  calls.push_back({PromptCall::SaveFile, request.title, {}, MessageIcon::None, {}, request, {}});
  if (fileAnswers.empty()) {
    ADD_FAILURE() << "unexpected save dialog";
    return std::nullopt;
  }
  std::optional<QString> answer;
  answer.swap(fileAnswers.front());
  fileAnswers.pop_front();
  return answer;
}

std::optional<FileChoice> FakePrompts::SaveFileChoice(QWidget* parent,
                                                      const FileDialogRequest& request,
                                                      const SaveDialogOptions& options) {
  std::optional<FileChoice> choice = Prompts::SaveFileChoice(parent, request, options);
  // The base version must have logged its call through SaveFileName by now, since the options are
  // attached to the newest entry.
  calls.back().saveOptions = options;
  if (!filterAnswers.empty()) {
    if (choice) choice->filter = filterAnswers.front();
    // Dropped even after a cancel, so the queue stays in step with the dialogs: with 2 and 1
    // queued and the first dialog cancelled, the second reports 1.
    filterAnswers.pop_front();
  }
  return choice;
}

int FakePrompts::RunDialog(QDialog& dialog) {
  calls.push_back({PromptCall::Dialog, dialog.windowTitle(), {}, MessageIcon::None, {}, {}, {}});
  // Shown without a modal loop of its own, so control comes straight back and onDialog can work on
  // the open dialog.
  dialog.show();
  if (onDialog) {
    onDialog(dialog);
  } else {
    ADD_FAILURE() << "unexpected dialog: " << dialog.windowTitle().toStdString();
  }
  // A dialog the callback accepted is already hidden and keeps its result; one left open ends as
  // rejected.
  if (dialog.isVisible()) dialog.reject();
  return dialog.result();
}

void FakePrompts::PrinterSetup(QWidget* parent) {
  calls.push_back({PromptCall::PrinterSetup, {}, {}, MessageIcon::None, {}, {}, {}});
  if (onPrinterSetup) onPrinterSetup(parent);
}

QPrinter* FakePrompts::CurrentPrinter() {
  // Tested first, so a printer created earlier is withheld too.
  if (noPrinter_) return nullptr;
  if (!printer_) {
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer_->setOutputFormat(QPrinter::PdfFormat);
    if (!pdfPath_.isEmpty()) printer_->setOutputFileName(pdfPath_);
  }
  return printer_.get();
}

void FakePrompts::PrintToPdf(const QString& path) {
  pdfPath_ = path;
  noPrinter_ = false;
  // A printer that already exists is redirected here; otherwise CurrentPrinter applies the stored
  // path when it creates one.
  if (printer_) printer_->setOutputFileName(path);
}

std::vector<PromptCall> FakePrompts::SaveQuestions() const {
  std::vector<PromptCall> out;
  for (const auto& c : calls) {
    if (c.kind == PromptCall::SaveQuestion) out.push_back(c);
  }
  return out;
}

std::vector<PromptCall> FakePrompts::Messages() const {
  std::vector<PromptCall> out;
  for (const auto& c : calls) {
    if (c.kind == PromptCall::Message) out.push_back(c);
  }
  return out;
}

}  // namespace tolvane::testing
