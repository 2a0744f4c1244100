#pragma once
// Form2: prints an image of the main window or the graph alone, and opens the printer setup.

#include <QMainWindow>
#include <QString>
#include <optional>

class QAction;
class QFrame;
class QGroupBox;
class QMenu;
class QPushButton;
class QRadioButton;

namespace tolvane {

class Prompts;
class PrintTarget;

class PrintDialog : public QMainWindow {
  Q_OBJECT

 public:
  PrintDialog(PrintTarget& target, Prompts& prompts);

  QPushButton* Command3D1;  // &Print
  QPushButton* Command3D3;  // &Setup...
  QPushButton* Command3D2;  // &Cancel
  QGroupBox* Frame3D1;
  QRadioButton* Option3D1;  // &Screen
  QRadioButton* Option3D2;  // &Graph
  QRadioButton* Option3D3;  // &High Res., never selectable
  QMenu* MenuHelp;
  QAction* MenuScreen;
  QAction* MenuGraph;

 private:
  void Print();
  void Setup();

  PrintTarget& target_;
  Prompts& prompts_;
};

// The printouts themselves. Each answers the message text of a failure, or nothing.
std::optional<QString> PrintWindowImage(PrintTarget& target, Prompts& prompts);
std::optional<QString> PrintGraphOnly(PrintTarget& target, Prompts& prompts);

}  // namespace tolvane
