#include "ui/DirBrowser.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QStorageInfo>
#include <QTimer>

namespace quarvel::ui {

void fillDriveList(QComboBox* box) {
  const QSignalBlocker quiet(box);
  const QString chosen = box->currentData().toString();
  box->clear();
  for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
    if (!v.isValid() || !v.isReady()) continue;
    const QString root = v.rootPath();
    const QString name = v.displayName() == root
                             ? root
                             : root + QStringLiteral("  [") + v.displayName() + QLatin1Char(']');
    if (root == QStringLiteral("/"))
      box->insertItem(0, name, root);
    else
      box->addItem(name, root);
  }
  const int keep = box->findData(chosen);
  if (keep >= 0) box->setCurrentIndex(keep);
}

void showDriveOf(QComboBox* box, const QString& dir) {
  const QString path = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
  int best = -1;
  qsizetype bestLength = -1;
  for (int i = 0; i < box->count(); ++i) {
    const QString root = box->itemData(i).toString();
    const bool holds = root == QStringLiteral("/") || path == root ||
                       path.startsWith(root.endsWith('/') ? root : root + QLatin1Char('/'));
    if (holds && root.size() > bestLength) {
      best = i;
      bestLength = root.size();
    }
  }
  if (best < 0) return;
  const QSignalBlocker quiet(box);
  box->setCurrentIndex(best);
}

bool driveReadable(const QString& root) {
  const QFileInfo info(root);
  return !root.isEmpty() && info.isDir() && info.isReadable();
}

void showFolderTree(QTreeView* view, QFileSystemModel* model) {
  model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  model->setRootPath(QStringLiteral("/"));
  view->setModel(model);
  view->setHeaderHidden(true);
  for (int col = 1; col < model->columnCount(); ++col) view->hideColumn(col);
  view->setRootIndex(model->index(QStringLiteral("/")));
}

DirTree::DirTree(QTreeView* view) : view_(view), model_(new QFileSystemModel(view)) {
  showFolderTree(view_, model_);
  // Rows of the folders above the current one arrive in the background, in any
  // order, and push it out of view; follow it until the user goes elsewhere.
  QObject::connect(model_, &QFileSystemModel::directoryLoaded, view_, [this](const QString& path) {
    const bool above = pending_ == path || path == QStringLiteral("/") ||
                       pending_.startsWith(path + QLatin1Char('/'));
    if (!above) return;
    // After the view has laid out the new rows, which it does when events run next.
    QTimer::singleShot(0, view_, [this] {
      if (view_->currentIndex().isValid())
        view_->scrollTo(view_->currentIndex(), QAbstractItemView::PositionAtCenter);
    });
  });
  QObject::connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, view_,
                   [this](const QModelIndex& now) {
                     if (model_->filePath(now) != pending_) pending_.clear();
                   });
}

bool DirTree::setDirectory(const QString& dir) {
  if (!QFileInfo(dir).isDir()) return false;
  const QModelIndex index = model_->index(QDir::cleanPath(QFileInfo(dir).absoluteFilePath()));
  if (!index.isValid()) return false;
  pending_ = model_->filePath(index);
  view_->setCurrentIndex(index);
  view_->expand(index);
  view_->scrollTo(index, QAbstractItemView::PositionAtCenter);
  return true;
}

QString DirTree::directory() const {
  const QModelIndex index = view_->currentIndex();
  return index.isValid() ? model_->filePath(index) : QString();
}

}  // namespace quarvel::ui
