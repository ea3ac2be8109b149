// The desktop answer to every message, question, input box and file dialog:
// Qt's standard dialogs, titled "Quarvel", with UTF-8 texts.
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QProgressDialog;

#include "core/dialogs.h"

namespace quarvel::ui {

// "Desc|*.a;*.b|All Files|*.*" becomes "Desc (*.a *.b);;All Files (*)".
QString qtFileFilter(const std::string& filter);
// A path from a dialog or typed in as the native bytes the domain keeps.
std::filesystem::path toPath(const QString& s);
// A path's text to show. A name that is no UTF-8 shows its bytes as Windows-1252
// characters, which do not lead back to it: keep the path beside the text.
QString fromPath(const std::filesystem::path& p);

class QtDialogs : public UserDialogs {
 public:
  using ProgressHandler = std::function<void(int done, int total, const std::string& what)>;

  explicit QtDialogs(QWidget* parent = nullptr);
  ~QtDialogs() override;

  // The window the dialogs belong to when no window has said it raised them.
  void setParent(QWidget* parent) { parent_ = parent; }
  void setProgressHandler(ProgressHandler h) { progress_ = std::move(h); }

  void message(const std::string& text) override;
  bool ask(const std::string& text) override;
  Choice askYesNoCancel(const std::string& text) override;
  std::optional<std::string> input(const std::string& title, const std::string& prompt,
                                   const std::string& initial) override;
  std::optional<std::filesystem::path> chooseFile(const FileDialogRequest& request) override;
  // The DlgDir picker, modal.
  std::optional<std::filesystem::path> chooseDirectory(const std::string& title,
                                                       const std::filesystem::path& initialDir,
                                                       const std::string& tag) override;
  // DlgEnterVal, modal.
  std::optional<int> enterValue(const ValuePrompt& prompt) override;
  // `window` is a QWidget of the program (OwnedDialogs hands on `this` of a window).
  void setOwner(const void* window) override;
  const void* owner() const override { return owner_.data(); }
  void pump() override;
  void progress(int done, int total, const std::string& what) override;
  // A progress window with Cancel, shown once the work has taken half a second.
  bool working(const std::string& what, unsigned long long done) override;
  void workDone() override;
  // FrmReplace, modal.
  std::optional<ReplaceTexts> replaceTexts() override;

 private:
  QWidget* ownerWidget() const;
  // Runs a modal dialog over the owning window, then gives the focus back to the
  // control of that window that had it.
  template <typename F>
  auto modal(F&& show);
  QPointer<QWidget> parent_;
  QPointer<QWidget> owner_;
  ProgressHandler progress_;
  std::unique_ptr<QProgressDialog> work_;
  QElapsedTimer sinceEvents_;  // window events run at most every 50 ms of work
};

}  // namespace quarvel::ui
