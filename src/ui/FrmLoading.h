// The small progress window shown while the main window loads.
#pragma once

#include <QLabel>
#include <QWidget>

namespace quarvel::ui {

class FrmLoading : public QWidget {
  Q_OBJECT
 public:
  FrmLoading();

  void setProgressText(const QString& text);

 signals:
  // Emitted when the window closes; the main window shows itself then.
  void closed();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QLabel* lblloading_ = nullptr;  // the step of the start-up being done
};

}  // namespace quarvel::ui
