// The save manager window: a source and a destination PocketNES 8 save file
// side by side, blocks copied from the one to the end of the other, the
// destination's blocks deleted and reordered, and the destination written back.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QWidget>
#include <functional>

#include "core/dialogs.h"
#include "core/session.h"
#include "saves/save_manager.h"

namespace quarvel::ui {

class FrmSS8 : public QWidget {
  Q_OBJECT
 public:
  // A tool window of `owner`: its icon, centred on it (or where it was left),
  // not modal. It deletes itself when closed, and its blocks go with it.
  FrmSS8(Session& session, UserDialogs& dialogs, QWidget* owner);
  ~FrmSS8() override;

  const saves::SaveManager& manager() const { return m_; }

 private:
  // Rewrites a side's list of titles; for the destination also the statistics.
  void refreshlisting(int section);
  // Fills a side's details list with the block at `index`; nothing for -1.
  void DispStats(int section, int index);
  void showPath(int section);

  void onBrowse(int section);
  void onLoad(int section);
  void onCopy();
  void onDelete();
  void onMove(int by);
  void onSave();
  void guarded(const std::function<void()>& f);

  QListWidget* titles(int section) const { return section == saves::kSource ? slist1 : slist2; }
  QListWidget* details(int section) const { return section == saves::kSource ? List2 : List3; }

  OwnedDialogs ui_;  // its questions stand over this window
  saves::SaveManager m_;

  QLineEdit* tSource = nullptr;      // the source save file's path
  QPushButton* Command1 = nullptr;   // "Load"
  QPushButton* Command2 = nullptr;   // "..."
  QPushButton* Command3 = nullptr;   // ">>"
  QListWidget* slist1 = nullptr;     // the source's block titles
  QListWidget* List2 = nullptr;      // the details of the source block selected
  QLineEdit* tDest = nullptr;        // the destination save file's path
  QPushButton* Command6 = nullptr;   // "Load"
  QPushButton* Command5 = nullptr;   // "..."
  QPushButton* Command7 = nullptr;   // "Save"
  QListWidget* slist2 = nullptr;     // the destination's block titles
  QPushButton* Command8 = nullptr;   // "Del"
  QPushButton* Command9 = nullptr;   // "up"
  QPushButton* Command10 = nullptr;  // "down"
  QListWidget* List3 = nullptr;      // the details of the destination block selected
  QLabel* ldeststats = nullptr;
  QPushButton* Command4 = nullptr;  // "Close"
};

}  // namespace quarvel::ui
