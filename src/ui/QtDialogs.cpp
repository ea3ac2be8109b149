#include "ui/QtDialogs.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QStringList>

#include "core/codepage.h"
#include "ui/DlgDir.h"
#include "ui/DlgEnterVal.h"
#include "ui/FrmReplace.h"
#include "ui/WidgetKit.h"

namespace quarvel::ui {
namespace {

const QString kCaption = QStringLiteral("Quarvel");

}  // namespace

QString qtFileFilter(const std::string& filter) {
  const QStringList parts = qs(filter).split(QLatin1Char('|'));
  QStringList out;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // "*.*" means every file on the system these filters come from; Qt spells it "*".
    for (auto& p : patterns) {
      p = p.trimmed();
      if (p == QLatin1String("*.*")) p = QStringLiteral("*");
    }
    // A description that already names its patterns ("SRAM Saves (*.sav)") would show them twice.
    QString description = parts[i].trimmed();
    if (description.endsWith(QLatin1Char(')')) && description.contains(QLatin1Char('(')))
      description = description.left(description.lastIndexOf(QLatin1Char('('))).trimmed();
    out << description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return out.join(QStringLiteral(";;"));
}

std::filesystem::path toPath(const QString& s) {
  return std::filesystem::path(QFile::encodeName(s).toStdString());
}

QString fromPath(const std::filesystem::path& p) { return qs(nameForDisplay(p.native())); }

void QtDialogs::setOwner(const void* window) {
  owner_ = const_cast<QWidget*>(static_cast<const QWidget*>(window));
}

QWidget* QtDialogs::ownerWidget() const {
  // The window whose action raised the dialog, as it said so: a tool window's
  // question stands over that window, whichever window is active.
  if (owner_) return owner_->window();
  if (parent_ && parent_->isVisible()) return parent_;
  return nullptr;
}

template <typename F>
auto QtDialogs::modal(F&& show) {
  QWidget* window = ownerWidget();
  const QPointer<QWidget> w = window;
  const QPointer<QWidget> focus = window ? window->focusWidget() : nullptr;
  struct GiveBack {
    const QPointer<QWidget>& w;
    const QPointer<QWidget>& focus;
    ~GiveBack() {
      if (!w || !w->isVisible()) return;
      w->activateWindow();
      if (focus && focus->isEnabled()) focus->setFocus(Qt::OtherFocusReason);
    }
  } giveBack{w, focus};
  return show(window);
}

void QtDialogs::message(const std::string& text) {
  modal([&](QWidget* o) { QMessageBox::information(o, kCaption, qs(text), QMessageBox::Ok); });
}

bool QtDialogs::ask(const std::string& text) {
  // No is the default: Enter pressed by accident must not overwrite or add anything.
  return modal([&](QWidget* o) {
    return QMessageBox::question(o, kCaption, qs(text), QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
  });
}

UserDialogs::Choice QtDialogs::askYesNoCancel(const std::string& text) {
  // Yes is the default, as desktop programs ask before closing; Esc cancels.
  const auto answer = modal([&](QWidget* o) {
    return QMessageBox::question(o, kCaption, qs(text),
                                 QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                 QMessageBox::Yes);
  });
  switch (answer) {
    case QMessageBox::Yes:
      return Choice::Yes;
    case QMessageBox::No:
      return Choice::No;
    default:
      return Choice::Cancel;
  }
}

std::optional<std::string> QtDialogs::input(const std::string& title, const std::string& prompt,
                                            const std::string& initial) {
  bool ok = false;
  const QString answer = modal([&](QWidget* o) {
    return QInputDialog::getText(o, title.empty() ? kCaption : qs(title), qs(prompt),
                                 QLineEdit::Normal, qs(initial), &ok);
  });
  if (!ok) return std::nullopt;
  return answer.toStdString();
}

std::optional<std::filesystem::path> QtDialogs::chooseFile(const FileDialogRequest& request) {
  const QString title = qs(request.title);
  // Qt's dialogs take a proposed file name as part of the starting directory.
  const QString dir = fromPath(
      request.initialFile.empty() ? request.initialDir : request.initialDir / request.initialFile);
  const QString filter = qtFileFilter(request.filter);
  const QString chosen = modal([&](QWidget* o) {
    // The program asks its own overwrite question, with its own words.
    if (request.kind == FileDialogRequest::Save)
      return QFileDialog::getSaveFileName(o, title, dir, filter, nullptr,
                                          QFileDialog::DontConfirmOverwrite);
    return QFileDialog::getOpenFileName(o, title, dir, filter);
  });
  if (chosen.isEmpty()) return std::nullopt;
  return toPath(chosen);
}

std::optional<std::filesystem::path> QtDialogs::chooseDirectory(
    const std::string& title, const std::filesystem::path& initialDir, const std::string& tag) {
  return modal([&](QWidget* o) -> std::optional<std::filesystem::path> {
    DlgDir dlg(*this, initialDir, tag, o);
    if (!title.empty()) dlg.setWindowTitle(qs(title));
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return dlg.directory();
  });
}

std::optional<int> QtDialogs::enterValue(const ValuePrompt& prompt) {
  return modal([&](QWidget* o) {
    DlgEnterVal dialog(prompt, *this, o);
    return dialog.run();
  });
}

std::optional<UserDialogs::ReplaceTexts> QtDialogs::replaceTexts() {
  return modal([&](QWidget* o) -> std::optional<ReplaceTexts> {
    FrmReplace dlg(o);
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return ReplaceTexts{dlg.findText(), dlg.replacementText()};
  });
}

QtDialogs::QtDialogs(QWidget* parent) : parent_(parent) {}
QtDialogs::~QtDialogs() = default;

void QtDialogs::pump() { QCoreApplication::processEvents(); }

bool QtDialogs::working(const std::string& what, unsigned long long done) {
  if (!work_) {
    work_ = std::make_unique<QProgressDialog>(ownerWidget());
    work_->setWindowTitle(kCaption);
    work_->setWindowModality(Qt::WindowModal);
    work_->setRange(0, 0);  // how much is left is not known: a busy bar
    work_->setMinimumDuration(500);
    work_->setAutoReset(false);
    work_->setValue(0);  // starts the clock of the minimum duration
    sinceEvents_.start();
  }
  if (sinceEvents_.elapsed() >= 50) {
    work_->setLabelText(qs(what) + QStringLiteral("... (%1 MiB)").arg(done >> 20));
    work_->setValue(0);  // shows the window once the minimum duration has passed
    QCoreApplication::processEvents();
    sinceEvents_.restart();
  }
  return !work_->wasCanceled();
}

void QtDialogs::workDone() { work_.reset(); }

void QtDialogs::progress(int done, int total, const std::string& what) {
  if (progress_) progress_(done, total, what);
}

}  // namespace quarvel::ui
