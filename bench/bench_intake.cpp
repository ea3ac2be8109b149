// Adding 500 distinct 256 KiB ROM files with a CRC cache that already holds
// 10,000 other lines, beside reading the same files and summing their CRC
// alone. The add (checks, cache, database lookup, one cache write at the end)
// should take at most twice the bare read-and-sum time.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "core/crc32.h"
#include "core/files.h"
#include "core/session.h"
#include "romlist/intake.h"

namespace {
namespace fs = std::filesystem;
using namespace quarvel;

constexpr int kFiles = 500;
constexpr size_t kRomBytes = 256 * 1024;
constexpr int kCacheFolders = 100, kCacheKeysPerFolder = 100;

// Stands in for a user who is never there: questions get No and the other dialogs are cancelled,
// so no run waits for an answer. Messages go to standard error, which keeps them out of the
// results table.
class NoDialogs : public UserDialogs {
 public:
  void message(const std::string& t) override { std::cerr << t << '\n'; }
  bool ask(const std::string&) override { return false; }
  std::optional<std::string> input(const std::string&, const std::string&,
                                   const std::string&) override {
    return std::nullopt;
  }
  std::optional<fs::path> chooseFile(const FileDialogRequest&) override { return std::nullopt; }
};

struct Fixture {
  fs::path root, program, config, roms;
  std::vector<fs::path> files;
  Bytes cache;  // the cache file as each run starts

  Fixture() {
    std::string tmpl = (fs::temp_directory_path() / "quarvel-bench-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    root = tmpl;
    program = root / "program";
    config = root / "config";
    roms = root / "roms";
    fs::create_directories(program);
    fs::create_directories(config);
    fs::create_directories(roms);
    // Kept outside the loop so that the sequence runs on from file to file; restarting it for each
    // file would give all 500 the same contents and the same CRC.
    uint32_t x = 1;
    for (int i = 0; i < kFiles; ++i) {
      Bytes rom(16, '\0');
      rom.replace(0, 4, "NES\x1A");
      // The header counts program ROM in 16 KiB banks, so 16 banks are 256 KiB, which matches
      // kRomBytes. Each file is then 16 + 262,144 = 262,160 bytes.
      rom[4] = 16;
      rom.resize(16 + kRomBytes);
      for (size_t k = 16; k < rom.size(); ++k) {
        x = x * 1103515245u + 12345u;
        rom[k] = static_cast<char>(x >> 24);
      }
      files.push_back(roms / ("Game " + std::to_string(i) + " (U).nes"));
      std::ofstream(files.back(), std::ios::binary).write(rom.data(), std::streamsize(rom.size()));
    }
    // 100 sections of 100 keys make the 10,000 lines. The sections name other folders than the one
    // holding the ROMs, so these lines give the cache bulk without answering for a benchmark file.
    for (int d = 0; d < kCacheFolders; ++d) {
      cache += "[/media/collection/folder " + std::to_string(d) + "]\n";
      for (int k = 0; k < kCacheKeysPerFolder; ++k)
        cache += "Other Game " + std::to_string(k) +
                 " (E) [!].nes=" + CrcText(uint32_t(d * 7919 + k * 104729)) + "\n";
    }
  }
  ~Fixture() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

// Built on first use and shared by both benchmarks, so they read the same files, and making them
// stays outside the timed loops.
Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_ReadAndCrcAlone(benchmark::State& state) {
  Fixture& f = fixture();
  const CrcTable table;
  for (auto _ : state) {
    uint32_t all = 0;
    for (const auto& p : f.files) {
      const Bytes b = ReadWholeFile(p);
      // Skips the 16-byte header. The subtraction relies on every file being longer than that,
      // because an unsigned size would wrap.
      all ^= crc32Of(table, b.data() + 16, b.size() - 16);
    }
    benchmark::DoNotOptimize(all);
  }
}

void BM_AddRoms(benchmark::State& state) {
  Fixture& f = fixture();
  NoDialogs ui;
  for (auto _ : state) {
    // Each run ends by flushing the cache, so the starting file is put back, untimed, before the
    // next one. Otherwise later runs could find the CRCs the first one stored.
    state.PauseTiming();
    WriteWholeFile(f.program / "crc32cache.ini", f.cache);
    state.ResumeTiming();
    Session s(Paths{f.program, f.config}, kFiles);
    for (const auto& p : f.files)
      if (!romlist::AddROMs(s, ui, p)) std::abort();
    romlist::flushCrcCache(s);
    benchmark::DoNotOptimize(s.roms.count());
  }
}

// The minimum time becomes part of the reported name, as "/min_time:2.000", and Finalize looks
// both results up by that name. Change them together, or the ratio is no longer printed.
BENCHMARK(BM_ReadAndCrcAlone)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_AddRoms)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Prints the ratio of the two after the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs)
      if (r.run_type == Run::RT_Iteration) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto alone = times_.find("BM_ReadAndCrcAlone/min_time:2.000");
    const auto add = times_.find("BM_AddRoms/min_time:2.000");
    // A benchmark left out by a filter has no entry here, and then no ratio is printed. Both times
    // are in milliseconds, so they divide directly.
    if (alone != times_.end() && add != times_.end() && alone->second > 0)
      std::cout << "AddROMs / read-and-CRC: " << add->second / alone->second
                << " (target: at most 2)\n";
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
