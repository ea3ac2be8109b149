// Startup cost of the ROM database: reading the shipped BigList.txt and then
// 10,000 lookups of random CRCs (most of them known); together under 20 ms.
// Memory: loading a database at its 64 MiB limit, made of the smallest records
// (the most records per byte), should peak under 200 MiB.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/biglist.h"
#include "core/files.h"

namespace {

const char* const kShipped = QUARVEL_SOURCE_DIR "/data/BigList.txt";

// Nine known CRCs in ten, in upper case as a ROM entry holds them; the rest unknown.
std::vector<std::string> lookupKeys(const quarvel::BigList& table) {
  std::mt19937 rng(99);
  std::vector<std::string> keys;
  for (int i = 0; i < 10000; ++i) {
    if (i % 10 == 9 || table.empty()) {
      char text[9];
      std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(rng()));
      keys.emplace_back(text);
    } else {
      keys.push_back(quarvel::asciiUpper(table[rng() % table.size()].Crc.view()));
    }
  }
  return keys;
}

void BM_LoadAndLookUp(benchmark::State& state) {
  quarvel::BigList probe;
  if (probe.load(kShipped) == 0) {
    state.SkipWithError("data/BigList.txt is missing or empty");
    return;
  }
  const auto keys = lookupKeys(probe);
  for (auto _ : state) {
    quarvel::BigList table;
    table.load(kShipped);
    int found = 0;
    for (const auto& k : keys) found += table.FindInBigList(k) >= 0;
    benchmark::DoNotOptimize(found);
  }
  state.counters["records"] = double(probe.size());
}

void BM_ParseOnly(benchmark::State& state) {
  const quarvel::Bytes bytes = quarvel::ReadWholeFile(kShipped);
  for (auto _ : state) {
    quarvel::BigList table;
    benchmark::DoNotOptimize(table.parse(bytes));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void BM_LookUpOnly(benchmark::State& state) {
  quarvel::BigList table;
  table.load(kShipped);
  const auto keys = lookupKeys(table);
  for (auto _ : state) {
    int found = 0;
    for (const auto& k : keys) found += table.FindInBigList(k) >= 0;
    benchmark::DoNotOptimize(found);
  }
}

long long statusKiB(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string word;
  long long kib = -1;
  while (status >> word)
    if (word == key) status >> kib;
  return kib;
}

void BM_LoadLargestDatabase(benchmark::State& state) {
  // 23 zero bytes are one record with empty texts; the file is as large as allowed.
  char name[] = "/tmp/bench-biglist-XXXXXX";
  const int fd = ::mkstemp(name);
  if (fd < 0 || ::ftruncate(fd, off_t(quarvel::kDatabaseLimit.bytes / 23 * 23)) != 0) {
    state.SkipWithError("cannot make the database file");
    return;
  }
  ::close(fd);
  long long peakKiB = 0;
  size_t records = 0;
  for (auto _ : state) {
    { std::ofstream("/proc/self/clear_refs") << "5"; }  // the peak starts from here
    const long long before = statusKiB("VmRSS:");
    quarvel::BigList table;
    records = table.load(name);
    benchmark::DoNotOptimize(table.FindInBigList("d445f698"));
    peakKiB = std::max(peakKiB, statusKiB("VmHWM:") - before);
  }
  ::unlink(name);
  state.counters["records"] = double(records);
  state.counters["peak_MiB"] = double(peakKiB) / 1024;
  state.counters["file_MiB"] = double(quarvel::kDatabaseLimit.bytes / 23 * 23) / (1 << 20);
}

BENCHMARK(BM_LoadAndLookUp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookUpOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadLargestDatabase)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
