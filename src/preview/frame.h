// One picture of the GBA screen as 8-bit RGB triples, row by row, and what we
// tell about it: its PNG file and how many colours it holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quarvel::preview {

inline constexpr int kScreenWidth = 240;
inline constexpr int kScreenHeight = 160;

struct Frame {
  int width = kScreenWidth;
  int height = kScreenHeight;
  std::vector<uint8_t> rgb;  // width * height * 3 bytes

  uint32_t pixel(int x, int y) const {  // 0xRRGGBB
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
  }
};

// The frame as a PNG file (8-bit RGB, no interlace).
std::string encodePng(const Frame& f);

// The number of distinct colours in the frame; 1 means nothing was drawn.
size_t distinctColours(const Frame& f);

}  // namespace quarvel::preview
