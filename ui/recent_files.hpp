#pragma once
// File > Open Recent: the models and sites last opened or saved, newest first, kept in the
// user's preferences, and each one also handed to the desktop's recently-used list.

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

class QAction;
class QMenu;
class QSettings;

namespace tolvane {

enum class RecentKind { kModel, kSite };

struct RecentEntry {
  QString path;
  RecentKind kind = RecentKind::kModel;
  bool operator==(const RecentEntry&) const = default;
};

inline constexpr int kMaxRecentFiles = 8;
inline constexpr const char* kModelMimeType = "application/x-tolvane-model";
inline constexpr const char* kSiteMimeType = "application/toml";

// The list as stored; entries that cannot be used (no path, an unknown kind) are skipped.
std::vector<RecentEntry> ReadRecentFiles(QSettings& settings);
void WriteRecentFiles(QSettings& settings, const std::vector<RecentEntry>& entries);
// entry first, any older mention of its path gone, at most kMaxRecentFiles kept.
std::vector<RecentEntry> WithRecent(std::vector<RecentEntry> entries, const RecentEntry& entry);

// $XDG_DATA_HOME/recently-used.xbel, with ~/.local/share when it is unset or not absolute.
QString RecentlyUsedListPath();
// Adds file (absolute) to the XBEL list at listPath, or marks it visited and modified again:
// read, merged, and replaced atomically. A list that cannot be read as XBEL is left as it is.
// False when nothing was written; the desktop's list is a convenience, so callers stay silent.
bool AddToRecentlyUsedList(const QString& listPath, const QString& file, const QString& mimeType,
                           const QDateTime& now);

// What a file dropped onto the main window is: a model (by its suffix .TOL or its first
// line), a site (.toml), or a pattern to import (.ANT, .MSI, .PLN); nothing else is taken.
enum class DroppedFile { kNone, kModel, kSite, kPattern };
DroppedFile ClassifyDroppedFile(const QString& path);

// The submenu with one command per entry and Clear Recent at its end.
class RecentFiles : public QObject {
  Q_OBJECT
 public:
  // open carries a chosen entry out (and calls Forget when its file is gone).
  RecentFiles(QMenu* menu, std::function<void(const RecentEntry&)> open, QObject* parent);

  QMenu* menu() const { return menu_; }
  std::vector<RecentEntry> entries() const;
  // A file opened or saved: first in the list, and in the desktop's list.
  void Note(const QString& path, RecentKind kind);
  void Forget(const QString& path);
  void Clear();

 private:
  void Store(const std::vector<RecentEntry>& entries);
  void Rebuild();

  QMenu* menu_;
  std::function<void(const RecentEntry&)> open_;
};

}  // namespace tolvane
