/*
 * Holds the default behaviour of Prompts, a check for typed numbers, and PromptsAfterSignal, which
 * stands in front of another Prompts object, shown_. Until Terminate is called, questions are
 * passed on to shown_; afterwards they are answered without asking and messages go to the standard
 * error stream, while CurrentPrinter is passed on either way. Message keeps the texts on show in
 * open_, from which Terminate reports them before it closes the boxes.
 */
#include "platform/prompts.hpp"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QWidget>
#include <cstdio>

#include "common/lenient_number.hpp"

namespace tolvane {

std::optional<FileChoice> Prompts::SaveFileChoice(QWidget* parent, const FileDialogRequest& request,
                                                  const SaveDialogOptions& options) {
  const std::optional<QString> path = SaveFileName(parent, request);
  if (!path) return std::nullopt;
  FileChoice choice{*path, 0};
  // The suffix is what follows the last dot, compared without regard to case. When none matches,
  // the filter stays 0, the first one.
  const QString suffix = QFileInfo(*path).suffix();
  for (int i = 0; i < options.filterSuffixes.size(); ++i) {
    if (suffix.compare(options.filterSuffixes[i], Qt::CaseInsensitive) == 0) {
      choice.filter = i;
      break;
    }
  }
  return choice;
}

SaveAnswer Prompts::AskSave(QWidget*, const QString&, const QString&) { return SaveAnswer::Cancel; }

int Prompts::RunDialog(QDialog& dialog) { return dialog.exec(); }

std::optional<double> NumberAnswer(Prompts& prompts, QWidget* parent, const QString& field,
                                   const QString& answer) {
  if (std::optional<double> v = ParseExactNumber(answer.trimmed().toStdString())) return v;
  // Both texts go in with a single call of arg, so a "%1" typed in the answer stays as typed.
  prompts.Message(parent, QStringLiteral("Not a Number."),
                  QStringLiteral("The %1 \"%2\" is not a number.  Please enter it in digits, with "
                                 "\".\" as the decimal point.")
                      .arg(field, answer),
                  MessageIcon::None);
  return std::nullopt;
}

void PromptsAfterSignal::Terminate() {
  if (terminated_) return;
  // Set before the boxes close, because an AskSave still waiting for its box checks it on return.
  terminated_ = true;
  for (const auto& [title, text] : open_) Report(title, text);
  // Each closed box hands the turn to the one below it, or to nothing.
  for (int i = 0; i < 16; ++i) {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) break;
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
      dialog->reject();
    } else {
      modal->close();
    }
  }
}

void PromptsAfterSignal::Message(QWidget* parent, const QString& title, const QString& text,
                                 MessageIcon icon) {
  if (terminated_) {
    Report(title, text);
    return;
  }
  // Works as a stack: a message that opens while another is on show is added last and removed
  // first.
  open_.emplace_back(title, text);
  shown_.Message(parent, title, text, icon);
  open_.pop_back();
}

SaveAnswer PromptsAfterSignal::AskSave(QWidget* parent, const QString& title, const QString& text) {
  if (!terminated_) {
    const SaveAnswer answer = shown_.AskSave(parent, title, text);
    // Terminate may have closed the box while it was on show, and then its answer is not the
    // user's choice.
    if (!terminated_) return answer;
  }
  Report(title, text + QStringLiteral("\nNot saved: the program was told to end."));
  return SaveAnswer::Discard;
}

QString PromptsAfterSignal::InputBox(QWidget* parent, const QString& title, const QString& prompt,
                                     const QString& proposed) {
  return terminated_ ? QString() : shown_.InputBox(parent, title, prompt, proposed);
}

std::optional<QString> PromptsAfterSignal::OpenFileName(QWidget* parent,
                                                        const FileDialogRequest& request) {
  if (terminated_) return std::nullopt;
  return shown_.OpenFileName(parent, request);
}

std::optional<QString> PromptsAfterSignal::SaveFileName(QWidget* parent,
                                                        const FileDialogRequest& request) {
  if (terminated_) return std::nullopt;
  return shown_.SaveFileName(parent, request);
}

std::optional<FileChoice> PromptsAfterSignal::SaveFileChoice(QWidget* parent,
                                                             const FileDialogRequest& request,
                                                             const SaveDialogOptions& options) {
  if (terminated_) return std::nullopt;
  return shown_.SaveFileChoice(parent, request, options);
}

int PromptsAfterSignal::RunDialog(QDialog& dialog) {
  return terminated_ ? static_cast<int>(QDialog::Rejected) : shown_.RunDialog(dialog);
}

void PromptsAfterSignal::PrinterSetup(QWidget* parent) {
  if (!terminated_) shown_.PrinterSetup(parent);
}

QPrinter* PromptsAfterSignal::CurrentPrinter() { return shown_.CurrentPrinter(); }

void PromptsAfterSignal::Report(const QString& title, const QString& text) {
  QString lines = text;
  // The pairs go first; replacing single carriage returns before them would turn each pair into
  // two line breaks.
  lines.replace(QLatin1String("\r\n"), QLatin1String("\n"))
      .replace(QLatin1Char('\r'), QLatin1Char('\n'));
  std::fprintf(stderr, "tolvane: %s\n%s\n", title.toUtf8().constData(), lines.toUtf8().constData());
}

}  // namespace tolvane
