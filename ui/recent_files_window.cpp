// The main window's side of File > Open Recent and of files dropped onto it: each opens as the
// File menu's command for its kind would after its dialog.
#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include "common/messages.hpp"
#include "platform/prompts.hpp"
#include "platform/qt_text.hpp"
#include "ui/main_window.hpp"
#include "ui/recent_files.hpp"

namespace tolvane {

namespace {

// The first bytes of every model file, as the desktop's type definition recognises it.
constexpr std::string_view kModelFirstLine = "Distance (meters)  = ";

}  // namespace

DroppedFile ClassifyDroppedFile(const QString& path) {
  const QFileInfo info(path);
  if (!info.isFile()) return DroppedFile::kNone;
  const QString suffix = info.suffix().toLower();
  if (suffix == QLatin1String("tol")) return DroppedFile::kModel;
  if (suffix == QLatin1String("toml")) return DroppedFile::kSite;
  if (suffix == QLatin1String("ant") || suffix == QLatin1String("msi") ||
      suffix == QLatin1String("pln")) {
    return DroppedFile::kPattern;
  }
  QFile file(path);
  if (file.open(QIODevice::ReadOnly)) {
    const QByteArray head = file.read(static_cast<qint64>(kModelFirstLine.size()));
    if (head.toStdString() == kModelFirstLine) return DroppedFile::kModel;
  }
  return DroppedFile::kNone;
}

void MainWindow::CreateRecentMenu() {
  recent_ = new RecentFiles(
      menus_.mOpenRecent, [this](const RecentEntry& entry) { OpenRecent(entry); }, this);
}

void MainWindow::NoteRecent(const QString& path, RecentKind kind) {
  if (recent_) recent_->Note(path, kind);
}

void MainWindow::OpenRecent(const RecentEntry& entry) {
  if (!QFileInfo(entry.path).isFile()) {
    recent_->Forget(entry.path);
    prompts_.Message(this, QString::fromUtf8(kProgramTitle),
                     QStringLiteral("%1 cannot be found. It has been removed from the list of "
                                    "recent files.")
                         .arg(entry.path),
                     MessageIcon::None);
    return;
  }
  if (entry.kind == RecentKind::kSite) {
    OpenSitePath(entry.path);
  } else {
    OpenModelPath(entry.path);
  }
}

// ---- Drag and drop ----

namespace {

// The one local file a drag carries, or nothing.
QString DraggedFile(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return {};
  const QList<QUrl> urls = data->urls();
  if (urls.size() != 1 || !urls.front().isLocalFile()) return {};
  return urls.front().toLocalFile();
}

}  // namespace

bool MainWindow::TakeFileDrag(QEvent* e) {
  switch (e->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      break;
    default:
      return false;
  }
  auto* drop = static_cast<QDropEvent*>(e);
  if (drop->mimeData() == nullptr || !drop->mimeData()->hasUrls()) return false;
  if (e->type() == QEvent::DragEnter) {
    dragEnterEvent(static_cast<QDragEnterEvent*>(e));
  } else if (e->type() == QEvent::DragMove) {
    dragMoveEvent(static_cast<QDragMoveEvent*>(e));
  } else {
    dropEvent(drop);
  }
  return true;
}

void MainWindow::dragEnterEvent(QDragEnterEvent* e) {
  if (ClassifyDroppedFile(DraggedFile(e->mimeData())) != DroppedFile::kNone) {
    e->acceptProposedAction();
  } else {
    e->ignore();
  }
}

void MainWindow::dragMoveEvent(QDragMoveEvent* e) {
  if (ClassifyDroppedFile(DraggedFile(e->mimeData())) != DroppedFile::kNone) {
    e->acceptProposedAction();
  } else {
    e->ignore();
  }
}

void MainWindow::dropEvent(QDropEvent* e) {
  const QString path = DraggedFile(e->mimeData());
  const DroppedFile kind = ClassifyDroppedFile(path);
  if (kind == DroppedFile::kNone) {
    e->ignore();
    return;
  }
  e->acceptProposedAction();
  // From the event loop: the file manager that dragged it is not kept waiting on the messages
  // and dialogs the file may bring.
  QTimer::singleShot(0, this, [this, path, kind] {
    if (QApplication::activeModalWidget() != nullptr) return;
    switch (kind) {
      case DroppedFile::kModel:
        OpenModelPath(path);
        break;
      case DroppedFile::kSite:
        OpenSitePath(path);
        break;
      case DroppedFile::kPattern:
        ImportPatternFrom(path);
        break;
      case DroppedFile::kNone:
        break;
    }
  });
}

}  // namespace tolvane
