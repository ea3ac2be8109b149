// The "Hacks" page of the main window: the game list of the hacks database,
// the codes tree of the current ROM's game with its ticks, and the hooks the
// ROM selection calls.
#include <QFont>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <functional>
#include <utility>

#include "codes/hack_games.h"
#include "core/codepage.h"
#include "core/files.h"
#include "ui/FrmMain.h"
#include "ui/WidgetKit.h"

namespace quarvel::ui {
namespace {

QString fromCp1252(std::string_view s) { return qs(cp1252ToUtf8(s)); }

Qt::CheckState checkState(bool ticked) { return ticked ? Qt::Checked : Qt::Unchecked; }

// Sets the tree's check boxes from the model, node for node.
void showTicks(QTreeWidget* tree, const codes::CodesTree& model) {
  for (int i = 0; i < tree->topLevelItemCount() && i < int(model.nodes.size()); ++i) {
    QTreeWidgetItem* top = tree->topLevelItem(i);
    const codes::CodeNode& node = model.nodes[size_t(i)];
    top->setCheckState(0, checkState(node.ticked));
    for (int c = 0; c < top->childCount() && c < int(node.children.size()); ++c)
      top->child(c)->setCheckState(0, checkState(node.children[size_t(c)].ticked));
  }
}

QTreeWidgetItem* treeItem(const codes::CodeNode& node) {
  auto* item = new QTreeWidgetItem;
  item->setText(0, fromCp1252(node.text));
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
  item->setCheckState(0, checkState(node.ticked));
  return item;
}

// Calls `onKey` for Space pressed in the game list, and `onShow` whenever it is shown.
class GameListWatch : public QObject {
 public:
  GameListWatch(QListWidget* list, std::function<void()> onKey, std::function<void()> onShow)
      : QObject(list), onKey_(std::move(onKey)), onShow_(std::move(onShow)) {
    list->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
      onKey_();
      return true;
    }
    if (event->type() == QEvent::Show) onShow_();
    return false;
  }

 private:
  std::function<void()> onKey_;
  std::function<void()> onShow_;
};

}  // namespace

void FrmMain::buildHacksPage(QWidget* h) {
  lblGameCount = label(h, "lblGameCount", QStringLiteral("Games"), {4, 2, 140, 14});
  lblAvilCodes = place<QLabel>(h, "lblAvilCodes", {146, 2, 142, 14});
  lblAvilCodes->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  lblNoCodes = elidedLabel(h, "lblNoCodes", QString(), {4, 16, 284, 14});

  // The game list and the tree lie in the same place; the tree covers the list when shown.
  gg1 = place<QListWidget>(h, "gg1", {4, 31, 284, 86});
  QFont mono(QStringLiteral("Courier New"));
  mono.setStyleHint(QFont::TypeWriter);
  mono.setPointSizeF(font().pointSizeF());
  gg1->setFont(mono);  // every tag ends in the same column
  // The rows are padded with spaces past the tags; they are cut, never elided.
  gg1->setTextElideMode(Qt::ElideNone);
  gg1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  lHacks = place<QTreeWidget>(h, "lHacks", {4, 31, 284, 86});
  lHacks->setHeaderHidden(true);
  lHacks->hide();
  tCodefind = place<QLineEdit>(h, "tCodefind", {4, 124, 60, 16});
  // Codes as players find them, turned into a line of the hacks file for the selected ROM.
  cmdGameGenie =
      button(h, "cmdGameGenie", QStringLiteral("Add Game Genie code..."), {4, 119, 284, 20});
  connect(cmdGameGenie, &QPushButton::clicked, this,
          [this] { guarded([this] { onAddGameGenie(); }); });
  tCodefind->hide();

  // A game is picked by a click, Enter or Space; moving through the list with the
  // arrow keys picks nothing, so the tree does not cover the list on the way.
  connect(gg1, &QListWidget::itemClicked, this, [this] { guarded([this] { onGameClick(true); }); });
  connect(gg1, &QListWidget::itemActivated, this,
          [this] { guarded([this] { onGameClick(true); }); });
  new GameListWatch(
      gg1, [this] { guarded([this] { onGameClick(true); }); },
      // A list that was never shown has no height to scroll in: the scroll the
      // search box asked for happens when the page first shows the list.
      [this] {
        QTimer::singleShot(0, gg1, [this] {
          const int k = std::exchange(pendingGameScroll_, 0);
          if (k > 0 && k < gg1->count())
            gg1->scrollToItem(gg1->item(k), QAbstractItemView::PositionAtTop);
        });
      });
  connect(lHacks, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
    if (!treeGuard_) guarded([&] { onNodeCheck(item); });
  });
  connect(tCodefind, &QLineEdit::textChanged, this,
          [this] { guarded([this] { onCodefindChange(); }); });
}

