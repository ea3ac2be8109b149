/*
 * Fills one list with the script commands the renaming module offers and another with the lines of
 * the script file, and lets the user build the second from the first. Adding, moving and deleting
 * change only the items of List2, which is the sole working copy while the window is open. Saving
 * turns those items back into cp1252 lines and writes them to the file; closing in another way
 * leaves the file as it was.
 */
#include "ui/FrmRScript.h"

#include "core/codepage.h"
#include "core/files.h"
#include "renaming/script.h"
#include "ui/WidgetKit.h"

namespace quarvel::ui {

FrmRScript::FrmRScript(std::filesystem::path scriptFile, const Paths& paths, UserDialogs& ui,
                       QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | kTitleAndClose),
      file_(std::move(scriptFile)),
      ui_(ui, static_cast<QWidget*>(this)) {
  setObjectName("FrmRScript");
  rememberPlace(this, paths);
  setWindowTitle(QStringLiteral("Renaming Script Editor"));
  useOwnerIconAndFont(this, parent);
  showFocusOnViews(this);

  auto* commands =
      frame(this, "frameCommandList", QStringLiteral("Command List"), {6, 4, 160, 190});
  List1 = place<QListWidget>(commands, "List1", {8, 18, 144, 138});
  Command1 = button(commands, "Command1", QStringLiteral("add"), {8, 160, 144, 22});

  auto* script = frame(this, "frameYourScript", QStringLiteral("Your Script"), {172, 4, 162, 190});
  List2 = place<QListWidget>(script, "List2", {8, 18, 146, 138});
  Command4 = button(script, "Command4", QStringLiteral("up"), {8, 160, 46, 22});
  Command5 = button(script, "Command5", QStringLiteral("down"), {58, 160, 46, 22});
  Command6 = button(script, "Command6", QStringLiteral("del"), {108, 160, 46, 22});

  LblDescription = place<QLabel>(this, "LblDescription", {8, 198, 326, 44});
  LblDescription->setWordWrap(true);
  LblDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Command3 = button(this, "Command3", QStringLiteral("Cancel"), {160, 246, 84, 22});
  Command2 = button(this, "Command2", QStringLiteral("Save && Exit"), {250, 246, 84, 22});
  setFixedSize(designSize(340, 274));

  for (const auto& c : renaming::scriptCommands()) List1->addItem(QString::fromLatin1(c.name));
  // Opening reads the script without creating it, so cancelling leaves no
  // empty script behind.
  try {
    // The whole script is read before the first line is added, so a read error leaves List2 empty
    // and the window still opens. The file holds cp1252 text and the widgets need Unicode; onSave
    // converts the other way.
    for (const Bytes& line : renaming::ReadScript(file_)) List2->addItem(qs(cp1252ToUtf8(line)));
  } catch (const FileError& e) {
    ui_.message(e.what());
  }

  connect(List1, &QListWidget::currentRowChanged, this, [this](int row) { onCommandChanged(row); });
  connect(Command1, &QPushButton::clicked, this, [this] { onAdd(); });
  connect(Command4, &QPushButton::clicked, this, [this] { onMove(-1); });
  connect(Command5, &QPushButton::clicked, this, [this] { onMove(1); });
  connect(Command6, &QPushButton::clicked, this, [this] { onDelete(); });
  connect(Command2, &QPushButton::clicked, this, [this] { onSave(); });
  connect(Command3, &QPushButton::clicked, this, [this] { close(); });
}

// Qt passes row -1 when no command is current; the description shown last then stays.
void FrmRScript::onCommandChanged(int row) {
  const auto& table = renaming::scriptCommands();
  if (row >= 0 && row < static_cast<int>(table.size()))
    LblDescription->setText(QString::fromLatin1(table[static_cast<size_t>(row)].description));
}

// A list can have a current item that is not selected, so both are checked before adding. The text
// goes into a new item at the end of List2, and the same command may be added repeatedly.
void FrmRScript::onAdd() {
  if (QListWidgetItem* item = List1->currentItem(); item && item->isSelected())
    List2->addItem(item->text());
}

void FrmRScript::onMove(int by) {
  const int row = List2->currentRow();
  const int to = row + by;
  if (row < 0 || to < 0 || to >= List2->count()) return;
  // The moved line stays current, so pressing again moves it further.
  QListWidgetItem* item = List2->takeItem(row);
  // The target index counts the list without the taken line: moving row 1 of 3 down leaves two
  // items, and inserting at 2 puts it last.
  List2->insertItem(to, item);
  List2->setCurrentRow(to);
}

void FrmRScript::onDelete() {
  const int row = List2->currentRow();
  if (row < 0) return;
  // takeItem hands the item over to the caller, so it has to be deleted here.
  delete List2->takeItem(row);
  if (List2->count() == 0) {
    List2->setCurrentRow(-1);
    return;
  }
  // The line that moves up into the gap becomes current, or the new last one: deleting row 2 of 3
  // selects min(2, 1) = 1.
  List2->setCurrentRow(std::min(row, List2->count() - 1));
}

void FrmRScript::onSave() {
  std::vector<Bytes> lines;
  for (int i = 0; i < List2->count(); ++i)
    lines.push_back(utf8ToCp1252(List2->item(i)->text().toStdString()));
  try {
    renaming::SaveScript(file_, lines);
  } catch (const FileError& e) {
    // The lines stay in the window, so the user can try again.
    ui_.message(e.what());
    return;
  }
  close();
}

}  // namespace quarvel::ui
