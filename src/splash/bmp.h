// Windows bitmap files of 24 bits per pixel, as the RAW viewer saves them.
#pragma once

#include "core/bytes.h"
#include "splash/picture.h"

namespace quarvel::splash {

// An uncompressed 24-bit BMP: the 14-byte file header, the 40-byte information
// header, then the rows from the bottom up, each blue-green-red per pixel and
// padded to a multiple of 4 bytes. 240x160 gives 115254 bytes.
Bytes writeBmp24(const Picture& picture);

}  // namespace quarvel::splash
