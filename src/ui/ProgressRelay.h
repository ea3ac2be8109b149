// Passes every dialog through to another UserDialogs and also hands the
// progress of long work to a window, which draws it its own way.
#pragma once

#include <functional>

#include "core/dialogs.h"

namespace quarvel::ui {

class ProgressRelay : public ForwardingDialogs {
 public:
  using Handler = std::function<void(int done, int total)>;
  ProgressRelay(UserDialogs& inner, Handler h) : ForwardingDialogs(inner), handler_(std::move(h)) {}

  void progress(int done, int total, const std::string& what) override {
    handler_(done, total);
    inner_.progress(done, total, what);
  }

 private:
  Handler handler_;
};

}  // namespace quarvel::ui
