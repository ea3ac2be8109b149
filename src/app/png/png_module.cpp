// Writing a preview frame as a PNG file through libpng, in a module of its own
// (libquarvel-png.so): quarvel-cli starts without libpng and zlib, and loads
// them only when it saves a picture.
#include <png.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "preview/frame.h"

namespace {

using quarvel::preview::Frame;

// libpng reports its errors by a long jump back to writePng; nothing of ours
// with a destructor lives between the two, and no exception crosses its code.
void appendToString(png_structp png, png_bytep data, png_size_t n) {
  try {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), n);
  } catch (...) {
    png_error(png, "not enough memory for the picture");
  }
}

// The frame's pixels, which the caller has checked against its size.
void writePng(const Frame& f, std::string& out) {
  // The pixels go out as RGB triples, a row at a time.
  std::vector<png_byte> row(static_cast<size_t>(f.width) * 3);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    throw std::runtime_error("the PNG writer could not be made");
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("the frame could not be written as a PNG picture");
  }
  png_set_write_fn(png, &out, appendToString, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(f.width), static_cast<png_uint_32>(f.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // Flat GBA screens compress well without row filters.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, 9);
  png_write_info(png, info);
  for (int y = 0; y < f.height; ++y) {
    png_bytep p = row.data();
    for (int x = 0; x < f.width; ++x) {
      const uint32_t c = f.pixel(x, y);
      *p++ = static_cast<png_byte>(c >> 16);
      *p++ = static_cast<png_byte>(c >> 8);
      *p++ = static_cast<png_byte>(c);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) bool quarvel_encode_png(const Frame& f,
                                                                          std::string* png,
                                                                          std::string* problem) {
  try {
    png->clear();
    writePng(f, *png);
    return true;
  } catch (const std::exception& e) {
    *problem = e.what();
    return false;
  }
}
