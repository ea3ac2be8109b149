// PNG pictures read one row at a time through libpng, so that the splash
// converter can use a picture of any size without holding it whole.
// Header-only and free of Qt, shared by the windows and the command line.
#pragma once

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "splash/raw.h"

namespace quarvel::ui {

class PngRows {
 public:
  PngRows() = default;
  PngRows(const PngRows&) = delete;
  PngRows& operator=(const PngRows&) = delete;
  ~PngRows() {
    if (png_) png_destroy_read_struct(&png_, &info_, nullptr);
    if (file_) std::fclose(file_);
  }

  // Reads the header; false when the file is no PNG libpng can read.
  bool open(const std::filesystem::path& path) {
    file_ = std::fopen(path.c_str(), "rb");
    if (!file_) return false;
    png_ =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &PngRows::failed, &PngRows::warned);
    if (!png_) return false;
    info_ = png_create_info_struct(png_);
    if (!info_ || !readHeader()) return false;
    rgba_.resize(size_t(width) * 4);
    return true;
  }

  int width = 0;
  int height = 0;
  bool interlaced = false;

  // The next row from the top, each pixel its colour over black; false when the
  // data is damaged or ends early.
  bool nextRow(std::vector<splash::ColorRef>& out) {
    if (!readRaw()) return false;
    out.resize(size_t(width));
    for (size_t x = 0; x < out.size(); ++x) {
      const png_byte* p = &rgba_[x * 4];
      out[x] = splash::rgb(overBlack(p[0], p[3]), overBlack(p[1], p[3]), overBlack(p[2], p[3]));
    }
    return true;
  }

 private:
  // libpng leaves by longjmp from these; its messages are not the user's concern,
  // as a picture it cannot read gets the converter's own message.
  static void failed(png_structp png, png_const_charp) { png_longjmp(png, 1); }
  static void warned(png_structp, png_const_charp) {}

  // Colour over black, rounded as Qt's premultiplied colours are.
  static uint8_t overBlack(unsigned c, unsigned a) {
    const unsigned v = c * a;
    return uint8_t((v + (v >> 8) + 0x80) >> 8);
  }

  bool readHeader() {
    if (setjmp(png_jmpbuf(png_))) return false;
    png_init_io(png_, file_);
    png_read_info(png_, info_);
    width = int(png_get_image_width(png_, info_));
    height = int(png_get_image_height(png_, info_));
    interlaced = png_get_interlace_type(png_, info_) != PNG_INTERLACE_NONE;
    // Every kind of PNG becomes 8-bit RGBA.
    png_set_expand(png_);
    png_set_scale_16(png_);
    png_set_gray_to_rgb(png_);
    png_set_add_alpha(png_, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png_, info_);
    return png_get_rowbytes(png_, info_) == size_t(width) * 4;
  }

  bool readRaw() {
    if (setjmp(png_jmpbuf(png_))) return false;
    png_read_row(png_, rgba_.data(), nullptr);
    return true;
  }

  std::FILE* file_ = nullptr;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  std::vector<png_byte> rgba_;
};

}  // namespace quarvel::ui
