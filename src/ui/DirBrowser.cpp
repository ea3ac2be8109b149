#include "ui/DirBrowser.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStorageInfo>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>

#include "core/dir_picker.h"
#include "ui/QtDialogs.h"

namespace quarvel::ui {
namespace fs = std::filesystem;
namespace {

// Where an item keeps the native bytes of its name or path.
constexpr int kNativeRole = Qt::UserRole + 1;
// Marks the stand-in child of a folder whose folders are not read yet.
constexpr int kUnreadRole = Qt::UserRole + 2;

}  // namespace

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

void showFileNames(QListWidget* list, const std::vector<std::string>& names) {
  list->clear();
  for (const std::string& name : names) {
    auto* item = new QListWidgetItem(fromPath(name), list);
    item->setData(kNativeRole, QByteArray::fromStdString(name));
  }
}

std::string fileNameOf(const QListWidgetItem* item) {
  return item->data(kNativeRole).toByteArray().toStdString();
}

std::vector<std::string> fileNames(const QListWidget* list) {
  std::vector<std::string> names;
  for (int i = 0; i < list->count(); ++i) names.push_back(fileNameOf(list->item(i)));
  return names;
}

// ---- FolderTree -------------------------------------------------------------

FolderTree::FolderTree(QWidget* parent, const char* treeName)
    : QWidget(parent), model_(new QStandardItemModel(this)) {
  setObjectName(QString::fromLatin1(treeName) + QStringLiteral("Box"));
  // The tree first in the focus order, so a dialog opens with the tree in hand
  // and Enter there is the dialog's.
  view_ = new QTreeView(this);
  view_->setObjectName(QString::fromLatin1(treeName));
  path_ = new QLineEdit(this);
  path_->setObjectName(QString::fromLatin1(treeName) + QStringLiteral("Path"));
  path_->setPlaceholderText(QStringLiteral("Folder path (Ctrl+L)"));
  path_->setToolTip(QStringLiteral(
      "The folder shown. Type a path and press Enter to go there (Ctrl+L); Tab completes."));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(path_);
  layout->addWidget(view_, 1);

  top_ = folderItem("/", "/");
  model_->appendRow(top_);
  populate(top_, false);
  view_->setModel(model_);
  view_->setHeaderHidden(true);
  // Deep folders in a narrow tree scroll sideways rather than lose their names.
  view_->setIndentation(12);
  view_->header()->setStretchLastSection(false);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view_->expand(top_->index());

  connect(view_, &QTreeView::expanded, this,
          [this](const QModelIndex& i) { populate(model_->itemFromIndex(i), false); });
  connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
    path_->setText(fromPath(directory()));
    emit directoryChanged();
  });
  path_->installEventFilter(this);
  view_->installEventFilter(this);
  auto* focusPath = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_L), this);
  focusPath->setContext(Qt::WindowShortcut);
  connect(focusPath, &QShortcut::activated, this, [this] { focusPathBox(); });
}

void FolderTree::focusPathBox() {
  path_->setFocus(Qt::ShortcutFocusReason);
  path_->selectAll();
}

bool FolderTree::shown(const fs::path& folder) const {
  const std::string name = folder.filename().native();
  if (name.empty() || name[0] != '.') return true;
  const std::string& f = folder.native();
  for (const fs::path& r : revealed_) {
    const std::string& s = r.native();
    if (s == f || (s.size() > f.size() && s.compare(0, f.size(), f) == 0 && s[f.size()] == '/'))
      return true;
  }
  return false;
}

QStandardItem* FolderTree::folderItem(const fs::path& path, const std::string& name) {
  auto* item = new QStandardItem(fromPath(name));
  item->setEditable(false);
  item->setData(QByteArray::fromStdString(path.native()), kNativeRole);
  // Unread until opened; the stand-in child gives it the sign that it opens.
  auto* unread = new QStandardItem;
  unread->setData(true, kUnreadRole);
  item->appendRow(unread);
  return item;
}

void FolderTree::populate(QStandardItem* item, bool again) {
  if (!item) return;
  const bool unread = item->rowCount() == 1 && item->child(0)->data(kUnreadRole).toBool();
  if (!unread && !again) return;
  const fs::path dir(item->data(kNativeRole).toByteArray().toStdString());
  item->removeRows(0, item->rowCount());
  QList<QStandardItem*> rows;
  for (const std::string& name : listFolders(dir)) {
    const fs::path child = dir / name;
    if (shown(child)) rows.append(folderItem(child, name));
  }
  item->appendRows(rows);  // one insertion for the view, not one per folder
}

