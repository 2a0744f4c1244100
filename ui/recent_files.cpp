/*
 * Keeps the list of recently used models and sites in the user's settings, shows it as a submenu
 * and reports each noted file to the desktop's XBEL list. The settings are the only store: a
 * change reads the list if it needs the old entries, alters it in memory, writes it back whole,
 * and then rebuilds the menu from what was written. The free functions do the reading, merging and
 * writing on what they are given, while RecentFiles ties them to the user's settings and the menu.
 * The desktop's list is shared with other programs, so it is merged element by element, and a
 * failure there leaves the menu's list as it is.
 */
#include "ui/recent_files.hpp"

#include <QAction>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>
#include <QUrl>
#include <exception>
#include <string>
#include <utility>

#include "files/safe_write.hpp"
#include "ui/user_settings.hpp"

namespace tolvane {

namespace {

constexpr const char* kSettingsArray = "RecentFiles";
constexpr const char* kApplicationName = "Tolvane";
constexpr const char* kApplicationExec = "tolvane-start %u";
constexpr const char* kBookmarkNamespace = "http://www.freedesktop.org/standards/desktop-bookmarks";
constexpr const char* kMimeNamespace = "http://www.freedesktop.org/standards/shared-mime-info";

// The same words are written and compared on reading, so a changed word makes entries stored under
// the old one be skipped.
QString KindName(RecentKind kind) {
  return kind == RecentKind::kSite ? QStringLiteral("site") : QStringLiteral("model");
}

// The first child element of parent named name (with its prefix, as the file writes it).
QDomElement Child(const QDomElement& parent, const QString& name) {
  // The list is parsed without namespace processing, so a prefix is simply part of the tag name
  // and has to match letter for letter.
  return parent.firstChildElement(name);
}

// QDomElement is a handle to a shared node: parent is passed by value, yet the appended child
// lands in the document itself.
QDomElement ChildOrNew(QDomDocument& doc, QDomElement parent, const QString& name) {
  QDomElement child = Child(parent, name);
  if (child.isNull()) child = parent.appendChild(doc.createElement(name)).toElement();
  return child;
}

// The freedesktop metadata block of a bookmark, made when it has none.
QDomElement Metadata(QDomDocument& doc, const QDomElement& bookmark) {
  QDomElement info = ChildOrNew(doc, bookmark, QStringLiteral("info"));
  for (QDomElement m = info.firstChildElement(QStringLiteral("metadata")); !m.isNull();
       m = m.nextSiblingElement(QStringLiteral("metadata"))) {
    // A bookmark can hold metadata blocks of several owners. Only the freedesktop one is taken, so
    // the others stay as they were.
    if (m.attribute(QStringLiteral("owner")) == QLatin1String("http://freedesktop.org")) return m;
  }
  QDomElement m = info.appendChild(doc.createElement(QStringLiteral("metadata"))).toElement();
  m.setAttribute(QStringLiteral("owner"), QStringLiteral("http://freedesktop.org"));
  return m;
}

}  // namespace

std::vector<RecentEntry> ReadRecentFiles(QSettings& settings) {
  std::vector<RecentEntry> entries;
  const int count = settings.beginReadArray(QString::fromLatin1(kSettingsArray));
  // The limit counts usable entries, not stored ones: of ten stored, with the first two lacking a
  // path, the third to the tenth are returned.
  for (int i = 0; i < count && static_cast<int>(entries.size()) < kMaxRecentFiles; ++i) {
    settings.setArrayIndex(i);
    const QString path = settings.value(QStringLiteral("path")).toString();
    const QString kind = settings.value(QStringLiteral("kind")).toString();
    if (path.isEmpty()) continue;
    if (kind == KindName(RecentKind::kModel)) {
      entries.push_back({path, RecentKind::kModel});
    } else if (kind == KindName(RecentKind::kSite)) {
      entries.push_back({path, RecentKind::kSite});
    }
  }
  settings.endArray();
  return entries;
}

void WriteRecentFiles(QSettings& settings, const std::vector<RecentEntry>& entries) {
  // The old array goes first, since writing three entries over five would leave the keys of the
  // fourth and fifth behind in the settings.
  settings.remove(QString::fromLatin1(kSettingsArray));
  settings.beginWriteArray(QString::fromLatin1(kSettingsArray), static_cast<int>(entries.size()));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    settings.setArrayIndex(static_cast<int>(i));
    settings.setValue(QStringLiteral("path"), entries[i].path);
    settings.setValue(QStringLiteral("kind"), KindName(entries[i].kind));
  }
  settings.endArray();
}

