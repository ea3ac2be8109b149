// What the program reads from a NES ROM's 16-byte iNES header: the battery
// bit, the mapper number and the mapper's display name.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace quarvel::romlist {

// Length of the iNES header in front of the ROM data.
constexpr size_t kNesHeaderSize = 16;

// True when the header begins with the text "NES" (byte 3 is not examined).
bool hasNesMagic(std::string_view header);

// The length of the file the header describes: the 16 header bytes, a 512-byte
// trainer when byte 6 flags one, 16 KiB per program bank (byte 4) and 8 KiB per
// character bank (byte 5). `header` holds at least 7 bytes.
unsigned long long inesFileLength(std::string_view header);

// What PocketNES makes of a file by its first bytes. It finds ROMs by "NES" and 1A;
// intake takes any fourth byte. A header whose only slip is that byte, and whose
// bank counts give exactly the file's length, is a sound ROM (Repairable: the
// image carries 1A in its place); any other is left out of a build (Bad). Data
// that does not begin with "NES" is no concern of this (Sound).
enum class NesSignature { Sound, Repairable, Bad };
NesSignature nesSignature(std::string_view head, unsigned long long fileLength);

// Battery-backed RAM: bit 1 of control byte 1 (byte 6). `header` holds at least 7 bytes.
bool GetSRAM(std::string_view header);

// Mapper number 0-255 from the high nibbles of bytes 7 and 6; the high nibble of
// byte 7 is used as it stands, even when old tools left text there.
int GetMapper(std::string_view header);

// Display names of the mappers the emulator knows, indexed by mapper number;
// every other number has the empty name.
extern const std::array<std::string_view, 256> MapperNames;

// The name of a mapper; the empty text for an unnamed one or a number outside 0-255.
std::string GetMapperName(int mapper);

// Whether a mapper is in an emulator version's mapper list (the "mappers" setting):
// decimal numbers and ranges such as "0-4", separated by anything else ("0-4, 7 9").
// Nothing when the list names no mapper at all, so that support is unknown.
std::optional<bool> mapperInList(std::string_view list, int mapper);

}  // namespace quarvel::romlist
