// CRC-32 throughput on one ROM-sized buffer (1 MiB): the program's sum
// (libdeflate) should take at most half of zlib's time in the same run; the
// byte loop the tests check it against is shown for scale.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

#include "core/crc32.h"

namespace {

const std::vector<unsigned char>& buffer() {
  static const std::vector<unsigned char> data = [] {
    std::vector<unsigned char> d(1 << 20);
    uint32_t x = 12345;
    for (auto& b : d) {
      x = x * 1103515245u + 12345u;
      b = static_cast<unsigned char>(x >> 24);
    }
    return d;
  }();
  return data;
}

void BM_CrcTableUpdate(benchmark::State& state) {
  const quarvel::CrcTable table;
  const auto& d = buffer();
  for (auto _ : state) benchmark::DoNotOptimize(quarvel::crc32Of(table, d.data(), d.size()));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(d.size()));
}

void BM_CrcTableBytewise(benchmark::State& state) {
  const quarvel::CrcTable table;
  const auto& d = buffer();
  for (auto _ : state)
    benchmark::DoNotOptimize(
        quarvel::CrcFinish(table.updateBytewise(quarvel::kCrcStart, d.data(), d.size())));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(d.size()));
}

void BM_Zlib(benchmark::State& state) {
  const auto& d = buffer();
  for (auto _ : state)
    benchmark::DoNotOptimize(::crc32(::crc32(0, nullptr, 0), d.data(), uInt(d.size())));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(d.size()));
}

BENCHMARK(BM_CrcTableUpdate);
BENCHMARK(BM_CrcTableBytewise);
BENCHMARK(BM_Zlib);

}  // namespace

BENCHMARK_MAIN();
