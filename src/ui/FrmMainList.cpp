// The ROM list of the main window and the per-ROM panel beside it.
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QSignalBlocker>

#include "core/codepage.h"
#include "romlist/panel.h"
#include "romlist/stats.h"
#include "ui/CartUsageBar.h"
#include "ui/FrmMain.h"
#include "ui/WidgetKit.h"

namespace quarvel::ui {
namespace {

// A drag of List1's own rows, not files from the desktop.
bool isRowDrag(const QMimeData* m) {
  return !m->hasUrls() && m->hasFormat(QStringLiteral("application/x-qabstractitemmodeldatalist"));
}

// A row shows the whole stored title, padding included.
QString rowText(const RomEntry& e) { return qs(cp1252ToUtf8(e.Title.str())); }

}  // namespace

int FrmMain::currentRow() const {
  const int row = List1->currentRow();
  return row >= 0 && row < s_.roms.count() ? row : -1;
}

void FrmMain::setRomCount() {
  Label2->setText(QStringLiteral("ROMs: ") + QString::number(List1->count()));
}

void FrmMain::RefreshList() {
  const int remembered = List1->currentRow();
  QStringList rows;
  for (const Bytes& title : romlist::listRows(s_.roms)) rows << qs(cp1252ToUtf8(title));
  {
    const QSignalBlocker quiet(List1);
    List1->clear();
    List1->addItems(rows);
  }
  // Selecting the row again refills the panel from the buffer.
  if (remembered >= 0 && remembered < List1->count())
    List1->setCurrentRow(remembered, QItemSelectionModel::ClearAndSelect);
  setRomCount();
}

void FrmMain::appendRow(int slot) { List1->addItem(rowText(s_.roms[slot])); }

void FrmMain::calcstats() {
  // Drawn before any over-size warning, so the message stands over the new totals.
  romlist::calcstats(
      s_, ui_, emulatorPath(), cSplash->isChecked(), [this](const romlist::Totals& t) {
        lnum->setText(QString::number(List1->count()));
        Label8->setText(qs(t.megabitsText()));
        lblgrbyte->setText(qs(t.megabytesText()));
        // Without a usable cart size there is nothing to measure against: an
        // empty box rather than a stale drawing.
        if (t.cartRatio) {
          const romlist::CartBar bar = romlist::cartBar(*t.cartRatio, pCart->width());
          pCart->setFill(bar.red, bar.width);
        } else {
          pCart->clearFill();
        }
      });
}

void FrmMain::onListClick() {
  // Typing into another row's boxes is another step, even for the same row later.
  s_.history.breakMerge();
  const int row = currentRow();
  if (row < 0) return;
  const romlist::PanelFacts p = romlist::panelFacts(s_, row);
  panelLoading_ = true;
  Text1->setText(qs(p.title));
  onCodefindChange();
  showRomCodes(p.bigListIndex);
  lblrinfo->setText(qs(p.information));
  // Not in the database: the game list turns to the games of the row's first letter.
  if (p.bigListIndex < 0) tCodefind->setText(List1->item(row)->text().left(1));
  showFlagBoxes(p.boxes);
  tFol->setText(qs(p.follow));
  panelLoading_ = false;

  rsize->setText(qs(p.rsize));
  rbitsize->setText(qs(p.rbitsize));
  // The entry's game as it is now: showing its codes may just have chosen it.
  const int game = s_.roms[row].HackGame;
  selectGameRow(game >= 1 && game < gg1->count() ? game : 0);
  lblmap->setText(qs(p.mapper));
  lblMapName->setText(qs(p.mapperName));
  lblcrc32->setText(qs(p.crc));
  lblsram->setText(qs(p.sram));
  const QString file = qs(p.fileName);
  lblfname->setText(lblfname->fontMetrics().elidedText(file, Qt::ElideMiddle, lblfname->width()));
  lblfname->setToolTip(file);
}

void FrmMain::showFlagBoxes(const romlist::FlagBoxes& b) {
  cflag0->setChecked(b.cflag0);
  cflag1->setChecked(b.cflag1);
  cflag2->setChecked(b.cflag2);
  cflag5->setChecked(b.cflag5);
  cflag5b->setChecked(b.cflag5b);
}

void FrmMain::onTitleChanged(const QString& text) {
  const int row = currentRow();
  if (panelLoading_ || row < 0) return;
  // Stored at once; the list row shows it after Enter.
  // The keys typed into one row's title are one step.
  const ListEdit edit(s_.history, s_.roms, "Title Edit", "title " + std::to_string(row));
  romlist::setTitleFromUtf8(s_.roms[row], text.toStdString());
}

void FrmMain::onFollowChanged(const QString& text) {
  const int row = currentRow();
  if (panelLoading_ || row < 0) return;
  const ListEdit edit(s_.history, s_.roms, "Follow Edit", "follow " + std::to_string(row));
  romlist::setFollowFromText(s_.roms[row], text.toStdString());
}

void FrmMain::ResetBits() {
  const int row = currentRow();
  if (panelLoading_ || row < 0) return;
  romlist::FlagBoxes b;
  b.cflag0 = cflag0->isChecked();
  b.cflag1 = cflag1->isChecked();
  b.cflag2 = cflag2->isChecked();
  b.cflag5 = cflag5->isChecked();
  b.cflag5b = cflag5b->isChecked();
  const ListEdit edit(s_.history, s_.roms, "Flag Edit");
  s_.roms[row].Flags = romlist::ResetBits(b);
}

void FrmMain::onFlagClick() { ResetBits(); }

void FrmMain::onFollowPairClick(QCheckBox* box, QCheckBox* other, bool checked) {
  // While a selection fills the panel the pair is set directly, both boxes at once.
  if (panelLoading_) return;
  if (checked || followGuard_) {
    if (!followGuard_) {
      followGuard_ = true;
      other->setChecked(false);  // its own handler only clears the guard and recomputes
    }
    followGuard_ = false;
    ResetBits();
  } else {
    // The active box cannot be unticked: one of the two always holds.
    followGuard_ = true;
    box->setChecked(true);
  }
}

void FrmMain::onSaveClick() {
  if (panelLoading_) return;
  cSaveSlot->setEnabled(cSave->isChecked());
  const int row = currentRow();
  const ListEdit edit(s_.history, s_.roms, "Save Slot Edit");
  if (!cSave->isChecked() && row >= 0) s_.roms[row].SaveSlot = 0;
}

void FrmMain::moveCurrent(int by) {
  const int row = currentRow();
  std::optional<int> moved;
  {
    const ListEdit edit(s_.history, s_.roms, "Move");
    moved = by < 0 ? romlist::moveUp(s_.roms, row) : romlist::moveDown(s_.roms, row);
  }
  if (!moved) return;
  RefreshList();
  List1->setCurrentRow(*moved, QItemSelectionModel::ClearAndSelect);
}

void FrmMain::dropRow(QPoint pos) {
  const int from = currentRow();
  const int n = s_.roms.count();
  if (from < 0) return;
  // Dropped on a row's upper half the entry goes before it, on its lower half after it.
  const QModelIndex at = List1->indexAt(pos);
  int before = n;
  if (at.isValid()) {
    const QRect r = List1->visualRect(at);
    before = at.row() + (pos.y() >= r.center().y() ? 1 : 0);
  }
  const int to = before > from ? before - 1 : before;
  std::optional<int> moved;
  {
    const ListEdit edit(s_.history, s_.roms, "Move");
    moved = romlist::moveRow(s_.roms, from, to);
  }
  RefreshList();
  if (moved) List1->setCurrentRow(*moved, QItemSelectionModel::ClearAndSelect);
}

void FrmMain::dragMoveEvent(QDragMoveEvent* event) {
  if (event->mimeData()->hasUrls() && !busy()) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
  }
}

