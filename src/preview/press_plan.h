// Scripted key presses for a headless run: "start@120" holds Start from frame
// 120 for 6 frames, "a@300+20" holds A from frame 300 for 20 frames.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "preview/keys.h"

namespace quarvel::preview {

struct Press {
  GbaKey key = A;
  long long frame = 0;  // first frame held, counted from 0
  long long length = 6;
};

inline constexpr long long kDefaultPressLength = 6;

// Reads KEY@FRAME[+LEN]; throws std::invalid_argument with a one-line reason.
Press parsePress(std::string_view text);

// The presses that move a menu from its first entry down `downs` places from
// `menuFrame` on, one press every kPressesApart frames, then press A when
// `pressA` (to start the entry).
inline constexpr long long kPressesApart = 16;
std::vector<Press> menuStartPresses(long long menuFrame, int downs, bool pressA);
// The frame after the last of `plan`'s presses ends (0 for none).
long long planEnd(const std::vector<Press>& plan);

// The keys held during a frame.
KeyWord keysAt(const std::vector<Press>& plan, long long frame);

}  // namespace quarvel::preview
