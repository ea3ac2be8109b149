/*
 * Packs RAW words into bytes and back, and tells RAW files by name.
 */
#include "splash/raw.h"

namespace quarvel::splash {

Bytes encodeRaw(const std::vector<uint16_t>& words) {
  Bytes out;
  out.reserve(words.size() * 2);
  for (const uint16_t w : words) putLE16(out, w);
  return out;
}

std::optional<std::vector<uint16_t>> decodeRaw(std::string_view bytes) {
  if (bytes.size() != kRawBytes) return std::nullopt;
  std::vector<uint16_t> words(kPixels);
  for (int i = 0; i < kPixels; ++i) words[size_t(i)] = getLE16(bytes.data() + 2 * i);
  return words;
}

bool hasRawName(const std::filesystem::path& p) {
  const std::string& s = p.native();
  // The size test comes first because size() - 3 would wrap on a shorter path. No dot is required,
  // so "draw" matches too.
  return s.size() >= 3 && iequals(std::string_view(s).substr(s.size() - 3), "raw");
}

}  // namespace quarvel::splash
