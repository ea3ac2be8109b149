/*
 * Shows two sets of save blocks side by side, a source and a destination, and lets the user load
 * both, copy blocks across, and reorder, delete and save those of the destination. The blocks live
 * in m_, and the widgets are only a view of them: a handler changes m_ first and then redraws the
 * lists from it. List rows are used directly as block indexes, so a list must be redrawn whenever
 * its blocks change. Selecting a title fills the details list below it, and the work behind the
 * buttons runs through guarded, which turns exceptions into messages.
 */
#include "ui/FrmSS8.h"

#include <QFrame>

#include "core/codepage.h"
#include "ui/QtDialogs.h"
#include "ui/WidgetKit.h"

namespace quarvel::ui {
namespace {

using saves::kDestination;
using saves::kSource;

// The selected line, or -1. A list can hold a current line that is not
// selected (focus alone gives it one); that one does not count.
int selectedRow(const QListWidget* list) {
  const auto items = list->selectedItems();
  return items.isEmpty() ? -1 : list->row(items.front());
}

}  // namespace

// m_ is built with ui_, so ui_ has to be declared before m_ in the class: members are initialised
// in order of declaration, not in the order written here.
FrmSS8::FrmSS8(Session& session, UserDialogs& dialogs, QWidget* owner)
    : QWidget(owner, Qt::Window | kTitleMenuAndClose),
      ui_(dialogs, static_cast<QWidget*>(this)),
      m_(session, ui_) {
  setUpToolWindow(this, owner, "FrmSS8", QStringLiteral("Save State/SRAM Manager for PocketNES 8."),
                  session.paths);

  QGroupBox* src = frame(this, "Frame1", "Source", {8, 4, 240, 292});
  // The path boxes show a path that only browsing and the settings change.
  tSource = readOnlyEdit(src, "tSource", {8, 20, 192, 22});
  Command2 = button(src, "Command2", "...", {204, 20, 28, 22}, AutoDefault::Off);
  Command1 = button(src, "Command1", "Load", {8, 46, 64, 24}, AutoDefault::Off);
  slist1 = place<QListWidget>(src, "slist1", {8, 74, 224, 124});
  List2 = place<QListWidget>(src, "List2", {8, 202, 224, 82});

  Command3 = button(this, "Command3", ">>", {254, 122, 34, 28}, AutoDefault::Off);

  QGroupBox* dst = frame(this, "Frame2", "Destination", {294, 4, 240, 292});
  tDest = readOnlyEdit(dst, "tDest", {8, 20, 192, 22});
  Command5 = button(dst, "Command5", "...", {204, 20, 28, 22}, AutoDefault::Off);
  Command6 = button(dst, "Command6", "Load", {8, 46, 64, 24}, AutoDefault::Off);
  Command7 = button(dst, "Command7", "Save", {76, 46, 64, 24}, AutoDefault::Off);
  slist2 = place<QListWidget>(dst, "slist2", {8, 74, 176, 124});
  Command8 = button(dst, "Command8", "Del", {188, 74, 44, 24}, AutoDefault::Off);
  Command9 = button(dst, "Command9", "up", {188, 102, 44, 24}, AutoDefault::Off);
  Command10 = button(dst, "Command10", "down", {188, 130, 44, 24}, AutoDefault::Off);
  List3 = place<QListWidget>(dst, "List3", {8, 202, 224, 82});

  auto* heading = label(this, "Label1", QStringLiteral("Dest. File Stats"), {542, 10, 150, 20});
  QFont bold = heading->font();
  bold.setBold(true);
  heading->setFont(bold);
  heading->setFrameStyle(QFrame::Box | QFrame::Plain);
  heading->setAlignment(Qt::AlignCenter);
  ldeststats = place<QLabel>(this, "ldeststats", {542, 34, 150, 60});
  ldeststats->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Command4 = button(this, "Command4", "Close", {592, 268, 100, 28}, AutoDefault::Off);

  // selectedRow looks at the first selected item alone, which is enough only while a list allows a
  // single selection.
  for (QListWidget* l : {slist1, slist2, List2, List3})
    l->setSelectionMode(QAbstractItemView::SingleSelection);

  connect(Command2, &QPushButton::clicked, this,
          [this] { guarded([this] { onBrowse(kSource); }); });
  connect(Command5, &QPushButton::clicked, this,
          [this] { guarded([this] { onBrowse(kDestination); }); });
  connect(Command1, &QPushButton::clicked, this, [this] { guarded([this] { onLoad(kSource); }); });
  connect(Command6, &QPushButton::clicked, this,
          [this] { guarded([this] { onLoad(kDestination); }); });
  connect(Command3, &QPushButton::clicked, this, [this] { guarded([this] { onCopy(); }); });
  connect(Command8, &QPushButton::clicked, this, [this] { guarded([this] { onDelete(); }); });
  connect(Command9, &QPushButton::clicked, this, [this] { guarded([this] { onMove(-1); }); });
  connect(Command10, &QPushButton::clicked, this, [this] { guarded([this] { onMove(+1); }); });
  connect(Command7, &QPushButton::clicked, this, [this] { guarded([this] { onSave(); }); });
  connect(Command4, &QPushButton::clicked, this, [this] { close(); });
  // These follow the selection rather than the current row, so a title that merely has the focus
  // shows no details.
  connect(slist1, &QListWidget::itemSelectionChanged, this,
          [this] { DispStats(kSource, selectedRow(slist1)); });
  connect(slist2, &QListWidget::itemSelectionChanged, this,
          [this] { DispStats(kDestination, selectedRow(slist2)); });

  setFixedSize(designSize(700, 304));
  centreOnOwner(this, owner);
  showPath(kSource);
  showPath(kDestination);
  // Draws the destination's statistics from the start; the source list waits for its first load.
  refreshlisting(kDestination);
}

FrmSS8::~FrmSS8() = default;

// An exception skips the rest of the handler, including its redraw: when a load throws, the path
// box and lists keep what they showed before.
void FrmSS8::guarded(const std::function<void()>& f) {
  // A handler must never let an exception into Qt's event loop: say what went wrong instead.
  try {
    f();
  } catch (const std::exception& e) {
    ui_.message(e.what());
  }
}

void FrmSS8::showPath(int section) {
  (section == kSource ? tSource : tDest)->setText(fromPath(m_.path(section)));
}

// Rebuilds a title list from the blocks and leaves nothing selected. The list's signals stay
// blocked until the end, so the details list is not touched; callers clear it or select a row,
// which fills it again.
void FrmSS8::refreshlisting(int section) {
  // The statistics box describes the destination alone, so a source refresh leaves it as it is.
  if (section == kDestination) {
    QStringList lines;
    for (const auto& line : saves::destStats(m_.blocks)) lines << qs(line);
    ldeststats->setText(lines.join(QLatin1Char('\n')));
  }
  QListWidget* list = titles(section);
  const QSignalBlocker quiet(list);  // an emptied list selects nothing and shows nothing
  list->clear();
  for (const auto& title : saves::listing(m_.blocks, section))
    list->addItem(qs(cp1252ToUtf8(title)));
  list->setCurrentRow(-1);
}

void FrmSS8::DispStats(int section, int index) {
  // selectedRow gives -1 when the selection is cleared; the details then stay until a caller
  // clears them.
  if (index < 0 || index >= m_.blocks.CountSlots(section)) return;
  QListWidget* list = details(section);
  list->clear();
  for (const auto& line : saves::DispStats(m_.blocks, section, index))
    list->addItem(qs(cp1252ToUtf8(line)));
}

void FrmSS8::onBrowse(int section) {
  if (m_.browse(section)) showPath(section);
}

void FrmSS8::onLoad(int section) {
  const bool loaded = m_.load(section);
  showPath(section);  // a browse may have run instead
  if (!loaded) return;
  refreshlisting(section);
  // The old details belong to a block of the set just replaced.
  details(section)->clear();
}

// The source is not redrawn, so its selection stays and pressing again copies the same block once
// more. The redraw drops the destination's selection, hence the cleared List3.
void FrmSS8::onCopy() {
  const int i = selectedRow(slist1);
  if (i < 0) return;
  if (!m_.copy(i)) return;
  refreshlisting(kDestination);
  List3->clear();
}

void FrmSS8::onDelete() {
  const int i = selectedRow(slist2);
  if (i < 0) return;
  // An empty question means that this block needs no confirmation; otherwise a refusal leaves
  // everything untouched.
  if (const std::string q = saves::deleteQuestion(m_.blocks, i);
      !q.empty() && !ui_.ask(cp1252ToUtf8(q)))
    return;
  const int select = m_.blocks.deleteBlock(i);
  refreshlisting(kDestination);
  // Must come before the selection below, whose signal fills List3 with the newly selected block's
  // details; clearing afterwards would wipe them.
  List3->clear();
  slist2->setCurrentRow(select);
}

void FrmSS8::onMove(int by) {
  const int i = selectedRow(slist2);
  if (i < 0) return;
  const int now = m_.blocks.moveBlock(i, by);
  // An unchanged index means that the block did not move, so the list and its selection can stay.
  if (now == i) return;
  refreshlisting(kDestination);
  // The redraw removed the selection, so the moved block is selected again at its new row.
  // Pressing the button again then moves the same block further.
  slist2->setCurrentRow(now);
}

void FrmSS8::onSave() {
  m_.save();
  showPath(kDestination);  // the path may have been asked for
}

}  // namespace quarvel::ui
