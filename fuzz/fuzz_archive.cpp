// The ROM taken from a .zip or .7z in memory. libarchive may ask for huge
// buffers on a hostile 7z; run with ASAN_OPTIONS=allocator_may_return_null=1
// so such a request fails as it does in the release build instead of stopping the fuzzer.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "romlist/archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (auto rom = quarvel::romlist::DoZipMemory(bytes))
    if (rom->data.size() > quarvel::romlist::kMaxArchiveMember) __builtin_trap();
  return 0;
}
