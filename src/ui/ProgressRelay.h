// Passes every dialog through to another UserDialogs and also hands the
// progress of long work to a window, which draws it its own way.
#pragma once

#include <functional>

#include "core/dialogs.h"

namespace quarvel::ui {

class ProgressRelay : public UserDialogs {
 public:
  using Handler = std::function<void(int done, int total)>;
  ProgressRelay(UserDialogs& inner, Handler h) : inner_(inner), handler_(std::move(h)) {}

  void message(const std::string& text) override { inner_.message(text); }
  bool ask(const std::string& text) override { return inner_.ask(text); }
  std::optional<std::string> input(const std::string& title, const std::string& prompt,
                                   const std::string& initial) override {
    return inner_.input(title, prompt, initial);
  }
  std::optional<std::filesystem::path> chooseFile(const FileDialogRequest& r) override {
    return inner_.chooseFile(r);
  }
  std::optional<std::filesystem::path> chooseDirectory(const std::string& title,
                                                       const std::filesystem::path& initialDir,
                                                       const std::string& tag) override {
    return inner_.chooseDirectory(title, initialDir, tag);
  }
  std::optional<int> enterValue(const ValuePrompt& p) override { return inner_.enterValue(p); }
  void pump() override { inner_.pump(); }
  void progress(int done, int total, const std::string& what) override {
    handler_(done, total);
    inner_.progress(done, total, what);
  }

 private:
  UserDialogs& inner_;
  Handler handler_;
};

}  // namespace quarvel::ui
