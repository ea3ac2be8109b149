#include "support/gba_program.h"

#include <random>
#include <vector>

#include "core/bytes.h"
#include "support/fixtures.h"

namespace quarvel::test {
namespace {

// ARM code placed at 0xC0, right after the cartridge header.
const std::vector<uint32_t> kDrawing = {
    0xE3A00301,  // c0   mov   r0, #0x04000000     I/O registers
    0xE3A01B01,  // c4   mov   r1, #0x400
    0xE3811003,  // c8   orr   r1, r1, #3          mode 3 (bitmap), BG2 on
    0xE1C010B0,  // cc   strh  r1, [r0]            DISPCNT
    0xE2803F4C,  // d0   add   r3, r0, #0x130      KEYINPUT
    0xE1D320B0,  // d4 loop: ldrh r2, [r3]
    0xE1E02002,  // d8   mvn   r2, r2              1 = held
    0xE1A02B02,  // dc   lsl   r2, r2, #22
    0xE1A02B22,  // e0   lsr   r2, r2, #22         the 10 key bits
    0xE3120008,  // e4   tst   r2, #8              Start?
    0x13A0640E,  // e8   movne r6, #0x0E000000     SRAM
    0x13866CE0,  // ec   orrne r6, r6, #0xE000
    0x13A07051,  // f0   movne r7, #'Q'
    0x15C67000,  // f4   strbne r7, [r6]
    0xE3822B1F,  // f8   orr   r2, r2, #0x7C00     blue under the key bits
    0xE3A04406,  // fc   mov   r4, #0x06000000     VRAM
    0xE3A05C4B,  // 100  mov   r5, #19200          pixels of the upper half
    0xE0C420B2,  // 104 upper: strh r2, [r4], #2
    0xE2555001,  // 108  subs  r5, r5, #1
    0x1AFFFFFC,  // 10c  bne   upper
    0xE3A02FF8,  // 110  mov   r2, #0x3E0          green
    0xE3A05C4B,  // 114  mov   r5, #19200
    0xE0C420B2,  // 118 lower: strh r2, [r4], #2
    0xE2555001,  // 11c  subs  r5, r5, #1
    0x1AFFFFFC,  // 120  bne   lower
    0xEAFFFFEA,  // 124  b     loop
};
const std::vector<uint32_t> kIdle = {0xEAFFFFFE};  // c0: b c0
// A steady 440 Hz square wave on the second tone channel, both speakers.
const std::vector<uint32_t> kTone = {
    0xE3A00301,  // c0   mov   r0, #0x04000000
    0xE3A01080,  // c4   mov   r1, #0x80
    0xE1C018B4,  // c8   strh  r1, [r0, #0x84]     SOUNDCNT_X: sound on
    0xE3A01CFF,  // cc   mov   r1, #0xFF00
    0xE3811077,  // d0   orr   r1, r1, #0x77
    0xE1C018B0,  // d4   strh  r1, [r0, #0x80]     SOUNDCNT_L: every channel left and right, loudest
    0xE3A01002,  // d8   mov   r1, #2
    0xE1C018B2,  // dc   strh  r1, [r0, #0x82]     SOUNDCNT_H: tone channels at full volume
    0xE3A01CF0,  // e0   mov   r1, #0xF000
    0xE3811080,  // e4   orr   r1, r1, #0x80
    0xE1C016B8,  // e8   strh  r1, [r0, #0x68]     SOUND2CNT_L: volume 15, half duty
    0xE3A01C86,  // ec   mov   r1, #0x8600
    0xE38110D6,  // f0   orr   r1, r1, #0xD6
    0xE1C016BC,  // f4   strh  r1, [r0, #0x6C]     SOUND2CNT_H: start, 131072 / (2048 - 1750) Hz
    0xEAFFFFFE,  // f8   b     f8
};

uint8_t widen(uint32_t five) { return static_cast<uint8_t>((five << 3) | (five >> 2)); }

uint32_t rgb(uint16_t bgr555) {
  return (uint32_t{widen(bgr555 & 31)} << 16) | (uint32_t{widen((bgr555 >> 5) & 31)} << 8) |
         widen((bgr555 >> 10) & 31);
}

std::string cartridge(const std::vector<uint32_t>& code) {
  std::string rom(0x400, '\0');
  auto put32 = [&](size_t at, uint32_t w) {
    for (int i = 0; i < 4; ++i) rom[at + i] = static_cast<char>((w >> (8 * i)) & 0xFF);
  };
  put32(0, 0xEA00002E);  // b 0xC0, over the header
  rom.replace(0xA0, 12, std::string("QUARVELTEST\0", 12));
  rom.replace(0xAC, 6, "QTST01");
  rom[0xB2] = static_cast<char>(0x96);  // the header's fixed byte
  unsigned sum = 0;
  for (size_t i = 0xA0; i < 0xBD; ++i) sum += static_cast<uint8_t>(rom[i]);
  rom[0xBD] = static_cast<char>((0u - (sum + 0x19)) & 0xFF);
  for (size_t i = 0; i < code.size(); ++i) put32(0xC0 + 4 * i, code[i]);
  return rom;
}

}  // namespace

std::string gbaProgram(bool draws) { return cartridge(draws ? kDrawing : kIdle); }

std::string gbaToneProgram() { return cartridge(kTone); }

std::filesystem::path writeGbaProgram(const std::filesystem::path& p, bool draws) {
  writeFile(p, gbaProgram(draws));
  return p;
}

std::string noiseImage(uint32_t seed) {
  std::mt19937 random(seed);
  std::string rom(256 * 1024, '\0');
  for (char& c : rom) c = static_cast<char>(random() & 0xFF);
  const std::string start = gbaProgram().substr(0, 4);
  rom.replace(0, 4, start);
  rom[0xB2] = static_cast<char>(0x96);
  return rom;
}

uint32_t upperColour(preview::KeyWord keys) { return rgb(static_cast<uint16_t>(0x7C00 | keys)); }
uint32_t lowerColour() { return rgb(0x03E0); }

}  // namespace quarvel::test
