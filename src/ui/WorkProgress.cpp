#include "ui/WorkProgress.h"

namespace quarvel::ui {

// Work that ends within this time shows no dialog at all.
constexpr int kMomentMs = 700;

WorkProgress::WorkProgress(QWidget* owner, const QString& what, int total)
    : dialog_(new QProgressDialog(what, QStringLiteral("Cancel"), 0, std::max(total, 1), owner)),
      what_(what) {
  dialog_->setObjectName(QStringLiteral("workProgress"));
  dialog_->setWindowTitle(QStringLiteral("Quarvel"));
  dialog_->setWindowModality(Qt::WindowModal);
  dialog_->setMinimumDuration(kMomentMs);
  dialog_->setAutoClose(false);
  dialog_->setAutoReset(false);
  dialog_->setValue(0);
}

// Gone at once: the next long work must not find this one's dialog, and the
// work has returned from the dialog's own events by now.
WorkProgress::~WorkProgress() { delete dialog_.data(); }

void WorkProgress::step(int done, const QString& item) {
  if (!dialog_) return;
  if (!item.isEmpty()) dialog_->setLabelText(what_ + QLatin1Char('\n') + item);
  dialog_->setValue(std::min(done, dialog_->maximum()));
}

bool WorkProgress::cancelled() const { return dialog_ && dialog_->wasCanceled(); }

}  // namespace quarvel::ui
