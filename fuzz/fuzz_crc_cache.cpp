// The CRC cache's own logic over any file: lookups and stores named by the
// input, a flush, then a fresh cache reading the file finds every CRC stored.
// Input = cache file text, NUL, then pairs of section and key texts.
#include <string>
#include <utility>
#include <vector>

#include "core/crc_cache.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quarvel;
  fuzz::Input in(data, size);
  const auto file = fuzz::writeFile("crc32cache.ini", in.text());
  std::vector<std::pair<std::string, std::string>> stored;
  bool flushed = false;
  {
    CrcCache cache(file);
    for (int n = 0; n < 8 && !in.rest().empty(); ++n) {
      const std::string section(in.text()), key(in.text());
      const CrcCache::Lookup l = cache.lookup(section, key);
      if (l.crc) fuzz::check(l.crc->size() == 8);
      if (l.storable && !l.crc) {
        const std::string crc = "0000000" + std::to_string(n);
        cache.store(section, key, crc);
        const CrcCache::Lookup again = cache.lookup(section, key);
        fuzz::check(again.crc && *again.crc == crc);
        stored.emplace_back(section + '\0' + key, crc);
      }
    }
    flushed = cache.flush();
  }
  if (!flushed) return 0;
  CrcCache fresh(file);
  for (const auto& [name, crc] : stored) {
    const size_t nul = name.find('\0');
    const CrcCache::Lookup l = fresh.lookup(name.substr(0, nul), name.substr(nul + 1));
    fuzz::check(l.crc && *l.crc == crc);
  }
  return 0;
}
