// Long work that the user can watch and stop: a progress dialog over the
// window that started it, shown only when the work lasts beyond a moment, with
// Cancel. What was done before Cancel stays done.
#pragma once

#include <QPointer>
#include <QProgressDialog>
#include <QString>

namespace quarvel::ui {

class WorkProgress {
 public:
  WorkProgress(QWidget* owner, const QString& what, int total);
  ~WorkProgress();
  WorkProgress(const WorkProgress&) = delete;
  WorkProgress& operator=(const WorkProgress&) = delete;

  // `done` of the total items are through; `item` names the next one.
  void step(int done, const QString& item = {});
  bool cancelled() const;

 private:
  QPointer<QProgressDialog> dialog_;
  QString what_;
};

}  // namespace quarvel::ui
