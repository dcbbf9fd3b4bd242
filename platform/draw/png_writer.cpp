#include "platform/draw/png_writer.h"

#include <png.h>

#include <vector>

namespace platform {
namespace {

void Append(png_structp png, png_bytep data, size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

void NoFlush(png_structp) {}

// Errors end the write at the return point, silently: the caller reports them.
[[noreturn]] void Fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void IgnoreWarning(png_structp, png_const_charp) {}

// Everything with a destructor lives outside: libpng leaves by a long jump.
// Without a palette the rows are true colour.
int Write(png_structp png, png_infop info, int width, int height, const std::vector<png_color>* pPalette,
          std::vector<png_bytep>& rows, std::string& out) {
  if (setjmp(png_jmpbuf(png))) return 2;
  png_set_write_fn(png, &out, Append, NoFlush);
  const int type = pPalette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB;
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, type,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (pPalette) png_set_PLTE(png, info, pPalette->data(), static_cast<int>(pPalette->size()));
  png_write_info(png, info);
  // The rows hold blue, green, red.
  if (type == PNG_COLOR_TYPE_RGB) png_set_bgr(png);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  return 0;
}

int Encode(int width, int height, const std::vector<png_color>* pPalette, std::vector<png_bytep>& rows,
           std::string& out) {
  // The running library's own version string: libpng refuses any other.
  png_structp png = png_create_write_struct(png_get_libpng_ver(nullptr), nullptr, Fail, IgnoreWarning);
  if (!png) return 1;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return 1;
  }
  const int result = Write(png, info, width, height, pPalette, rows, out);
  png_destroy_write_struct(&png, &info);
  return result;
}

}  // namespace

int EncodePng(const IndexedPicture& picture, std::string& out) {
  std::vector<png_color> palette;
  for (Color c : picture.colors)
    palette.push_back({static_cast<png_byte>(RedOf(c)), static_cast<png_byte>(GreenOf(c)),
                       static_cast<png_byte>(BlueOf(c))});
  std::vector<png_bytep> rows;
  for (int y = 0; y < picture.height; ++y)
    rows.push_back(const_cast<png_bytep>(picture.indices.data()) + static_cast<size_t>(y) * picture.stride);
  return Encode(picture.width, picture.height, &palette, rows, out);
}

int EncodeTrueColorPng(int width, int height, const uint8_t* pixels, int stride, std::string& out) {
  std::vector<png_bytep> rows;
  for (int y = 0; pixels && y < height; ++y)
    rows.push_back(const_cast<png_bytep>(pixels) + static_cast<size_t>(y) * stride);
  return Encode(width, height, nullptr, rows, out);
}

}  // namespace platform
