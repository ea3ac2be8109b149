// "Add Game Genie code..." of the "Hacks" page: a code for the selected ROM
// becomes a line of the user's hacks file, shown and ticked at once.
#include "codes/hack_games.h"
#include "codes/hacks_append.h"
#include "core/codepage.h"
#include "ui/DlgGameGenie.h"
#include "ui/FrmMain.h"
#include "ui/WidgetKit.h"

namespace quarvel::ui {
namespace {

// Checks come first: window not busy, a row selected, a readable ROM, a usable game name. Nothing
// is written until the dialog is accepted. The game index and ordinal that addHacksLine returns
// then steer the rest: redraw the games, tick the code on the ROM, select the game. Names stay
// CP1252 bytes throughout and are converted here only for display.
QString fromCp1252(std::string_view s) { return qs(cp1252ToUtf8(s)); }

}  // namespace

void FrmMain::onAddGameGenie() {
  if (busy()) return;
  const int row = currentRow();
  if (row < 0) {
    ui_.message("Select the ROM the code is for in the list first.");
    return;
  }
  const RomEntry e = s_.roms[row];
  Bytes rom;
  try {
    rom = codes::readEntryRom(e);
  } catch (const std::exception& x) {
    ui_.message("The ROM could not be read: " + std::string(x.what()));
    return;
  }
  const Bytes game = codes::headingName(codes::ownCodesGame(s_, e));
  if (game.empty()) {
    ui_.message("The ROM has no name a game of the hacks file could carry; give it a title first.");
    return;
  }
  const QString file = QString::fromStdString(s_.paths.userHacks().string());
  // Games count from 1 here, so a result of 0 or less means the name was not found and the dialog
  // announces a new game carrying the own-codes tag.
  const QString where = codes::findGameByName(s_.hackGames, game) >= 1
                            ? QStringLiteral("Okay adds the line to the game \"%1\" of %2.")
                                  .arg(fromCp1252(game), file)
                            : QStringLiteral("Okay adds the game \"%1 %2\" with this line to %3.")
                                  .arg(fromCp1252(game), qs(codes::kOwnCodesTag), file);

  DlgGameGenie dialog(std::move(rom), fromCp1252(e.FileName), where, this);
  if (dialog.exec() != QDialog::Accepted) return;

  codes::AddedCode added;
  try {
    added = codes::addHacksLine(s_, game, dialog.plan().line);
  } catch (const std::exception& x) {
    ui_.message("The code could not be added to " + s_.paths.userHacks().string() + ": " +
                x.what());
    return;
  }
  showHackGames();
  {
    // Only the tick belongs to this undo step; the line was written to the hacks file before it
    // opened. The block closes the step before the panel is updated.
    const ListEdit edit(s_.history, s_.roms, "Add Game Genie Code");
    codes::tickAddedCode(s_.roms[row], added.game, added.ordinal);
  }
  selectGameRow(added.game);
  lHacks->show();
  const HackGameEntry& g = s_.hackGames[size_t(added.game)];
  lblNoCodes->setText(QStringLiteral("Codes for: ") + fromCp1252(g.Name + " " + g.Tag));
}

}  // namespace quarvel::ui
