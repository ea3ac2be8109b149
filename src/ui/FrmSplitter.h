// The compilation splitter: opens an existing PocketNES image, lists the NES
// ROMs inside it and writes the checked ones out as .nes files. It works on
// the image alone and touches neither the ROM list nor the main window.
#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QWidget>
#include <filesystem>
#include <optional>
#include <vector>

#include "core/biglist.h"
#include "core/bytes.h"
#include "core/dialogs.h"
#include "core/paths.h"
#include "splitter/splitter.h"
#include "ui/WidgetKit.h"

namespace quarvel::ui {

class FrmSplitter : public QWidget {
  Q_OBJECT
 public:
  // Opens with the image remembered in "Selvane.ini". The ROM database, when
  // given, tells how long a ROM file was that a build followed with zeros; it
  // must outlive the window.
  FrmSplitter(const Paths& paths, UserDialogs& dialogs, QWidget* parent = nullptr,
              const BigList* database = nullptr);

  // The Tools menu entry: shows the splitter, not modal, making it when none is
  // open; it goes when it closes.
  static FrmSplitter* showWindow(const Paths& paths, UserDialogs& dialogs,
                                 const BigList* database = nullptr);

  // The ROMs as listed; line k of List1 belongs to entry k.
  const std::vector<splitter::SplitRom>& SplitRoms() const { return roms_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  std::filesystem::path imagePath() const;
  void setImagePath(const QString& path);
  std::optional<Bytes> readImage();

  void browse();                           // Command4 "..."
  void makeList();                         // Command8 "Make List"
  void listWith(splitter::Method method);  // Command1 "List v7-", Command7 "List v7a+"
  void showListing(splitter::Listing listing);
  void selectAll();        // Command5
  void extractSelected();  // Command2

  Paths paths_;
  OwnedDialogs ui_;  // its questions stand over this window
  const BigList* database_ = nullptr;
  std::vector<splitter::SplitRom> roms_;
  std::filesystem::path saveFolder_;  // where the next save dialog opens

  ElidedLabel* lblfile = nullptr;   // the image's path
  QPushButton* Command4 = nullptr;  // "..."
  QPushButton* Command8 = nullptr;  // "Make List"
  QLabel* lblver = nullptr;         // "Version <v> found."
  QGroupBox* Frame1 = nullptr;      // "What's inside"
  QListWidget* List1 = nullptr;     // "What's inside": the ROMs, checked ones extracted
  QPushButton* Command5 = nullptr;  // "Select All"
  QPushButton* Command2 = nullptr;  // "Extract Selected"
  QPushButton* Command3 = nullptr;  // "Done"
  QLineEdit* Text1 = nullptr;       // hidden: holds the image path lblfile shows
  QPushButton* Command1 = nullptr;  // "List v7-"
  QPushButton* Command7 = nullptr;  // "List v7a+"
};

}  // namespace quarvel::ui
