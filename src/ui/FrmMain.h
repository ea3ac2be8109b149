// The main window: the local-files browser, the ROM list with its per-ROM
// panel, the totals, the emulator image and the commands. Handlers read the
// widgets, call one domain operation and redraw from the session.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeView>
#include <QTreeWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "codes/codes_tree.h"
#include "compilation/build.h"
#include "core/dialogs.h"
#include "core/session.h"
#include "program/startup.h"
#include "renaming/commands.h"
#include "romlist/panel.h"
#include "ui/WidgetKit.h"

namespace quarvel::ui {

class CartUsageBar;
class FolderTree;
class FrmLoading;

class FrmMain : public QMainWindow, public StartupFrontEnd {
  Q_OBJECT
 public:
  FrmMain(Session& session, UserDialogs& dialogs, QWidget* parent = nullptr);
  ~FrmMain() override;

  // The load step: the startup sequence behind the progress window; the main
  // window shows itself when the progress window closes.
  void load(const std::string& commandLine);

  // Redraws List1 from the buffer, reselects the remembered row, sets "ROMs: n".
  void RefreshList();
  // Recomputes and shows the totals and the cart-usage bar.
  void calcstats();

  // The add commands, callable as the drop on List1 and the browser call them.
  void addFiles(const std::vector<std::filesystem::path>& files, bool statsAfterEach);
  // The folder File1 shows.
  QString browserFolder() const;
  bool busy() const { return busy_ > 0; }

  // StartupFrontEnd
  void hideMenus() override;
  void showLoading() override;
  void appendVersionToCaption() override;
  void setLoadingText(const std::string& text) override;
  void showHackGames() override;
  void fillSaveSlots() override;
  void restoreEmulator(const std::string& storedPath) override;
  void restoreBrowser(const std::string& drive, const std::string& path) override;
  void setFilePattern(const std::string& pattern) override;
  void refreshBrowser() override;
  void loadCommandLineProject(const std::string& path) override;
  void closeLoading() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  friend class BusyGuard;

  // Construction, one group of controls each.
  void buildMenus();
  // A menu of the menu bar, which joins the bar once the window is built.
  QMenu* topMenu(const char* name, const QString& title);
  void buildBrowser(QWidget* c);
  void buildList(QWidget* c);
  void buildTabs(QWidget* c);
  void buildFrames(QWidget* c);
  // Tools menu "Save State/SRAM Manager": the one save manager window, opened or raised.
  void showSaveManager();

  // ROM list and panel.
  int currentRow() const;
  void onListClick();
  void onTitleChanged(const QString& text);
  void onFollowChanged(const QString& text);
  void onFlagClick();
  void onFollowPairClick(QCheckBox* box, QCheckBox* other, bool checked);
  void onSaveClick();
  void ResetBits();
  void showFlagBoxes(const romlist::FlagBoxes& boxes);
  void moveCurrent(int by);
  void deleteSelected();
  void selectAll();
  // m_list1 under the current row, as the Menu key and Shift+F10 open it.
  void popupListMenuAtCurrentRow();
  void appendRow(int slot);
  void setRomCount();

  // Browser and adding.
  void onDirButton();
  void onDriveChange(const QString& root);
  void setBrowserDir(const std::filesystem::path& dir);
  void onDirChange();
  void fillFileList();
  void addBrowserSelection();
  void dropFiles(const QList<QUrl>& urls);
  // A row of List1 dragged to the place under `pos` (in the viewport).
  void dropRow(QPoint pos);

  // The "Hacks" page: the game list, the codes tree and its ticks (FrmMainCodes.cpp).
  void buildHacksPage(QWidget* page);
  void onGameClick(bool byUser);            // Click of gg1
  void selectGameRow(int row);              // selects a row of gg1 as a click would
  void onNodeCheck(QTreeWidgetItem* item);  // NodeCheck of lHacks
  void drawCodesTree();
  void setgg(int slot);
  void showRomCodes(int bigListIndex);  // the ROM's game, when its GoodNES name has one
  void onCodefindChange();              // Change of tCodefind
  void onAddGameGenie();                // "Add Game Genie code..." (FrmMainGameGenie.cpp)

  // Renaming: the "Renaming Tools" menu, its commands over every title, the
  // script editor and the script's replay.
  void buildRenamingMenu();
  void onRenamingTools();
  // `name` names the step in the Edit menu.
  void renameAll(renaming::Command c, const char* name);
  void runRenamingScript();
  void editRenamingScript();

