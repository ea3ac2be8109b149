// Compilation images for the splitter tests, assembled byte by byte: the new
// layout (a 48-byte header before each ROM) and the old one (title lines, then
// the ROMs back to back), behind an emulator stand-in that carries a version.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "compilation/image.h"
#include "core/bytes.h"

namespace quarvel::test {

// NUL bytes with "PocketNES v" and the version text (when given) at offset 1000.
inline Bytes emulatorImage(std::string_view version, size_t length = 41064) {
  Bytes e(length, '\0');
  if (!version.empty()) {
    const std::string text = "PocketNES v" + std::string(version);
    e.replace(1000, text.size(), text);
  }
  return e;
}

// 48 header bytes with the 32 title bytes exactly as given (cut or NUL-filled).
inline Bytes rawHeader(std::string_view title32, int32_t length, uint32_t flags = 0) {
  Bytes h(title32.substr(0, 32));
  h.resize(32, '\0');
  putLE32(h, static_cast<uint32_t>(length));
  putLE32(h, flags);
  putLE32(h, 0);
  putLE32(h, 0);
  return h;
}

struct NewEntry {
  Bytes header;  // 48 bytes
  Bytes data;
};

// An entry as the build writes it.
inline NewEntry built(std::string_view title, Bytes data, uint32_t flags = 0) {
  compilation::EntryHeader h;
  h.title = std::string(title);
  h.size = static_cast<uint32_t>(data.size());
  h.flags = flags;
  return {compilation::encodeHeader(h), std::move(data)};
}

inline Bytes newLayoutImage(Bytes emulator, const std::vector<NewEntry>& entries,
                            std::string_view tail = {}) {
  for (const auto& e : entries) emulator += e.header + e.data;
  return emulator + std::string(tail);
}

inline Bytes oldLayoutImage(Bytes emulator, std::string_view titleLines,
                            const std::vector<Bytes>& roms, std::string_view tail = {}) {
  emulator += titleLines;
  for (const auto& r : roms) emulator += r;
  return emulator + std::string(tail);
}

}  // namespace quarvel::test
