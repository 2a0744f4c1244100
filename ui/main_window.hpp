#pragma once
// Form1, the program's main window.

#include <QMainWindow>
#include <string>

namespace tolvane {

class Prompts;

// Recorded once at start-up; every data file is workingDirectory + baseName + extension.
struct ProgramPaths {
  std::string workingDirectory;      // ends in "/"
  std::string baseName;              // program file name without directory and extension
  std::string systemFilesDirectory;  // ends in "/"
};

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  MainWindow(ProgramPaths paths, Prompts& prompts, QWidget* parent = nullptr);
  ~MainWindow() override;

  // The window's load: the antenna types from the pattern file, then the settings file.
  // False when the pattern file could not be read: the "Fatal Error" message has been shown
  // and the caller ends the program at once, without showing the window and without
  // writing the settings file.
  bool Load();

  // Brings the window back when a second copy of the program was started.
  void RestoreFromSecondStart();

  const ProgramPaths& paths() const;
};

}  // namespace tolvane
