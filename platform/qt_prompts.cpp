#include "platform/qt_prompts.hpp"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinterInfo>

namespace tolvane {

namespace {
// About sixty characters of the program's font a line.
constexpr int kInputPromptWidth = 420;

// The filter entry whose suffix a name carries, or -1.
int EntryOfSuffix(const QStringList& suffixes, const QString& suffix) {
  for (int i = 0; i < suffixes.size(); ++i) {
    if (suffix.compare(suffixes[i], Qt::CaseInsensitive) == 0) return i;
  }
  return -1;
}

// A file name without any '.' gets the suffix of the entry chosen (the default one for an
// entry without a suffix of its own, such as "All Files").
QString WithEntrySuffix(const QString& path, int entry, const QStringList& suffixes,
                        const QString& defaultSuffix) {
  const QFileInfo info(path);
  if (info.fileName().isEmpty() || info.fileName().contains(QLatin1Char('.'))) return path;
  const QString suffix = entry >= 0 && entry < suffixes.size() ? suffixes[entry] : defaultSuffix;
  return suffix.isEmpty() ? path : path + QLatin1Char('.') + suffix;
}

// Yes or No, No being the default, as a slip of the Enter key must not cost a file.
bool ReplaceAnswered(QWidget* parent, const QString& title, const QString& path) {
  const QFileInfo info(path);
  QMessageBox box(QMessageBox::Question, title,
                  QStringLiteral("%1 already exists in %2.\nDo you want to replace it?")
                      .arg(info.fileName(), QDir::toNativeSeparators(info.absolutePath())),
                  QMessageBox::Yes | QMessageBox::No, parent);
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(QMessageBox::No);
  box.setEscapeButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

}  // namespace

QString DisplayText(const QString& text) {
  QString s = text;
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return s;
}

QStringList QtFilters(const QString& filterText) {
  const QStringList parts = filterText.split(QLatin1Char('|'));
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString description = parts[i].trimmed();
    // Qt reads the patterns from a parenthesised group at the end of the entry.
    int open = description.lastIndexOf(QLatin1Char('('));
    if (open > 0 && description.endsWith(QLatin1Char(')'))) {
      description = description.left(open).trimmed();
    }
    QStringList patterns;
    for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      if (p == QLatin1String("*.*")) {
        patterns << QStringLiteral("*");  // every file, with or without an extension
      } else {
        patterns << p;
        if (p.toLower() != p) patterns << p.toLower();  // Linux names are case-sensitive
      }
    }
    filters << description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                   QLatin1Char(')');
  }
  return filters;
}

QtPrompts::QtPrompts() = default;
QtPrompts::~QtPrompts() = default;

QPrinter& QtPrompts::Printer() {
  // Made when printing is first asked for: a printer loads the print system's plugin and asks
  // it for the default printer, which the start of the window does not need.
  if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  return *printer_;
}

