#pragma once
// The site window: a table of the antennas of a site, each written in the table or taken from a
// model file, each at its place on the site's plan, on one distance axis; and a table of the
// places where people are. While it is open the main window draws the site's summed curve with
// each antenna's own; closing it returns the main window to its fields.

#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "calc/site.hpp"
#include "files/site_file.hpp"
#include "files/site_loader.hpp"
#include "platform/prompts.hpp"
#include "study/feedback.hpp"

class QLineEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace tolvane {
class ReceptorTable;
}

namespace tolvane {

inline constexpr const char* kSiteFileFilter = "Tolvane Site, (*.toml)|*.toml|All Files, (*.*)|*.*";
inline constexpr const char* kSiteFileSuffix = "toml";
inline constexpr const char* kFromModelFile = "from model file";

// The table's columns.
enum SiteColumn {
  kSiteName,
  kSiteFrequency,
  kSiteModelFile,
  kSiteHorizontalErp,
  kSiteVerticalErp,
  kSiteHeight,
  kSiteType,
  kSiteElements,
  kSiteSpacing,
  kSiteX,
  kSiteY,
  kSiteAzimuthPattern,
  kSiteOrientation,
  kSiteColumns
};

class SiteWindow : public QWidget {
  Q_OBJECT
 public:
  struct Parts {
    Prompts& prompts;
    std::vector<std::string> antennaTypes;  // the pattern file's sections, Windows-1252
    std::string patternPath;
  };
  SiteWindow(Parts parts, QWidget* parent);
  ~SiteWindow() override;

  // Shown, or brought back, in front of the program's other windows and active.
  void ShowInFront();

  // A new site of one antenna on this axis.
  void StartWith(const SiteEntry& first, double distance, std::int16_t points);
  // Reads a site file; false after its message.
  bool Open(const std::string& path);
  // Writes the site; false after its message.
  bool Save(const std::string& path);
  const std::string& path() const { return path_; }
  // The Save Site dialog, offering the site's file.
  FileDialogRequest SaveRequest() const;

  // The site differs from its file, or has never been saved and has antennas.
  bool Modified() const;
  // Asks Save / Discard / Cancel when the site is modified; true when whatever was to happen
  // may go on (saved, discarded, or nothing to ask), false on Cancel or a save that failed.
  bool SettleChanges();
  // The changes were settled for the whole program's close: closing asks nothing more.
  void MarkSettled() { settled_ = true; }

  // The antennas with their patterns on the site's axis; nothing, with the reason, when a row
  // or the axis cannot be swept. Values taken as written that are likely not meant are warned
  // about through `feedback`.
  std::optional<std::vector<SiteAntenna>> Antennas(std::string& problem,
                                                   Feedback* feedback = nullptr) const;
  // The same with their places, patterns and the site's receptors and origin, for the plan.
  std::optional<LoadedSite> Load(std::string& problem, Feedback* feedback = nullptr) const;

  void CmdAdd();
  void CmdAddFromModelFile();
  void CmdRemove();

  // The picture under the plan, a whole path; empty for none. Save Site writes it.
  void SetBackground(const std::string& wholePath);
  const std::string& background() const { return background_; }

  QTableWidget* table() const { return table_; }
  ReceptorTable* receptorTable() const { return receptors_; }

 signals:
  // The main window's graph is to follow the table.
  void UpdateRequested();
  void Closed();

 protected:
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  int AddRow(const SiteEntry& entry, const std::string& modelFile);
  // The azimuth pattern as a whole path, or empty.
  void FillRow(int row, const SiteEntry& entry, const std::string& modelFile,
               const std::string& azimuthPattern = {});
  // The azimuth patterns' cells as the site file gives them: relative to its folder.
  void ShowPatternPaths();
  QString PatternText(const QString& wholePath) const;
  void SetAxis(double distance, std::int16_t points);
  // A numeric cell or axis field whose text is not a number gets its last number back, after
  // a message naming it and the text.
  void CheckCell(QTableWidgetItem* item);
  // An azimuth pattern typed in is taken relative to the site file's folder.
  void TakePattern(QTableWidgetItem* item);
  void CheckAxisField(QLineEdit* field);
  // Model files relative to the folder of `relativeTo`, or as whole paths without it.
  SiteDescription Description(const std::optional<std::string>& relativeTo) const;
  void Message(const QString& text);
  // The file's text of what the table holds, for comparing with what was read or written.
  std::string FileText() const;

  Prompts& prompts_;
  std::vector<std::string> antennaTypes_;
  std::string patternPath_;
  std::string path_;
  std::string savedText_;  // FileText() when the site was last read or written
  bool settled_ = false;
  QTableWidget* table_ = nullptr;
  QLineEdit* distance_ = nullptr;
  QLineEdit* points_ = nullptr;
  QString goodDistance_;
  QString goodPoints_;
  ReceptorTable* receptors_ = nullptr;
  // What the window has no place for, kept from the file opened.
  std::optional<SiteOrigin> origin_;
  std::string background_;
};

}  // namespace tolvane
