// Writers of PocketNES 8 save files for the tests, assembled byte by byte
// (independently of the reader under test).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/bytes.h"

namespace quarvel::test {

struct BlockSpec {
  int16_t type = 1;
  std::string title;     // up to 32 bytes; the rest of the field is NUL
  uint16_t size = 8240;  // total, header included; the data is size - 48 pattern bytes
  int32_t frames = 0;
  int32_t checksum = 0;
  int32_t aux = 0;
  uint8_t seed = 1;
};

// One block: its 48-byte header and its data.
Bytes saveBlock(const BlockSpec& b);
// The configuration block PocketNES keeps: type 2, title "CFG", 48 bytes.
Bytes cfgBlock();
// A save file: signature, the blocks, zero bytes up to `length` (65536 by default;
// a shorter length leaves the blocks whole and only limits the padding).
Bytes saveFile(const std::vector<Bytes>& blocks, size_t length = 65536);

}  // namespace quarvel::test