void QtPrompts::Message(QWidget* parent, const QString& title, const QString& text,
                        MessageIcon icon) {
  QMessageBox box(icon == MessageIcon::Information ? QMessageBox::Information : QMessageBox::NoIcon,
                  title, DisplayText(text), QMessageBox::Ok, parent);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

SaveAnswer QtPrompts::AskSave(QWidget* parent, const QString& title, const QString& text) {
  QMessageBox box(QMessageBox::Warning, title, DisplayText(text),
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(QMessageBox::Save);
  box.setEscapeButton(QMessageBox::Cancel);
  switch (box.exec()) {
    case QMessageBox::Save:
      return SaveAnswer::Save;
    case QMessageBox::Discard:
      return SaveAnswer::Discard;
    default:
      return SaveAnswer::Cancel;
  }
}

QString QtPrompts::InputBox(QWidget* parent, const QString& title, const QString& prompt,
                            const QString& proposed) {
  QInputDialog dialog(parent);
  dialog.setWindowTitle(title);
  dialog.setLabelText(DisplayText(prompt));
  dialog.setTextValue(proposed);
  dialog.setInputMode(QInputDialog::TextInput);
  // A long prompt wraps, so the box and its buttons fit a small screen.
  if (auto* label = dialog.findChild<QLabel*>()) {
    label->setWordWrap(true);
    label->setMinimumWidth(kInputPromptWidth);
    label->setMaximumWidth(kInputPromptWidth);
  }
  if (dialog.exec() != QDialog::Accepted) return QString();
  return dialog.textValue();
}

std::optional<FileChoice> QtPrompts::RunFileDialog(QWidget* parent,
                                                   const FileDialogRequest& request, bool save,
                                                   const SaveDialogOptions* options, int entry) {
  QFileDialog dialog(parent, request.title);
  const QStringList filters = QtFilters(request.filter);
  dialog.setNameFilters(filters);
  if (!filters.isEmpty()) {
    dialog.selectNameFilter(filters.value(entry >= 0 && entry < filters.size() ? entry : 0));
  }
  dialog.setDefaultSuffix(request.defaultSuffix);
  if (options && !options->filterSuffixes.isEmpty()) {
    // A name typed without an extension gets the one of the entry the user picked.
    const QStringList suffixes = options->filterSuffixes;
    if (entry >= 0 && entry < suffixes.size()) dialog.setDefaultSuffix(suffixes[entry]);
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog, filters, suffixes](const QString& filter) {
                       const qsizetype i = filters.indexOf(filter);
                       if (i >= 0 && i < suffixes.size()) dialog.setDefaultSuffix(suffixes[i]);
                     });
  }
  if (save) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Model files are replaced without asking, as the program always did; the files the
    // program makes are asked about once the whole name is known (SaveFileChoice).
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // No check that the chosen file exists: the model reader reports a missing one itself.
    dialog.setFileMode(QFileDialog::AnyFile);
  }
  if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty() || files.first().isEmpty()) return std::nullopt;
  const qsizetype filter = filters.indexOf(dialog.selectedNameFilter());
  return FileChoice{files.first(), filter < 0 ? 0 : static_cast<int>(filter)};
}

std::optional<QString> QtPrompts::OpenFileName(QWidget* parent, const FileDialogRequest& request) {
  if (auto choice = RunFileDialog(parent, request, false, nullptr, -1)) return choice->path;
  return std::nullopt;
}

std::optional<QString> QtPrompts::SaveFileName(QWidget* parent, const FileDialogRequest& request) {
  if (auto choice = RunFileDialog(parent, request, true, nullptr, -1)) return choice->path;
  return std::nullopt;
}

std::optional<FileChoice> QtPrompts::SaveFileChoice(QWidget* parent,
                                                    const FileDialogRequest& request,
                                                    const SaveDialogOptions& options) {
  FileDialogRequest ask = request;
  int entry = EntryOfSuffix(options.filterSuffixes, QFileInfo(request.fileName).suffix());
  for (;;) {
    std::optional<FileChoice> choice = RunFileDialog(parent, ask, true, &options, entry);
    if (!choice) return std::nullopt;
    // Whatever the dialog did with the name (a platform's own dialog may leave it bare).
    choice->path = WithEntrySuffix(choice->path, choice->filter, options.filterSuffixes,
                                   request.defaultSuffix);
    if (!options.confirmReplace || !QFileInfo::exists(choice->path) ||
        ReplaceAnswered(parent, request.title, choice->path)) {
      return choice;
    }
    // No: back to the dialog, as the user left it.
    ask.fileName = choice->path;
    entry = choice->filter;
  }
}

void QtPrompts::PrinterSetup(QWidget* parent) {
  QPrintDialog dialog(&Printer(), parent);
  if (dialog.exec() == QDialog::Accepted) printerChosen_ = true;
}

QPrinter* QtPrompts::CurrentPrinter() {
  // Without any printer on the machine there is nothing to print on, unless the user chose
  // to print into a file in the print dialog.
  QPrinter& printer = Printer();
  if (printer.outputFileName().isEmpty() && QPrinterInfo::availablePrinters().isEmpty()) {
    return nullptr;
  }
  return &printer;
}

}  // namespace tolvane
