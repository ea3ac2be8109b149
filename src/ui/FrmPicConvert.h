// FrmPicConvert: the window that turns one picture into a RAW splash file.
// It starts its work when first shown, lets the main window work meanwhile,
// and closes itself whatever the outcome.
#pragma once

#include <QLabel>
#include <QWidget>
#include <filesystem>

#include "core/dialogs.h"
#include "splash/convert.h"

namespace quarvel::ui {

class FrmPicConvert : public QWidget, private splash::ConvertView {
  Q_OBJECT
 public:
  // `source` is the picture to convert; the window owner gives the icon.
  FrmPicConvert(UserDialogs& dialogs, std::filesystem::path source, QWidget* owner = nullptr);

  // The conversion; only the first call works, so activating the window again
  // during a run cannot start a second one. Closes the window at the end.
  void run();
  bool running() const { return running_; }
  const std::filesystem::path& source() const { return PicConvertSource; }

 signals:
  // A RAW file has been written at this path.
  void converted(const QString& path);

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void showSource(const std::filesystem::path& source) override;
  void showLoaded(const splash::Picture& picture) override;
  void showCanvas(const splash::Picture& canvas) override;
  void showPercent(int percent) override;
  bool abandoned() const override { return abandoned_; }

  OwnedDialogs ui_;  // its questions stand over this window
  std::filesystem::path PicConvertSource;
  bool started_ = false;
  bool running_ = false;
  bool abandoned_ = false;  // closed from outside during the run

  QLabel* pic = nullptr;
  QLabel* Bpic = nullptr;
  QLabel* Label1 = nullptr;    // "Currently Converting:"
  QLabel* lblfname = nullptr;  // the picture's path
  QLabel* lblper = nullptr;    // "0%"
};

}  // namespace quarvel::ui
