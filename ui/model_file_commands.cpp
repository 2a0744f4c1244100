/*
 * Reads and writes model files for the window and remembers which file the current model belongs
 * to. Reading goes into the sink and writing takes the model from `current`, so no copy of the
 * model itself is held here. Open and CmdSaveAs store the file's path with the model's text at
 * that moment, and ModelName compares that text with the present one. Failures of reading and
 * writing end in a message box and do not reach the caller as exceptions of the kinds caught here.
 */
#include "ui/model_file_commands.hpp"

#include <QFileInfo>
#include <QWidget>
#include <new>
#include <optional>

#include "common/messages.hpp"
#include "files/save_as_file.hpp"
#include "platform/prompts.hpp"
#include "platform/qt_text.hpp"

namespace tolvane {

ModelFileCommands::ModelFileCommands(Parts parts) : parts_(std::move(parts)) {}

bool ModelFileCommands::Load(const std::string& path) {
  std::optional<ModelLoadFailure> error;
  try {
    ReadModelFile(path, parts_.sink);
  } catch (const ModelLoadFailure& failure) {
    error = failure;
  } catch (const std::bad_alloc&) {
    // Running out of memory is turned into the same kind of error, so that one message below
    // serves both.
    error.emplace(" PreOpen " + path, Failure(FailureKind::OutOfMemory));
  }
  if (error) {
    parts_.prompts.Message(&parts_.window, QString::fromUtf8(kProgramTitle),
                           FromPathBytes(LoadingErrorText(*error)), MessageIcon::None);
  }
  return !error;
}

bool ModelFileCommands::Save(const std::string& path) {
  try {
    WriteModelFile(path, parts_.current());
    return true;
  } catch (const Failure& failure) {
    parts_.prompts.Message(&parts_.window, QString::fromUtf8(kProgramTitle),
                           FromPathBytes(DiskErrorText(path, failure)), MessageIcon::None);
    return false;
  }
}

FileDialogRequest ModelFileCommands::Request(const QString& title) const {
  return {title, QString::fromLatin1(kModelFileFilter), QString::fromLatin1(kModelFileSuffix),
          rememberedFileName_};
}

void ModelFileCommands::CmdOpen() {
  const std::optional<QString> chosen =
      parts_.prompts.OpenFileName(&parts_.window, Request(QStringLiteral("File Open")));
  if (chosen) Open(*chosen);
}

bool ModelFileCommands::Open(const QString& path) {
  // Remembered before the reading, so the next dialog offers this name even if the file fails.
  rememberedFileName_ = path;
  const bool whole = Load(PathBytes(path));
  // A model read only in part is not the file's.
  modelFile_ = whole ? path : QString();
  // Taken from the window's model after the reading and not from the file, so a file written in
  // another form does not count as changed.
  modelFileText_ = ModelFileText(parts_.current());
  if (whole) emit FileUsed(path);
  // Sent after a failure too, because the sink may already have received part of the model.
  emit Opened();
  return whole;
}

void ModelFileCommands::CmdSaveAs() {
  const std::optional<QString> chosen =
      parts_.prompts.SaveFileName(&parts_.window, Request(QStringLiteral("File Save As")));
  const QString title = QString::fromUtf8(kProgramTitle);
  if (!chosen) {
    parts_.prompts.Message(&parts_.window, title,
                           FromPathBytes(SaveAsErrorText(CancelledSaveAsError())),
                           MessageIcon::None);
    return;
  }
  rememberedFileName_ = *chosen;
  const std::string path = PathBytes(*chosen);
  // One copy serves both the file and the text remembered below, so the two cannot differ.
  const ModelValues model = parts_.current();
  std::optional<SaveAsFailure> error;
  try {
    WriteSaveAsFile(path, model, parts_.curveFilePath, parts_.baseName);
  } catch (const SaveAsFailure& failure) {
    error = failure;
  } catch (const std::bad_alloc&) {
    error.emplace(std::string(), Failure(FailureKind::OutOfMemory));
  }
  // A failure in the model's own lines shows two boxes: the disk error first, then the Save As
  // error that follows for each failure.
  if (error && error->modelLinesFailed()) {
    parts_.prompts.Message(&parts_.window, title, FromPathBytes(DiskErrorText(path, *error)),
                           MessageIcon::None);
  }
  if (error) {
    parts_.prompts.Message(&parts_.window, title, FromPathBytes(SaveAsErrorText(*error)),
                           MessageIcon::None);
  } else {
    // Only a complete save changes the file the model belongs to; after a failure the earlier one
    // stays.
    modelFile_ = *chosen;
    modelFileText_ = ModelFileText(model);
    emit FileUsed(*chosen);
  }
}

QString ModelFileCommands::ModelName() const {
  if (modelFile_.isEmpty()) return QString();
  QString name = QFileInfo(modelFile_).fileName();
  // The texts are compared, not the edits counted, so changing a value back removes the note.
  if (ModelFileText(parts_.current()) != modelFileText_) name += QStringLiteral(" (changed since)");
  return name;
}

QString ModelFileCommands::ExportBaseName() const {
  // Only the last suffix is dropped: "mast.v2.TOL" gives "mast.v2".
  return modelFile_.isEmpty() ? FromPathBytes(parts_.baseName)
                              : QFileInfo(modelFile_).completeBaseName();
}

}  // namespace tolvane