void FrmMain::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

void FrmMain::dropEvent(QDropEvent* event) {
  if (!event->mimeData()->hasUrls() || busy()) return;
  event->setDropAction(Qt::CopyAction);
  event->accept();
  const QList<QUrl> urls = event->mimeData()->urls();
  QMetaObject::invokeMethod(
      this, [this, urls] { guarded([&] { dropFiles(urls); }); }, Qt::QueuedConnection);
}

void FrmMain::deleteSelected() {
  std::vector<int> rows;
  for (const QModelIndex& i : List1->selectionModel()->selectedRows()) rows.push_back(i.row());
  if (rows.empty()) return;
  {
    const ListEdit edit(s_.history, s_.roms, "Delete");
    romlist::deleteRows(s_.roms, rows);
  }
  RefreshList();
  calcstats();
}

void FrmMain::selectAll() { List1->selectAll(); }

void FrmMain::popupListMenuAtCurrentRow() {
  const int row = currentRow();
  if (row < 0 || busy()) return;
  const QRect r = List1->visualRect(List1->model()->index(row, 0));
  m_list1->popup(List1->viewport()->mapToGlobal(r.bottomLeft()));
}

bool FrmMain::eventFilter(QObject* watched, QEvent* event) {
  // The Menu key and Shift+F10 open the pop-up menu under the current row.
  if (watched == List1 && event->type() == QEvent::ContextMenu &&
      static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
    popupListMenuAtCurrentRow();
    return true;
  }
  if (watched == List1 && event->type() == QEvent::KeyPress) {
    const auto* k = static_cast<QKeyEvent*>(event);
    if (k->key() == Qt::Key_F10 && k->modifiers() == Qt::ShiftModifier) {
      popupListMenuAtCurrentRow();
      return true;
    }
  }
  if (watched == List1 && event->type() == QEvent::KeyRelease && !busy()) {
    const auto* k = static_cast<QKeyEvent*>(event);
    const auto mods = k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (k->key() == Qt::Key_A && mods != Qt::NoModifier) {
      selectAll();
    } else if (k->key() == Qt::Key_1 && mods == Qt::ControlModifier) {
      guarded([this] { moveCurrent(-1); });
    } else if (k->key() == Qt::Key_2 && mods == Qt::ControlModifier) {
      guarded([this] { moveCurrent(1); });
    } else if (k->key() == Qt::Key_Delete) {
      guarded([this] { deleteSelected(); });
    }
    return false;
  }
  if (watched == List1->viewport()) {
    switch (event->type()) {
      case QEvent::MouseButtonRelease: {
        const auto* m = static_cast<QMouseEvent*>(event);
        if (m->button() == Qt::RightButton && currentRow() >= 0 && !busy())
          m_list1->popup(m->globalPosition().toPoint());
        return false;
      }
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        auto* d = static_cast<QDropEvent*>(event);
        if (busy()) {
          d->ignore();
          return true;
        }
        if (isRowDrag(d->mimeData())) return false;  // the list draws where the row would go
        if (d->mimeData()->hasUrls()) {
          d->setDropAction(Qt::CopyAction);
          d->accept();
        } else {
          d->ignore();
        }
        return true;
      }
      case QEvent::Drop: {
        auto* d = static_cast<QDropEvent*>(event);
        if (busy()) return true;
        if (isRowDrag(d->mimeData())) {
          // The list's own move would take the row out of step with the buffer:
          // the buffer moves, and the list is drawn from it once the drag is over.
          d->setDropAction(Qt::CopyAction);
          d->accept();
          const QPoint pos = d->position().toPoint();
          QMetaObject::invokeMethod(
              this, [this, pos] { guarded([&] { dropRow(pos); }); }, Qt::QueuedConnection);
          return true;
        }
        if (!d->mimeData()->hasUrls()) return true;
        d->setDropAction(Qt::CopyAction);
        d->accept();
        // Let the file manager finish its side of the drag before the adding starts.
        const QList<QUrl> urls = d->mimeData()->urls();
        QMetaObject::invokeMethod(
            this, [this, urls] { guarded([&] { dropFiles(urls); }); }, Qt::QueuedConnection);
        return true;
      }
      default:
        break;
    }
  }
  if (watched == File1 && event->type() == QEvent::KeyRelease) {
    const auto* k = static_cast<QKeyEvent*>(event);
    // The "=/+" key of the main keyboard and the keypad's plus add the selection.
    if (k->key() == Qt::Key_Plus || k->key() == Qt::Key_Equal)
      guarded([this] { addBrowserSelection(); });
    return false;
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace quarvel::ui
