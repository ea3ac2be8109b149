// The main window with 500 ROMs listed: redrawing the list, and selecting a row
// (which fills the per-ROM panel). Run with QT_QPA_PLATFORM=offscreen where
// there is no display. Target: under 10 ms each.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "core/dialogs.h"
#include "core/ini.h"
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

// Adding n small ROM files to an empty list in the shown window, as a drop
// adds them: the time per ROM should not grow with n (1000 within 1.3x of 100),
// and 578 ROMs take under a second.
struct AddFixture {
  fs::path home;
  quarvel::Session session;
  QuietDialogs dialogs;
  std::unique_ptr<quarvel::ui::FrmMain> window;
  std::vector<fs::path> files;

  explicit AddFixture(const fs::path& h)
      : home(h), session(quarvel::Paths{h / "program", h / "config"}, 1000) {
    fs::create_directories(h / "roms");
    for (int i = 0; i < 1000; ++i) {
      std::string rom = "NES\x1a";
      rom += std::string(1, '\x01') + std::string(11, '\0');
      for (int k = 0; k < 16384; ++k) rom += static_cast<char>((k * 7 + i * 13) & 0xFF);
      const fs::path p = h / "roms" / ("Game " + std::to_string(i) + " (U).nes");
      std::ofstream(p, std::ios::binary) << rom;
      files.push_back(p);
    }
    // Room for them all: the start-up sizes the list from the settings.
    quarvel::WriteINI(session.paths.quarvelIni(), "options", "BuffSize", "1000");
    window = std::make_unique<quarvel::ui::FrmMain>(session, dialogs);
    window->load("");
    window->show();
  }
};

// Never destroyed: its window must not outlive the application object.
AddFixture& addFixture() {
  static AddFixture* f = new AddFixture(fixture().home / "add");
  return *f;
}

void BM_AddRomsToTheWindow(benchmark::State& state) {
  AddFixture& f = addFixture();
  const auto n = static_cast<size_t>(state.range(0));
  const std::vector<fs::path> files(f.files.begin(), f.files.begin() + static_cast<long>(n));
  for (auto _ : state) {
    state.PauseTiming();
    f.session.roms.reset();
    f.window->RefreshList();
    QApplication::processEvents();
    state.ResumeTiming();
    f.window->addFiles(files, /*statsAfterEach=*/true);
    QApplication::processEvents();  // the list paints what was added
    if (f.session.roms.count() != static_cast<int>(n)) {
      state.SkipWithError("not every ROM was added");
      break;
    }
  }
  // items_per_second is ROMs per second; its inverse is the time per ROM.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
}
BENCHMARK(BM_AddRomsToTheWindow)
    ->Arg(100)
    ->Arg(300)
    ->Arg(578)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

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