void FrmMain::showHackGames() {
  {
    const QSignalBlocker quiet(gg1);
    gg1->clear();
    for (size_t k = 0; k < s_.hackGames.size(); ++k)
      gg1->addItem(fromCp1252(codes::gameRow(s_.hackGames, k)));
  }
  // Without the file the caption stays "Games".
  if (FileExists(s_.paths.hacks()) == 1)
    lblGameCount->setText(QStringLiteral("Games: ") + QString::number(gg1->count() - 1));
}

void FrmMain::selectGameRow(int row) {
  {
    const QSignalBlocker quiet(gg1);
    // "No Codes" is no game to bring into view: the list stays where the search
    // box scrolled it, at the games of the ROM's first letter.
    const int top = gg1->verticalScrollBar()->value();
    gg1->setCurrentRow(row);
    if (row == 0) gg1->verticalScrollBar()->setValue(top);
  }
  onGameClick(false);
}

void FrmMain::onGameClick(bool byUser) {
  const int k = gg1->currentRow();
  const int row = currentRow();
  if (k <= 0 || row < 0 || k >= int(s_.hackGames.size())) return;
  const HackGameEntry& game = s_.hackGames[size_t(k)];
  {
    // Only the user's pick is a step; a selection showing the game changes nothing.
    std::optional<ListEdit> edit;
    if (byUser) edit.emplace(s_.history, s_.roms, "Code Game");
    s_.roms[row].HackGame = k;
  }
  codesTree_ = codes::buildCodesTree(game.Lines, s_.roms[row].HackNodes);
  drawCodesTree();
  lblAvilCodes->setText(QStringLiteral("Avilable codes: ") +
                        QString::number(codes::availableCodes(codesTree_)));
  gg1->setToolTip(fromCp1252(game.Name));
  // A ROM the database could not match gets the codes of the game the user picks.
  if (byUser && lHacks->isHidden()) {
    lHacks->show();
    lblNoCodes->setText(QStringLiteral("Codes for: ") + fromCp1252(game.Name + " " + game.Tag));
  }
}

void FrmMain::drawCodesTree() {
  const QScopedValueRollback<bool> guard(treeGuard_, true);
  lHacks->clear();
  for (const codes::CodeNode& node : codesTree_.nodes) {
    QTreeWidgetItem* top = treeItem(node);
    for (const codes::CodeNode& child : node.children) top->addChild(treeItem(child));
    lHacks->addTopLevelItem(top);
  }
  lHacks->expandAll();
}

void FrmMain::onNodeCheck(QTreeWidgetItem* item) {
  codes::NodeRef ref;
  if (QTreeWidgetItem* parent = item->parent()) {
    ref.top = lHacks->indexOfTopLevelItem(parent);
    ref.child = parent->indexOfChild(item);
  } else {
    ref.top = lHacks->indexOfTopLevelItem(item);
  }
  codes::NodeCheck(codesTree_, ref, item->checkState(0) == Qt::Checked);
  {
    const QScopedValueRollback<bool> guard(treeGuard_, true);
    showTicks(lHacks, codesTree_);
  }
  setgg(currentRow());
}

void FrmMain::setgg(int slot) {
  if (slot < 0) return;
  const ListEdit edit(s_.history, s_.roms, "Code Tick");
  codes::setgg(s_.roms[slot], gg1->currentRow(), codesTree_);
}

void FrmMain::showRomCodes(int bigListIndex) {
  lHacks->hide();
  lblAvilCodes->clear();
  if (bigListIndex < 0 || size_t(bigListIndex) >= s_.bigList.size()) {
    lblNoCodes->setText(QStringLiteral("Not in the BigList: pick its game below for codes"));
    return;
  }
  const BigListEntry b = s_.bigList[size_t(bigListIndex)];
  lblNoCodes->setText(QStringLiteral("No codes found for ") +
                      fromCp1252(b.GoodName + " " + b.GoodCodes));
  const int k = codes::findGameByName(s_.hackGames, b.GoodName);
  if (k < 1 || k >= gg1->count()) return;
  selectGameRow(k);
  lHacks->show();
  const HackGameEntry& game = s_.hackGames[size_t(k)];
  lblNoCodes->setText(QStringLiteral("Codes for: ") + fromCp1252(game.Name + " " + game.Tag));
}

void FrmMain::onCodefindChange() {
  const QString typed = tCodefind->text();
  if (typed.isEmpty()) return;
  const int k = codes::findGameByKey(s_.hackGames, utf8ToCp1252(typed.toStdString()));
  if (k < 1 || k >= gg1->count()) return;
  pendingGameScroll_ = gg1->isVisible() ? 0 : k;
  gg1->scrollToItem(gg1->item(k), QAbstractItemView::PositionAtTop);
}

}  // namespace quarvel::ui
