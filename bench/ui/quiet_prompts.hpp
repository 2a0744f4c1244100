/*
 * A caller fills answers before it triggers a command and reads messages and lastText afterwards;
 * file dialogs return no name, as if cancelled.
 */
#pragma once
// Prompts that show nothing: messages are counted, the input box answers from a list.

#include <QString>
#include <deque>

#include "platform/prompts.hpp"

namespace tolvane::bench {

class QuietPrompts : public Prompts {
 public:
  void Message(QWidget*, const QString& title, const QString& text, MessageIcon) override {
    ++messages;
    lastTitle = title;
    lastText = text;
  }
  // Answers are used front to back: with 2 and 8 queued, the first call returns 2, the second 8,
  // and a third a null string.
  QString InputBox(QWidget*, const QString&, const QString&, const QString&) override {
    if (answers.empty()) return {};
    QString a = answers.front();
    answers.pop_front();
    return a;
  }
  std::optional<QString> OpenFileName(QWidget*, const FileDialogRequest&) override { return {}; }
  std::optional<QString> SaveFileName(QWidget*, const FileDialogRequest&) override { return {}; }
  void PrinterSetup(QWidget*) override {}
  QPrinter* CurrentPrinter() override { return nullptr; }

  std::deque<QString> answers;
  int messages = 0;
  QString lastTitle;
  QString lastText;
};

}  // namespace tolvane::bench
