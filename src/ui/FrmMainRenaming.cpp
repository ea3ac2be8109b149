// The main window's renaming: the "Renaming Tools" pop-up menu with the batch
// commands over every title, the renaming script editor and its replay.
// Each command renames in the domain and redraws the list.
#include "core/codepage.h"
#include "core/files.h"
#include "renaming/commands.h"
#include "renaming/script.h"
#include "ui/FrmMain.h"
#include "ui/FrmRScript.h"
#include "ui/WidgetKit.h"

namespace quarvel::ui {

void FrmMain::buildRenamingMenu() {
  using renaming::Command;
  m_renaming = popupMenu(this, "m_renaming", QStringLiteral("Renaming"));
  const auto item = [this](QMenu* menu, const char* name, const char* text, Command c) {
    connect(action(menu, name, QString::fromLatin1(text)), &QAction::triggered, this,
            [this, c, text] { renameAll(c, text); });
  };
  QMenu* codes = submenu(m_renaming, "m_goodnescodes", QStringLiteral("GoodNES Codes"));
  item(codes, "m_addgoodnes", "Add GoodNES Codes", Command::AddGoodNESCodes);
  item(codes, "m_remgood", "Remove GoodNES Codes", Command::RemoveGoodNESCodes);
  item(m_renaming, "m_givegoodname", "Give all GoodNES names (no codes)",
       Command::GiveGoodNESNames);
  item(m_renaming, "m_goodnesnamecodes", "Give all GoodNES names (with codes)",
       Command::GiveGoodNESNamesWithCodes);
  item(m_renaming, "m_replaceunderscores", "Make Underscores into Spaces",
       Command::UnderscoresToSpaces);
  item(m_renaming, "m_marksmall", "Mark roms smaller than 192kb", Command::MarkSmallRoms);
  item(m_renaming, "m_alphabatize", "Alphabetize", Command::Alphabetize);
  item(m_renaming, "m_replace", "User defined Replace", Command::UserReplace);
  QMenu* script = submenu(m_renaming, "m_renamingscript", QStringLiteral("Renaming Script"));
  QAction* edit = action(script, "m_editscript", QStringLiteral("Edit Renaming Script"));
  m_runscript = action(script, "m_runscript", QStringLiteral("Run Renaming Script"));
  QMenu* casing = submenu(m_renaming, "m_case", QStringLiteral("Case"));
  item(casing, "m_uppercase", "Make all uppercase", Command::Uppercase);
  item(casing, "m_lowercase", "Make all lowercase", Command::Lowercase);
  item(casing, "m_fixcasing", "Proper Casing", Command::ProperCasing);
  QMenu* numbering = submenu(m_renaming, "m_numbering", QStringLiteral("Numbering"));
  item(numbering, "m_addnumbers", "Add Numbers", Command::AddNumbers);
  item(numbering, "m_removenumbers", "Remove Numbers", Command::RemoveNumbers);

  connect(edit, &QAction::triggered, this, [this] { guarded([this] { editRenamingScript(); }); });
  connect(m_runscript, &QAction::triggered, this, [this] { runRenamingScript(); });
  if (m_runrenamingscript)
    connect(m_runrenamingscript, &QAction::triggered, this, [this] { runRenamingScript(); });
}

void FrmMain::onRenamingTools() {
  // Running needs a script file; editing makes one.
  m_runscript->setEnabled(FileExists(renaming::scriptFile(s_)) == 1);
  m_renaming->popup(Command22->mapToGlobal(QPoint(0, Command22->height())));
}

void FrmMain::renameAll(renaming::Command c, const char* name) {
  // A build or an add loop lets events run; the list must not change under it.
  if (busy()) return;
  guarded([&] {
    {
      // Every title at once, taken back at once.
      const ListEdit edit(s_.history, s_.roms, name);
      // The order of the command line and of scripts: the user's locale, from the core.
      renaming::runCommand(c, s_, ui_, renaming::sortTitlesIgnoringCase);
    }
    RefreshList();
  });
}

void FrmMain::runRenamingScript() {
  if (busy()) return;
  guarded([this] {
    {
      const ListEdit edit(s_.history, s_.roms, "Run Renaming Script");
      renaming::RunScript(s_, ui_, renaming::sortTitlesIgnoringCase, [this] { RefreshList(); });
    }
    RefreshList();
  });
}

void FrmMain::editRenamingScript() {
  // One editor at a time; a closed one is on its way out and does not count.
  if (scriptEditor_ && scriptEditor_->isVisible()) {
    scriptEditor_->raise();
    scriptEditor_->activateWindow();
    return;
  }
  auto* editor = new FrmRScript(renaming::scriptFile(s_), s_.paths, ui_, this);
  editor->setAttribute(Qt::WA_DeleteOnClose);
  scriptEditor_ = editor;
  editor->show();
}

}  // namespace quarvel::ui