  // Emulator image and build.
  std::filesystem::path emulatorPath() const;
  void showEmulator(const std::filesystem::path& path, const std::string& version);
  void onChooseEmulator();
  void onBuildButton();
  void onBuild();
  // What Build writes, as the window's settings ask.
  compilation::BuildRequest buildRequest() const;
  // Runs a build with the window busy and its progress on the build's strip,
  // hidden again after; the focus goes back to where the build began.
  void withBuildStrip(const std::function<void(UserDialogs&)>& build);
  void showBuildProgress(int done, int total);
  void onNewProject();
  void onLoadProject();
  void onSaveProject();
  void onSaveProjectAs();
  // File, "Recent Projects": refilled whenever the File menu opens.
  void fillRecentMenu();
  void onRecentProject(const std::filesystem::path& project);
  // After the project was replaced: the list and the totals drawn anew.
  void showOpenedProject();
  // Splash picture: the check box, the picker with its converter, and the
  // RAW viewer of the Tools menu (FrmMainSplash.cpp).
  void connectSplash();
  void onSplashClick();
  void onSplashPick();
  void openRawViewer();
  // Command18 "Options" and "&Options...": the modal Options dialog.
  void onOptions();

  // The Tools menu, the About window and the PogoNES build (FrmMainTools.cpp).
  void connectTools();
  void onToolsMenu();
  void onAbout();
  void onBuildPogo();
  void showSeperator();
  void showExtRenamer();
  // "&Preview Image...": an image chosen in a file dialog, in the preview window.
  void onPreviewImage();
  // Builds the list into a temporary image and starts the current row's ROM in
  // the preview, from PocketNES's menu.
  void onPreviewRom();

  // The Edit menu: Undo and Redo over the ROM list.
  void buildEditMenu();
  void updateUndoActions();
  void undoRedo(bool redo);

  // The line under the window that says how the last long job ended.
  void showDone(const std::string& line);

  void setBusy(int delta);
  // Runs a handler; an error it throws is shown, never let into the event loop.
  void guarded(const std::function<void()>& f);

  Session& s_;
  OwnedDialogs ui_;  // its questions stand over this window
  std::unique_ptr<FrmLoading> loading_;

  bool panelLoading_ = false;      // a selection is filling the panel; edits are not stored
  bool followGuard_ = false;       // one follow box is being set by the other's handler
  bool treeGuard_ = false;         // the codes tree is being drawn; its tick events are ours
  bool restoringBrowser_ = false;  // the start is moving the browser to its stored folder
  codes::CodesTree codesTree_;     // the tree lHacks shows, for the current ROM's game
  int pendingGameScroll_ = 0;      // the row of gg1 to scroll to the top once the list shows
  int busy_ = 0;
  std::filesystem::path browserDir_;
  QString startDrive_;                  // the stored drive, to show in Drive1 once its list is read
  std::filesystem::path emulatorPath_;  // the image fpnes shows
  QString filePattern_ = QStringLiteral("*.nes;*.fds;*.zip;*.7z");

  // Menus.
  QMenu* m_file = nullptr;
  QMenu* m_tools = nullptr;
  QMenu* m_recent = nullptr;
  QMenu* m_help = nullptr;
  QMenu* m_edit = nullptr;
  QAction* m_undo = nullptr;
  QAction* m_redo = nullptr;
  QAction* m_userguide = nullptr;
  QMenu* m_list1 = nullptr;
  QMenu* m_renaming = nullptr;
  QMenu* m_build = nullptr;
  QAction* m_new = nullptr;
  QAction* m_load = nullptr;
  QAction* m_save = nullptr;
  QAction* m_saveas = nullptr;
  QAction* m_exit = nullptr;
  QAction* m_selectedall = nullptr;
  QAction* m_delete = nullptr;
  QAction* m_move_up = nullptr;
  QAction* m_move_down = nullptr;
  QAction* m_buildv8 = nullptr;
  QAction* m_buildpogones = nullptr;
  QAction* m_raw2bmp = nullptr;
  QPointer<QWidget> rawView_;  // the RAW viewer while it is open
  QAction* m_about = nullptr;
  QAction* m_seperator = nullptr;
  QAction* m_extrenamer = nullptr;
  QAction* m_runemu = nullptr;
  QAction* m_runflash = nullptr;
  QAction* m_preview = nullptr;
  QAction* m_previewrom = nullptr;  // "Preview this ROM", in Tools and the list's pop-up menu
  QAction* m_runrenamingscript = nullptr;
  QAction* m_runscript = nullptr;
  QPointer<QWidget> scriptEditor_;  // the renaming script editor while it is open

  // Browser and list.
  QLabel* Label1 = nullptr;         // caption "Local Files: n" over the browser
  QComboBox* Drive1 = nullptr;      // the drive list of the old design; hidden, Linux has one tree
  FolderTree* Dir1 = nullptr;       // the folders; its tree view is named Dir1 too
  QListWidget* File1 = nullptr;     // the ROM files of the folder Dir1 shows
  QPushButton* Command1 = nullptr;  // "Add": the browser's selection to the list
  QPushButton* Command2 = nullptr;  // "Dir": choose the browser's folder
  QPushButton* Command3 = nullptr;  // "Up": move the selected rows up
  QPushButton* Command4 = nullptr;  // "Down": move the selected rows down
  QPushButton* Command5 = nullptr;  // "Del": remove the selected rows
  QPushButton* Command6 = nullptr;  // "Build", hidden: the build itself, run by m_buildv8
  QLabel* Label2 = nullptr;         // caption "ROMs: n" over the list
  QListWidget* List1 = nullptr;     // the ROM list: row i is RomBuffer slot i

