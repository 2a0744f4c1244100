#pragma once
#include <cstddef>
// Form3: the curve file as a list, the line of the largest power density highlighted.

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <optional>

#include "calc/density_units.hpp"
#include "files/curve_file.hpp"

class QAction;
class QFrame;
class QListView;
class QMenu;
class QStringListModel;

namespace tolvane {

class Prompts;

// The list shows the first lines of the curve file, as many as a sweep writes at most.
inline constexpr int kMaxDataListLines = static_cast<int>(kMaxCurveLines);

struct DataListContents {
  QStringList entries;  // "distance<TAB>power<TAB>"
  int maximumLine = 0;  // first line whose power exceeds all before it and 0; 0 when none does
};

// The unit a site's list shows its summed curve in, named in the window's title. A plain
// model's list has none: it shows the curve file as it stands.
struct DataListUnit {
  DensityUnit unit = DensityUnit::MicrowattsPerCm2;
  std::optional<double> generalPublicLimit;  // uW/cm^2, for a percent
};

// Reads the curve file. A missing, unreadable or damaged file gives no entries (or those of
// its lines that hold two numbers), never a failure. With a unit the powers are given in it.
DataListContents ReadDataList(const std::string& curveFilePath,
                              const std::optional<DataListUnit>& unit = std::nullopt);

// The resize rule, in twips of the window's outer size.
struct DataListLayout {
  int windowHeight;  // raised to the minimum
  int panelWidth, panelHeight;
  int listWidth, listHeight;
};
inline constexpr int kDataListMinimumHeight = 1140;
DataListLayout LayoutDataList(int outerWidth, int outerHeight);

class DataList : public QMainWindow {
  Q_OBJECT

 public:
  DataList(const std::string& curveFilePath, Prompts& prompts, QWidget* mainWindow,
           std::optional<DataListUnit> unit = std::nullopt);

  QFrame* Panel3D1;
  QListView* List1;
  QMenu* mFile;
  QAction* mHelp;
  QAction* mBlank;
  QAction* mPrint;
  QAction* mBlank2;
  QAction* mExit;

  // Fills the list from the curve file; the first showing does it.
  void FillList();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ApplyLayout();

  std::string curveFilePath_;
  std::optional<DataListUnit> unit_;
  Prompts& prompts_;
  QStringListModel* model_;
  bool filled_ = false;
};

}  // namespace tolvane
