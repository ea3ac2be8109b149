#include "support/nes_program.h"

#include <vector>

namespace quarvel::test {

Bytes colourRom(uint8_t nesColour) {
  constexpr uint8_t kLoopLow = 0x2B;  // the JMP below jumps to itself, at C02B
  const std::vector<uint8_t> code = {
      0x78, 0xD8,      0xA2, 0xFF, 0x9A,  // sei; cld; ldx #$FF; txs
      0xAD, 0x02,      0x20, 0x10, 0xFB,  // wait for vertical blank: lda $2002; bpl
      0xAD, 0x02,      0x20, 0x10, 0xFB,  // and once more, for the PPU to warm up
      0xA9, 0x3F,      0x8D, 0x06, 0x20,  // PPU address $3F00: the background colour
      0xA9, 0x00,      0x8D, 0x06, 0x20,  //
      0xA9, nesColour, 0x8D, 0x07, 0x20,  // lda #colour; sta $2007
      0xA9, 0x00,      0x8D, 0x06, 0x20, 0x8D, 0x06, 0x20,  // PPU address back to 0
      0xA9, 0x08,      0x8D, 0x01, 0x20,                    // show the background
      0x4C, kLoopLow,  0xC0,                                // jmp to itself
  };
  Bytes rom = {'N', 'E', 'S', '\x1A', 1, 1, 0, 0};
  rom.resize(16, '\0');
  Bytes program(16384, '\xEA');  // NOP
  for (size_t i = 0; i < code.size(); ++i) program[i] = static_cast<char>(code[i]);
  // NMI, reset and IRQ vectors, all at the start of the program (C000, mirrored from 8000).
  for (size_t v = 0x3FFA; v < 0x4000; v += 2) {
    program[v] = '\x00';
    program[v + 1] = '\xC0';
  }
  return rom + program + Bytes(8192, '\0');
}

}  // namespace quarvel::test