std::vector<RecentEntry> WithRecent(std::vector<RecentEntry> entries, const RecentEntry& entry) {
  // Only the path is compared, so a file noted again as the other kind replaces its old entry.
  // With eight entries, a new path makes nine and the last is dropped; a path already listed
  // leaves seven, then eight, and nothing is lost.
  std::erase_if(entries, [&](const RecentEntry& e) { return e.path == entry.path; });
  entries.insert(entries.begin(), entry);
  if (entries.size() > static_cast<std::size_t>(kMaxRecentFiles)) entries.resize(kMaxRecentFiles);
  return entries;
}

QString RecentlyUsedListPath() {
  QString base = qEnvironmentVariable("XDG_DATA_HOME");
  // An unset variable reads as an empty string, which is not absolute, so one test covers both
  // cases.
  if (!QDir::isAbsolutePath(base)) base = QDir::homePath() + QStringLiteral("/.local/share");
  return base + QStringLiteral("/recently-used.xbel");
}

bool AddToRecentlyUsedList(const QString& listPath, const QString& file, const QString& mimeType,
                           const QDateTime& now) {
  const std::string listBytes = QFile::encodeName(listPath).toStdString();
  QDomDocument doc;
  try {
    std::string old;
    // A missing list leaves old empty and is treated like a blank one: a new document is begun. A
    // list that exists but fails to read throws instead, and so is not mistaken for an empty one
    // and overwritten.
    if (QFileInfo::exists(listPath)) old = ReadFileLocked(listBytes);
    if (QByteArray::fromStdString(old).trimmed().isEmpty()) {
      doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"),
                                                      QStringLiteral("version=\"1.0\" "
                                                                     "encoding=\"UTF-8\"")));
      QDomElement root = doc.createElement(QStringLiteral("xbel"));
      root.setAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
      doc.appendChild(root);
    } else if (!doc.setContent(QByteArray::fromStdString(old), false) ||
               doc.documentElement().tagName() != QLatin1String("xbel")) {
      return false;  // somebody else's list, which we cannot read: theirs to keep
    }
  } catch (const std::exception&) {
    return false;
  }

  QDomElement root = doc.documentElement();
  // The prefixes this writer uses, declared where an older list lacks them.
  if (!root.hasAttribute(QStringLiteral("xmlns:bookmark"))) {
    root.setAttribute(QStringLiteral("xmlns:bookmark"), QString::fromLatin1(kBookmarkNamespace));
  }
  if (!root.hasAttribute(QStringLiteral("xmlns:mime"))) {
    root.setAttribute(QStringLiteral("xmlns:mime"), QString::fromLatin1(kMimeNamespace));
  }

  const QString href = QString::fromLatin1(QUrl::fromLocalFile(file).toEncoded());
  const QString stamp = now.toUTC().toString(Qt::ISODateWithMs);
  QDomElement bookmark;
  for (QDomElement b = root.firstChildElement(QStringLiteral("bookmark")); !b.isNull();
       b = b.nextSiblingElement(QStringLiteral("bookmark"))) {
    if (b.attribute(QStringLiteral("href")) == href) {
      bookmark = b;
      break;
    }
  }
  if (bookmark.isNull()) {
    bookmark = root.appendChild(doc.createElement(QStringLiteral("bookmark"))).toElement();
    bookmark.setAttribute(QStringLiteral("href"), href);
    // Set only for a new bookmark, so that the date of the first use survives later ones.
    bookmark.setAttribute(QStringLiteral("added"), stamp);
  }
  bookmark.setAttribute(QStringLiteral("modified"), stamp);
  bookmark.setAttribute(QStringLiteral("visited"), stamp);

  QDomElement metadata = Metadata(doc, bookmark);
  QDomElement mime = ChildOrNew(doc, metadata, QStringLiteral("mime:mime-type"));
  mime.setAttribute(QStringLiteral("type"), mimeType);
  QDomElement applications = ChildOrNew(doc, metadata, QStringLiteral("bookmark:applications"));
  QDomElement application;
  for (QDomElement a = applications.firstChildElement(QStringLiteral("bookmark:application"));
       !a.isNull(); a = a.nextSiblingElement(QStringLiteral("bookmark:application"))) {
    // Other programs' entries for the same file sit beside ours and are left alone.
    if (a.attribute(QStringLiteral("name")) == QLatin1String(kApplicationName)) {
      application = a;
      break;
    }
  }
  // A new entry starts from 0 and is stored as 1; a stored 4 becomes 5. A count that is absent or
  // not a number reads as 0, so it also becomes 1.
  int count = 0;
  if (application.isNull()) {
    application =
        applications.appendChild(doc.createElement(QStringLiteral("bookmark:application")))
            .toElement();
    application.setAttribute(QStringLiteral("name"), QString::fromLatin1(kApplicationName));
  } else {
    count = application.attribute(QStringLiteral("count")).toInt();
  }
  application.setAttribute(QStringLiteral("exec"), QString::fromLatin1(kApplicationExec));
  application.setAttribute(QStringLiteral("modified"), stamp);
  application.setAttribute(QStringLiteral("count"), QString::number(count + 1));

  try {
    // The data folder may not exist yet, and the list cannot be put into a folder that is not
    // there.
    QDir().mkpath(QFileInfo(listPath).absolutePath());
    ReplaceFileAtomically(listBytes, doc.toByteArray(2).toStdString());
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

RecentFiles::RecentFiles(QMenu* menu, std::function<void(const RecentEntry&)> open, QObject* parent)
    : QObject(parent), menu_(menu), open_(std::move(open)) {
  menu_->setObjectName(QStringLiteral("mOpenRecent"));
  menu_->menuAction()->setObjectName(QStringLiteral("mOpenRecent"));
  menu_->setAccessibleName(QStringLiteral("Open Recent"));
  menu_->setAccessibleDescription(
      QStringLiteral("The models and sites last opened or saved, newest first"));
  // Comes last because it fills menu_ from the settings, so the submenu is right before the first
  // file is noted.
  Rebuild();
}

std::vector<RecentEntry> RecentFiles::entries() const {
  QSettings settings = UserSettings();
  return ReadRecentFiles(settings);
}

void RecentFiles::Store(const std::vector<RecentEntry>& entries) {
  QSettings settings = UserSettings();
  WriteRecentFiles(settings, entries);
  // Has to follow the write: Rebuild reads the entries back through a QSettings of its own. Qt
  // shows one instance's changes to others on the same store in the process at once, so it need
  // not wait for a sync.
  Rebuild();
}

void RecentFiles::Note(const QString& path, RecentKind kind) {
  // Made absolute before storing, so that the entry still holds after the working directory
  // changes and two spellings relative to different folders do not become two entries.
  const QString absolute = QFileInfo(path).absoluteFilePath();
  Store(WithRecent(entries(), {absolute, kind}));
  AddToRecentlyUsedList(
      RecentlyUsedListPath(), absolute,
      QString::fromLatin1(kind == RecentKind::kSite ? kSiteMimeType : kModelMimeType),
      QDateTime::currentDateTimeUtc());
}

// Expects the path as stored. One that matches no entry removes nothing, though the list is still
// written and the menu rebuilt.
void RecentFiles::Forget(const QString& path) {
  std::vector<RecentEntry> list = entries();
  std::erase_if(list, [&](const RecentEntry& e) { return e.path == path; });
  Store(list);
}

void RecentFiles::Clear() { Store({}); }

void RecentFiles::Rebuild() {
  // Removed rather than deleted at once: the action being carried out may be one of them.
  for (QAction* old : menu_->actions()) {
    menu_->removeAction(old);
    // The old action remains a child of the menu until the event loop deletes it; with its name
    // cleared, a search for mRecent1 finds only the new one.
    old->setObjectName(QString());
    old->deleteLater();
  }
  const std::vector<RecentEntry> list = entries();
  for (std::size_t i = 0; i < list.size(); ++i) {
    const RecentEntry& entry = list[i];
    // In second place, R&D.tol is shown as "&2 R&&D.tol". The name is filled in after the number,
    // so a %1 within it is not taken for a placeholder.
    const QString name = QFileInfo(entry.path).fileName();
    // The number is the access key; an ampersand in a name stays one.
    QString text = QStringLiteral("&%1 %2").arg(i + 1).arg(
        QString(name).replace(QLatin1Char('&'), QStringLiteral("&&")));
    if (entry.kind == RecentKind::kSite) text += QStringLiteral(" (site)");
    QAction* action = menu_->addAction(text);
    action->setObjectName(QStringLiteral("mRecent%1").arg(i + 1));
    action->setToolTip(entry.path);
    action->setStatusTip(entry.path);
    // The entry is captured by value, because list is gone by the time the command is chosen.
    connect(action, &QAction::triggered, this, [this, entry] { open_(entry); });
  }
  menu_->addSeparator();
  QAction* clear = menu_->addAction(QStringLiteral("&Clear Recent"));
  clear->setObjectName(QStringLiteral("mClearRecent"));
  clear->setEnabled(!list.empty());
  connect(clear, &QAction::triggered, this, &RecentFiles::Clear);
}

}  // namespace tolvane
