// The main window with 500 ROMs listed: redrawing the list, and selecting a row
// (which fills the per-ROM panel). Run with QT_QPA_PLATFORM=offscreen where
// there is no display. Target: under 10 ms each.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListWidget>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "core/dialogs.h"
#include "core/session.h"
#include "ui/FrmMain.h"

namespace {
namespace fs = std::filesystem;

// Answers nothing: every question No, every dialog cancelled.
struct QuietDialogs : quarvel::UserDialogs {
  void message(const std::string&) override {}
  bool ask(const std::string&) override { return false; }
  std::optional<std::string> input(const std::string&, const std::string&,
                                   const std::string&) override {
    return std::nullopt;
  }
  std::optional<fs::path> chooseFile(const quarvel::FileDialogRequest&) override {
    return std::nullopt;
  }
};

struct Fixture {
  fs::path home;
  quarvel::Session session;
  QuietDialogs dialogs;
  std::unique_ptr<quarvel::ui::FrmMain> window;
  QListWidget* list = nullptr;

  explicit Fixture(const fs::path& h)
      : home(h), session(quarvel::Paths{h / "program", h / "config"}) {
    window = std::make_unique<quarvel::ui::FrmMain>(session, dialogs);
    window->load("");
    for (int i = 0; i < 500; ++i) {
      quarvel::RomEntry& e = session.roms[i];
      e.FileDir = (h / "roms").string();
      e.FileName = "Game " + std::to_string(i) + " (U).nes";
      e.Title = "Game " + std::to_string(i) + " (U)";
      e.Size = 262160;
      e.Crc = "D445F698";
      e.Mapper = 4;
    }
    window->RefreshList();
    list = window->findChild<QListWidget*>("List1");
  }
};

Fixture& fixture() {
  static const fs::path home = [] {
    std::string tmpl = (fs::temp_directory_path() / "quarvel-bench-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    fs::create_directories(fs::path(tmpl) / "program");
    fs::create_directories(fs::path(tmpl) / "config");
    return fs::path(tmpl);
  }();
  static Fixture f(home);
  return f;
}

void BM_RefreshList(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) f.window->RefreshList();
  state.counters["rows"] = f.list->count();
}
BENCHMARK(BM_RefreshList)->Unit(benchmark::kMillisecond);

void BM_SelectRow(benchmark::State& state) {
  Fixture& f = fixture();
  int row = 0;
  for (auto _ : state) {
    f.list->setCurrentRow(row);
    row = (row + 97) % f.list->count();
  }
}
BENCHMARK(BM_SelectRow)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::error_code ec;
  fs::remove_all(fixture().home, ec);
  return 0;
}
