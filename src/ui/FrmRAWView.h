// FrmRAWView: shows a RAW splash file as it will look and saves it as a bitmap.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <optional>

#include "core/dialogs.h"
#include "core/paths.h"
#include "splash/picture.h"

namespace quarvel::ui {

class FrmRAWView : public QWidget {
  Q_OBJECT
 public:
  // It opens where it was last left (its place is kept in the settings of `paths`).
  FrmRAWView(const Paths& paths, UserDialogs& dialogs, QWidget* owner = nullptr);

  // The picture pRaw shows, once a file has been opened.
  const std::optional<splash::Picture>& shown() const { return shown_; }

 private:
  void onOpen();
  void onSave();
  void setStatus(const std::string& text);

  OwnedDialogs ui_;
  std::filesystem::path rawFile_;  // the file shown, whose name the bitmap takes  // its questions
                                   // stand over this window
  std::optional<splash::Picture> shown_;

  QLabel* pRaw = nullptr;
  QPushButton* Command1 = nullptr;  // "Open File"
  QPushButton* Command2 = nullptr;  // "Cancel"
  QPushButton* Command3 = nullptr;  // "Save as .bmp"
  QLabel* lblloading = nullptr;     // the viewer's status: loading, or what is shown
};

}  // namespace quarvel::ui
