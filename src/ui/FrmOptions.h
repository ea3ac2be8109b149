// The Options dialog: every option of section "options", read from the
// settings when it opens and written back on "Done"; "Cancel" keeps
// everything as it was. It also sets up the opening of project files from the
// desktop.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <filesystem>
#include <utility>
#include <vector>

#include "core/dialogs.h"
#include "core/file_association.h"
#include "core/session.h"

namespace quarvel::ui {

class FrmOptions : public QDialog {
  Q_OBJECT
 public:
  // `runner` starts the desktop's tools when the association is set.
  FrmOptions(Session& session, UserDialogs& dialogs, ProgramRunner& runner,
             QWidget* parent = nullptr);

  // The program that project files open in; this executable unless set.
  void setProgramPath(std::filesystem::path p) { program_ = std::move(p); }

 private:
  void buildControls();
  void load();
  // Grey while the box they belong to is clear, white while it is set.
  void shade(QCheckBox* box, std::initializer_list<QLineEdit*> texts);
  void chooseProgram(QLineEdit* box, const char* title);
  OptionCache formFromControls() const;
  void onDone();
  void onAssociate();

  Session& s_;
  OwnedDialogs ui_;  // its questions stand over this window
  ProgramRunner& runner_;
  std::filesystem::path program_;
  // Each check box with its settings key.
  std::vector<std::pair<const char*, QCheckBox*>> checks_;

  QCheckBox* cEmu = nullptr;        // the check box of option cEmu
  QLineEdit* tEmu = nullptr;        // the emulator program (read only: "..." sets it)
  QPushButton* Command2 = nullptr;  // "..."
  QLabel* Label3 = nullptr;         // "Execution Arguments:" of the emulator
  QLineEdit* tArgu1 = nullptr;      // the emulator's arguments
  QCheckBox* cFlash = nullptr;      // the check box of option cFlash
  QLineEdit* tFlash = nullptr;      // the flashing program (read only: "..." sets it)
  QPushButton* Command4 = nullptr;  // "..."
  QLabel* Label4 = nullptr;         // "Execution Arguments:" of the flasher
  QLineEdit* tArgu2 = nullptr;      // the flasher's arguments
  QLabel* Label1 = nullptr;         // "Flash Cart Size"
  QLineEdit* tsize = nullptr;
  QLabel* Label2 = nullptr;         // "MBit"
  QCheckBox* cWarn = nullptr;       // the check box of option cWarn
  QCheckBox* cErrorMSG = nullptr;   // the check box of option cErrorMSG
  QCheckBox* cPad = nullptr;        // the check box of option cPad
  QCheckBox* cAlign = nullptr;      // the check box of option cAlign
  QCheckBox* cBlankSav = nullptr;   // the check box of option cBlankSav
  QCheckBox* cPreview = nullptr;    // the check box of option cPreview
  QGroupBox* Frame4 = nullptr;      // "While adding ROMs..."
  QCheckBox* cAFol = nullptr;       // the check box of option cAFol
  QCheckBox* cDub = nullptr;        // the check box of option cDub
  QCheckBox* cPal = nullptr;        // the check box of option cPal
  QCheckBox* cGNName = nullptr;     // the check box of option cGNName
  QCheckBox* cGNCode = nullptr;     // the check box of option cGNCode
  QCheckBox* cPBad = nullptr;       // the check box of option cPBad
  QGroupBox* Frame2 = nullptr;      // "Mark roms smaller than 192kb": oMark1-3
  QRadioButton* oMark1 = nullptr;   // "Add mark before title"
  QRadioButton* oMark2 = nullptr;   // "Add mark after title"
  QRadioButton* oMark3 = nullptr;   // "Add mark as very last character"
  QLabel* Label5 = nullptr;         // caption of tMark
  QLineEdit* tMark = nullptr;       // the small-ROM mark
  QGroupBox* Frame3 = nullptr;      // "Numbering options"
  QCheckBox* cNumPreFix = nullptr;  // the check box of option cNumPreFix
  QLabel* lblblah = nullptr;        // caption of tNumSep
  QLineEdit* tNumSep = nullptr;     // what numbering puts between number and title
  QCheckBox* cMapper = nullptr;     // the check box of option cMapper
  QPushButton* Command5 = nullptr;  // "Associations with .QVR files."
  QPushButton* Command1 = nullptr;  // "Done"
  QPushButton* Command3 = nullptr;  // "Cancel"
};

}  // namespace quarvel::ui
