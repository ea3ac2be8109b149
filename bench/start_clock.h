// The clock of the start benchmarks (bench/start_speed.sh): the time from the
// moment the script started the program, passed in QUARVEL_BENCH_T0 as seconds
// since the epoch (bash's $EPOCHREALTIME), to the end of the watched window's
// first paint. The program then ends at once, without its teardown, which is
// no part of a start.
#pragma once

#include <time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

class FirstPaintClock : public QObject {
 public:
  explicit FirstPaintClock(QWidget& window) : QObject(&window) { window.installEventFilter(this); }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      // After this paint has been drawn and flushed.
      QMetaObject::invokeMethod(QCoreApplication::instance(), &report, Qt::QueuedConnection);
    }
    return false;
  }

 private:
  static void report() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const char* t0 = std::getenv("QUARVEL_BENCH_T0");
    const double started = t0 ? std::strtod(t0, nullptr) : 0;
    std::printf(
        "%.3f\n",
        (static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9 - started) * 1e3);
    std::fflush(stdout);
    _exit(0);
  }
  bool seen_ = false;
};
