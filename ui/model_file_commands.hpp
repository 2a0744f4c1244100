#pragma once
// The model's files from the window: the settings file read at start and written at exit,
// File > Open and Save As, and the model file last opened or saved, which the report and the
// exports name. Each failure is said in its own message box here.

#include <QObject>
#include <QString>
#include <functional>
#include <string>

#include "files/model_file.hpp"
#include "platform/prompts.hpp"

class QWidget;

namespace tolvane {

inline constexpr const char* kModelFileFilter = "Tolvane, (*.TOL)|*.TOL|All Files, (*.*)|*.*";
inline constexpr const char* kModelFileSuffix = "TOL";

class ModelFileCommands : public QObject {
  Q_OBJECT
 public:
  struct Parts {
    QWidget& window;
    Prompts& prompts;
    ModelSink& sink;                       // where a model read goes
    std::function<ModelValues()> current;  // the model the window holds
    std::string curveFilePath;             // Save As copies the last curve
    std::string baseName;                  // the program's
  };
  explicit ModelFileCommands(Parts parts);

  // Read and write a model file, showing their own failures. Each is false when it failed.
  bool Load(const std::string& path);
  bool Save(const std::string& path);

  void CmdOpen();
  void CmdSaveAs();
  // A model file opened as File > Open does after its dialog; false when it was not read whole.
  bool Open(const QString& path);

  // The model file last opened or saved, with a note when the model has changed since; empty
  // when there is none.
  QString ModelName() const;
  // The name exported files are offered under: the model file's, else the program's.
  QString ExportBaseName() const;
  // The name the file dialogs offer; every sweep clears it.
  const QString& rememberedFileName() const { return rememberedFileName_; }
  void ForgetFileName() { rememberedFileName_.clear(); }

 signals:
  // A model file was opened or saved whole.
  void FileUsed(const QString& path);
  // A model was read (whole or in part): the graph is to follow it.
  void Opened();

 private:
  // A file dialog of model files, offering the name remembered.
  FileDialogRequest Request(const QString& title) const;

  Parts parts_;
  QString rememberedFileName_;
  // The model file last opened or saved, and its nine lines as they were then.
  QString modelFile_;
  std::string modelFileText_;
};

}  // namespace tolvane