  // Tabs.
  QTabWidget* SSTab1 = nullptr;  // the per-ROM tabs: options, hacks, information
  QWidget* romOptionsPage_ = nullptr;
  QLineEdit* Text1 = nullptr;           // the selected ROM's title, 32 characters
  QCheckBox* cflag0 = nullptr;          // "Enable PPU speed sack": flag bit 0
  QCheckBox* cflag1 = nullptr;          // "Disable CPU speed hack": flag bit 1
  QCheckBox* cflag2 = nullptr;          // "Use PAL timing": flag bit 2
  QCheckBox* cflag5 = nullptr;          // "Screen follows sprite": flag bit 5 clear
  QCheckBox* cflag5b = nullptr;         // "Screen follows address": flag bit 5 set
  QLineEdit* tFol = nullptr;            // "Follow:": the sprite number or address followed
  QLabel* lblcrc32 = nullptr;           // the ROM's CRC-32
  QLabel* rsize = nullptr;              // the ROM's size in bytes
  QLabel* rbitsize = nullptr;           // the ROM's size in megabits
  QLabel* lblmap = nullptr;             // the mapper number
  QLabel* lblMapName = nullptr;         // the mapper's name
  QLabel* lblsram = nullptr;            // whether the ROM has battery SRAM
  QLabel* lblfname = nullptr;           // the ROM's file name
  QCheckBox* cSave = nullptr;           // "SRAM Save Slot", hidden: the save slot is always 0
  QComboBox* cSaveSlot = nullptr;       // the save slot choice, hidden with cSave
  QListWidget* gg1 = nullptr;           // the games of the hacks file; row 0 "No Codes"
  QTreeWidget* lHacks = nullptr;        // the chosen game's code lines, ticked ones applied
  QPushButton* cmdGameGenie = nullptr;  // our own: a Game Genie code into the hacks file
  QLabel* lblGameCount = nullptr;       // how many games the hacks file holds
  QLabel* lblAvilCodes = nullptr;       // how many code lines the chosen game has
  ElidedLabel* lblNoCodes = nullptr;    // said when the ROM's game has no codes
  QLineEdit* tCodefind = nullptr;       // typed search of gg1, hidden
  QLabel* lblrinfo = nullptr;           // the database's information on the ROM

  // Frames.
  QLabel* lnum = nullptr;            // "ROMs:" count in Global Information
  ElidedLabel* Label8 = nullptr;     // the compilation's size in megabits
  ElidedLabel* lblgrbyte = nullptr;  // the compilation's size in megabytes
  CartUsageBar* pCart = nullptr;     // "Used Cart Space" bar
  QLabel* pnesv = nullptr;           // "Version:" of the emulator image
  QCheckBox* cSplash = nullptr;      // "Splash Screen": put tSplash behind the emulator
  QLineEdit* tSplash = nullptr;      // the splash picture's path
  QPushButton* bSplash = nullptr;    // "..." beside cSplash: choose the splash
  QPushButton* Command22 = nullptr;  // "Renaming Tools"
  QLineEdit* fpnes = nullptr;        // the emulator image's path, "PocketNES ROM File"
  QPushButton* Command15 = nullptr;  // "..." beside fpnes: choose the emulator image
  QProgressBar* pStatus = nullptr;   // the build's progress strip, over fpnes while it runs
  QPushButton* Command7 = nullptr;   // "Build": pops up m_build
  QPushButton* Command18 = nullptr;  // "Options"
  QPushButton* Command16 = nullptr;  // "Exit"
  QListWidget* sortlist = nullptr;   // hidden helper list of the old design's sort
  QLabel* lblcodeval = nullptr;      // hidden: hands the value prompt's answer over
  QLabel* lblpogodir = nullptr;      // hidden: the PogoNES build's folder
};

// Disables the commands that change the ROM list while an add loop or a
// build lets window events run; nests.
class BusyGuard {
 public:
  explicit BusyGuard(FrmMain& w) : w_(w), focus_(&w) { w_.setBusy(+1); }
  ~BusyGuard() { w_.setBusy(-1); }  // then the focus goes back to where the work began
  BusyGuard(const BusyGuard&) = delete;
  BusyGuard& operator=(const BusyGuard&) = delete;

 private:
  FrmMain& w_;
  FocusKeeper focus_;
};

}  // namespace quarvel::ui
