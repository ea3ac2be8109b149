/*
 * Builds save images in memory: blocks of little-endian fields, title and patterned data, joined
 * behind a four-byte signature.
 */
#include "support/save_files.h"

namespace quarvel::test {

Bytes saveBlock(const BlockSpec& b) {
  Bytes out;
  putLE16(out, b.size);
  putLE16(out, static_cast<uint16_t>(b.type));
  putLE32(out, static_cast<uint32_t>(b.aux));
  putLE32(out, static_cast<uint32_t>(b.frames));
  putLE32(out, static_cast<uint32_t>(b.checksum));
  // Cut and padded to exactly 32 bytes, so that data starts at 16 + 32 = 48.
  std::string title(b.title.substr(0, 32));
  title.resize(32, '\0');
  out += title;
  // With seed 1, byte 48 is 337 & 0xFF = 0x51.
  for (size_t i = 48; i < b.size; ++i) out.push_back(static_cast<char>((i * 7 + b.seed) & 0xFF));
  return out;
}

Bytes cfgBlock() { return saveBlock({.type = 2, .title = "CFG", .size = 48}); }

Bytes saveFile(const std::vector<Bytes>& blocks, size_t length) {
  Bytes out("\xD7\x31\xA7\x57", 4);
  for (const auto& b : blocks) out += b;
  if (out.size() < length) out.resize(length, '\0');
  return out;
}

}  // namespace quarvel::test
