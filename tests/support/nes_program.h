// A NES ROM that runs: it fills the screen with one colour of the NES palette
// and waits, so a test can tell from a frame which ROM an emulator started.
#pragma once

#include <cstdint>

#include "core/bytes.h"

namespace quarvel::test {

// An NROM image (16 KiB program, 8 KiB of blank tiles) whose program sets the
// background colour to `nesColour` (0x00-0x3F), turns the background on and loops.
Bytes colourRom(uint8_t nesColour);

}  // namespace quarvel::test
