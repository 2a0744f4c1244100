#pragma once
// File > Import Antenna Pattern: a measured elevation pattern (an MSI file or a table) turned
// into one more antenna type at the end of the working directory's pattern file. The dialog
// reads the chosen files at once, plots the two tables the type will hold and the measured
// points, and writes nothing until OK; every fault names the file and the line.

#include <QDialog>
#include <QString>
#include <optional>
#include <string>

#include "calc/pattern_table.hpp"
#include "files/pattern_append.hpp"
#include "files/pattern_import.hpp"

class QCheckBox;
class QCustomPlot;
class QDialogButtonBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tolvane {

class Prompts;

inline constexpr const char* kImportPatternTitle = "Import Antenna Pattern";
// The inputs' file dialog entries. Pattern files of the program (.ANT) are no input.
inline constexpr const char* kMeasuredPatternFilter =
    "Pattern Files, (*.MSI;*.PLN;*.CSV;*.TXT)|*.MSI;*.PLN;*.CSV;*.TXT|All Files, (*.*)|*.*";

class ImportPatternDialog : public QDialog {
  Q_OBJECT
 public:
  // target: the pattern file to append to, in the file system's encoding.
  ImportPatternDialog(QWidget* parent, Prompts& prompts, std::string target);
  ~ImportPatternDialog() override;

  // The tables the type will hold as the program reads them back, once the inputs convert.
  const std::optional<PatternTable>& writtenTable() const { return written_; }
  // What was appended, once OK has written the file.
  const std::optional<AppendResult>& appended() const { return appended_; }
  // What the dialog says about the inputs: a description, or what is wrong.
  QString statusText() const;

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void CreateControls();
  void ConnectAll();
  void ShowSourceRows();
  void Browse(QLineEdit* field);
  // Reads the chosen files and converts them; report shows a fault in a message box too.
  // False when what the fields name could not be read.
  bool Reload(bool report);
  // Checks the name against the pattern file as it is now, and says what OK would do.
  void Recheck();
  void Plot();
  void ImportClicked();
  bool BothFromOneFile() const;
  TableUnit Unit() const;
  QString DefaultName() const;
  std::string NameBytes() const;
  void Report(const QString& text);

  Prompts& prompts_;
  std::string target_;

  QRadioButton* OptBoth = nullptr;
  QRadioButton* OptSeparate = nullptr;
  QLabel* LblBoth = nullptr;
  QLabel* LblHorizontal = nullptr;
  QLabel* LblVertical = nullptr;
  QLineEdit* TxtBoth = nullptr;
  QLineEdit* TxtHorizontal = nullptr;
  QLineEdit* TxtVertical = nullptr;
  QPushButton* CmdBrowseBoth = nullptr;
  QPushButton* CmdBrowseHorizontal = nullptr;
  QPushButton* CmdBrowseVertical = nullptr;
  QCheckBox* ChkDb = nullptr;
  QCheckBox* ChkNormalise = nullptr;
  QCustomPlot* PatternPlot = nullptr;
  QLabel* LblSource = nullptr;
  QLineEdit* TxtName = nullptr;
  QLabel* LblResult = nullptr;
  QDialogButtonBox* Buttons = nullptr;

  // The inputs as last read; the second only for separate files.
  std::optional<MeasuredPattern> first_;
  std::optional<MeasuredPattern> second_;
  double scale_ = 1;
  std::optional<PatternTable> table_;
  std::optional<PatternTable> written_;
  std::optional<AppendResult> appended_;
  // A name typed by the user is kept when the inputs change; an empty one is filled again.
  bool nameTyped_ = false;
  bool okToImport_ = false;
};

}  // namespace tolvane
