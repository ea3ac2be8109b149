// The GBA's buttons as the bits of the key word the emulator core reads each
// frame, and their names on the command line and in the settings.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quarvel::preview {

// Bit i of a key word is button i (1 = held), in the order of the GBA's KEYINPUT register.
enum GbaKey : int { A, B, Select, Start, Right, Left, Up, Down, R, L, kKeyCount };
using KeyWord = uint16_t;

constexpr KeyWord keyBit(GbaKey k) { return static_cast<KeyWord>(1u << k); }

// "a", "b", "select", "start", "right", "left", "up", "down", "r", "l", by key.
std::string_view keyName(GbaKey k);
// The key of a name, without regard to case; nothing for an unknown name.
std::optional<GbaKey> keyFromName(std::string_view name);

}  // namespace quarvel::preview
