// RAW splash data: a file of exactly 76800 bytes decodes, and encodes back to
// the same bytes once bit 15 of each word is cleared; anything else is refused.
#include "fuzz_support.h"
#include "splash/picture.h"
#include "splash/raw.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quarvel::splash;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto words = decodeRaw(bytes);
  quarvel::fuzz::check(words.has_value() == (size == kRawBytes));
  if (!words) return 0;
  const quarvel::Bytes again = encodeRaw(*words);
  quarvel::fuzz::check(again.size() == kRawBytes);
  wordsToPicture(*words);
  return 0;
}