bool FolderTree::setDirectory(const fs::path& dir) {
  if (dir.empty()) return false;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return false;
  const fs::path target = directoryAnswer(dir);
  // A hidden folder asked for shows, with the hidden ones above it.
  for (fs::path p = target; p.has_relative_path(); p = p.parent_path()) {
    const std::string name = p.filename().native();
    if (!name.empty() && name[0] == '.') {
      revealed_.push_back(target);
      break;
    }
  }
  QStandardItem* item = top_;
  fs::path at = "/";
  for (const fs::path& part : target.relative_path()) {
    if (part.empty()) continue;
    at /= part;
    QStandardItem* next = nullptr;
    for (int attempt = 0; attempt < 2 && !next; ++attempt) {
      populate(item, attempt > 0);  // read again when a folder is new or was hidden
      for (int r = 0; r < item->rowCount() && !next; ++r)
        if (item->child(r)->data(kNativeRole).toByteArray().toStdString() == at.native())
          next = item->child(r);
    }
    if (!next) return false;
    view_->expand(item->index());
    item = next;
  }
  populate(item, false);
  view_->setCurrentIndex(item->index());
  view_->expand(item->index());
  // A hidden tree is brought into view when it shows (its event filter): laying
  // it out now would measure every row for nothing.
  if (view_->isVisible()) bringCurrentIntoView();
  return true;
}

void FolderTree::bringCurrentIntoView() {
  const QModelIndex index = view_->currentIndex();
  if (!index.isValid()) return;
  view_->scrollTo(index, QAbstractItemView::PositionAtCenter);
  // Sideways to where the folder's name begins, not to the end of the widest row.
  QScrollBar* side = view_->horizontalScrollBar();
  const int x = view_->visualRect(index).left() + side->value();
  side->setValue(std::max(0, x - 2 * view_->indentation()));
}

fs::path FolderTree::directory() const {
  const QModelIndex i = view_->currentIndex();
  if (!i.isValid()) return {};
  return fs::path(i.data(kNativeRole).toByteArray().toStdString());
}

void FolderTree::rereadCurrent() {
  const QModelIndex i = view_->currentIndex();
  if (!i.isValid()) return;
  populate(model_->itemFromIndex(i), true);
  view_->expand(i);
}

fs::path FolderTree::typedPath() const {
  QString text = path_->text().trimmed();
  if (text == QStringLiteral("~") || text.startsWith(QStringLiteral("~/")))
    text = QDir::homePath() + text.mid(1);
  fs::path p = toPath(text);
  if (p.is_relative()) p = (directory().empty() ? fs::current_path() : directory()) / p;
  return p;
}

bool FolderTree::goToTyped() {
  if (setDirectory(typedPath())) {
    path_->setText(fromPath(directory()));  // also when the folder was current already
    return true;
  }
  QApplication::beep();
  QToolTip::showText(path_->mapToGlobal(QPoint(0, path_->height())),
                     QStringLiteral("No such folder: ") + path_->text(), path_);
  return false;
}

bool FolderTree::completeTyped() {
  const QString text = path_->text();
  if (text.isEmpty()) return false;
  const fs::path typed = typedPath();
  // "…/ro" completes within "…/"; "…/" lists what lies in it.
  const bool inside = text.endsWith(QLatin1Char('/'));
  const fs::path dir = inside ? typed : typed.parent_path();
  const std::string prefix = inside ? std::string() : typed.filename().native();
  std::vector<std::string> matches;
  for (const std::string& name : listFolders(dir)) {
    // Hidden folders only for a prefix that asks for them.
    if (name[0] == '.' && (prefix.empty() || prefix[0] != '.')) continue;
    if (name.compare(0, prefix.size(), prefix) == 0) matches.push_back(name);
  }
  if (matches.empty()) return false;
  std::string common = matches.front();
  for (const std::string& m : matches) {
    size_t n = 0;
    while (n < common.size() && n < m.size() && common[n] == m[n]) ++n;
    common.resize(n);
  }
  const QString base = inside ? text : text.left(text.lastIndexOf(QLatin1Char('/')) + 1);
  QString completed = base + fromPath(common);
  if (matches.size() == 1) completed += QLatin1Char('/');
  if (completed != text) {
    path_->setText(completed);
    return true;
  }
  // Nothing more in common: show what there is to choose from.
  QStringList names;
  for (const std::string& m : matches) names << fromPath(m);
  QToolTip::showText(path_->mapToGlobal(QPoint(0, path_->height())), names.join('\n'), path_);
  return true;
}

bool FolderTree::eventFilter(QObject* watched, QEvent* event) {
  if (watched == path_ && event->type() == QEvent::KeyPress) {
    const auto* k = static_cast<QKeyEvent*>(event);
    if (k->key() == Qt::Key_Tab && k->modifiers() == Qt::NoModifier) return completeTyped();
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      // A path typed is gone to and the key ends there; the path of the current
      // folder left as it is lets Enter do what it does in the window (Okay).
      if (path_->text() == fromPath(directory())) return false;
      goToTyped();
      return true;
    }
  }
  if (watched == view_ && event->type() == QEvent::Show) {
    // Sized to its rows only once seen: a hidden tree would measure every row
    // it reads for nothing, as the main window's does at every start.
    view_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    view_->resizeColumnToContents(0);
    // A tree laid out while hidden had no room to scroll in: into view now, and
    // again once the window's layout has given it its final size.
    bringCurrentIntoView();
    QMetaObject::invokeMethod(
        this, [this] { bringCurrentIntoView(); }, Qt::QueuedConnection);
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace quarvel::ui
