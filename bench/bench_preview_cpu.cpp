// The CPU the preview costs at the GBA's pace, against the bare emulator core.
//
//   bench_preview_cpu core   IMAGE SECONDS [START]
//   bench_preview_cpu window IMAGE SECONDS [START [SCALE]]
//
// "core" opens the emulator module the window opens and runs the image at 59.73
// frames per second, sleeping until each frame is due; "window" opens the
// preview window on it (QT_QPA_PLATFORM=offscreen where there is no display).
// START > 0 first starts that entry of PocketNES's menu, as "Preview this ROM"
// does; SCALE is the window's scale (2 when not given). After two seconds to settle, each measures
// SECONDS and prints one line:
//
//   cpu_ns=... wall_ns=... frames=... [paints=... timer_wakes=... scale=...]
//
// bench/preview_cpu.sh runs the two in pairs and holds the window to 1.3x the core.
#include <time.h>

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "compilation/check.h"
#include "core/dialogs.h"
#include "core/ini.h"
#include "core/session.h"
#include "preview/key_map.h"
#include "preview/pacer.h"
#include "preview/press_plan.h"
#include "preview/runner_module.h"
#include "ui/FrmPreview.h"

namespace {
namespace fs = std::filesystem;
using namespace quarvel;

constexpr double kSettleSeconds = 2.0;

int64_t nanos(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}
int64_t cpuNow() { return nanos(CLOCK_PROCESS_CPUTIME_ID); }
int64_t wallNow() { return nanos(CLOCK_MONOTONIC); }

struct QuietDialogs : UserDialogs {
  void message(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
  bool ask(const std::string&) override { return false; }
  std::optional<std::string> input(const std::string&, const std::string&,
                                   const std::string&) override {
    return std::nullopt;
  }
  std::optional<fs::path> chooseFile(const FileDialogRequest&) override { return std::nullopt; }
};

// The presses that start menu entry `entry`; none for 0.
std::vector<preview::Press> startPlan(const fs::path& image, int entry) {
  if (entry <= 0) return {};
  const auto check = compilation::checkImageFile(image);
  const auto plan = compilation::startPlan(check, static_cast<size_t>(entry));
  if (!plan) {
    std::fprintf(stderr, "the menu of %s has no entry %d\n", image.c_str(), entry);
    std::exit(2);
  }
  return preview::menuStartPresses(plan->menuFrame, plan->downs, plan->pressA);
}

int runCore(const fs::path& image, double seconds, const std::vector<preview::Press>& plan) {
  const fs::path save = fs::temp_directory_path() / "quarvel-bench-core.sav";
  auto run = preview::loadRunnerModule()(image, save);
  // The plan as fast as the core goes, as the window plays it.
  const long long end = preview::planEnd(plan);
  while (run->framesRun() < end) run->runFrame(preview::keysAt(plan, run->framesRun()));
  preview::FramePacer pacer;
  const int64_t t0 = wallNow();
  pacer.start(t0);
  int64_t cpu0 = 0, wall0 = 0;
  long long frames0 = 0;
  const auto settle = static_cast<int64_t>(kSettleSeconds * 1e9);
  const auto measure = static_cast<int64_t>(seconds * 1e9);
  for (;;) {
    const int64_t now = wallNow();
    if (!wall0 && now - t0 >= settle) {
      wall0 = now;
      cpu0 = cpuNow();
      frames0 = run->framesRun();
    }
    if (wall0 && now - wall0 >= measure) {
      std::printf("cpu_ns=%lld wall_ns=%lld frames=%lld\n", static_cast<long long>(cpuNow() - cpu0),
                  static_cast<long long>(now - wall0), run->framesRun() - frames0);
      return 0;
    }
    const int due = pacer.framesDue(now);
    for (int i = 0; i < due; ++i) run->runFrame(0);
    const int64_t wait = pacer.nanosUntilNext(wallNow());
    if (wait > 0) {
      const timespec t{static_cast<time_t>(wait / 1'000'000'000),
                       static_cast<long>(wait % 1'000'000'000)};
      nanosleep(&t, nullptr);
    }
  }
}

// Counts what wakes the window: timer events and paints of the screen.
struct WakeCounter : QObject {
  long long timers = 0, paints = 0;
  QObject* screen = nullptr;
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Timer) ++timers;
    if (e->type() == QEvent::Paint && watched == screen) ++paints;
    return false;
  }
};

int runWindow(int argc, char** argv, const fs::path& image, double seconds,
              std::vector<preview::Press> plan, int scale) {
  if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  std::string tmpl = (fs::temp_directory_path() / "quarvel-bench-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) return 1;
  const fs::path home(tmpl);
  fs::create_directories(home / "program");
  fs::create_directories(home / "config");
  int status = 1;
  {
    Session session(Paths{home / "program", home / "config"});
    WriteINI(session.paths.selvaneIni(), preview::kPreviewSection, "scale", std::to_string(scale));
    QuietDialogs dialogs;
    QWidget owner;
    auto* w = ui::FrmPreview::showImage(session, dialogs, image, &owner);
    if (w) {
      if (!plan.empty()) w->playPresses(std::move(plan));
      WakeCounter counter;
      counter.screen = w->findChild<QWidget*>(QStringLiteral("picScreen"));
      app.installEventFilter(&counter);
      int64_t cpu0 = 0, wall0 = 0;
      long long frames0 = 0, timers0 = 0, paints0 = 0;
      QTimer::singleShot(static_cast<int>(kSettleSeconds * 1000), Qt::PreciseTimer, [&] {
        cpu0 = cpuNow();
        wall0 = wallNow();
        frames0 = w->runner().framesRun();
        timers0 = counter.timers;
        paints0 = counter.paints;
        QTimer::singleShot(static_cast<int>(seconds * 1000), Qt::PreciseTimer, [&] {
          std::printf(
              "cpu_ns=%lld wall_ns=%lld frames=%lld paints=%lld timer_wakes=%lld scale=%d\n",
              static_cast<long long>(cpuNow() - cpu0), static_cast<long long>(wallNow() - wall0),
              w->runner().framesRun() - frames0, counter.paints - paints0, counter.timers - timers0,
              w->scale());
          QApplication::quit();
        });
      });
      QPointer<ui::FrmPreview> alive = w;
      status = app.exec();
      app.removeEventFilter(&counter);
      delete alive.data();  // quitting closes it, and it deletes itself on close
    }
  }
  std::error_code ec;
  fs::remove_all(home, ec);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s core|window IMAGE SECONDS [START]\n", argv[0]);
    return 2;
  }
  const std::string mode = argv[1];
  const fs::path image = fs::absolute(argv[2]);
  const double seconds = std::atof(argv[3]);
  const auto plan = startPlan(image, argc > 4 ? std::atoi(argv[4]) : 0);
  if (mode == "core") return runCore(image, seconds, plan);
  if (mode == "window")
    return runWindow(argc, argv, image, seconds, plan, argc > 5 ? std::atoi(argv[5]) : 2);
  std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
  return 2;
}
