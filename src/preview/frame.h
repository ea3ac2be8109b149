// One picture of the GBA screen, row by row, one 32-bit word 0xFFRRGGBB per
// pixel: the layout windows paint from as it is, so showing a frame costs no
// conversion. And what we tell about it: its PNG file and how many colours it holds.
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
  std::vector<uint32_t> pixels;  // width * height words 0xFFRRGGBB

  uint32_t pixel(int x, int y) const {  // 0xRRGGBB
    return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] &
           0xFFFFFF;
  }
  void setPixel(int x, int y, uint32_t rgb) {
    pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
        0xFF000000 | rgb;
  }
};

// The frame as a PNG file (8-bit RGB, no interlace), written by the PNG module
// (libquarvel-png.so), which brings libpng.
std::string encodePng(const Frame& f);
inline constexpr const char* kPngModuleName = "libquarvel-png.so";
inline constexpr const char* kPngModuleEntry = "quarvel_encode_png";
// The module's entry: the frame, checked against its size, as a PNG file in
// *png; false with what went wrong in *problem.
using PngModuleEntry = bool (*)(const Frame& f, std::string* png, std::string* problem);

// The number of distinct colours in the frame; 1 means nothing was drawn.
size_t distinctColours(const Frame& f);

}  // namespace quarvel::preview
