// Passes every dialog through to another UserDialogs and also hands the
// progress of long work to a window, which draws it its own way.
#pragma once

#include <functional>

#include "core/dialogs.h"

namespace quarvel::ui {

class ProgressRelay : public ForwardingDialogs {
 public:
  using Handler = std::function<void(int done, int total)>;
  using CancelCheck = std::function<bool()>;
  ProgressRelay(UserDialogs& inner, Handler h, CancelCheck c = {})
      : ForwardingDialogs(inner), handler_(std::move(h)), cancel_(std::move(c)) {}

  void progress(int done, int total, const std::string& what) override {
    handler_(done, total);
    inner_.progress(done, total, what);
  }
  bool cancelled() override { return (cancel_ && cancel_()) || inner_.cancelled(); }

 private:
  Handler handler_;
  CancelCheck cancel_;
};

}  // namespace quarvel::ui
