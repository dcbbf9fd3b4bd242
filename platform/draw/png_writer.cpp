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
int Write(png_structp png, png_infop info, const IndexedPicture& picture, const std::vector<png_color>& palette,
          std::vector<png_bytep>& rows, std::string& out) {
  if (setjmp(png_jmpbuf(png))) return 2;
  png_set_write_fn(png, &out, Append, NoFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  return 0;
}

}  // namespace

int EncodePng(const IndexedPicture& picture, std::string& out) {
  // The running library's own version string: libpng refuses any other.
  png_structp png = png_create_write_struct(png_get_libpng_ver(nullptr), nullptr, Fail, IgnoreWarning);
  if (!png) return 1;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return 1;
  }
  std::vector<png_color> palette;
  for (Color c : picture.colors)
    palette.push_back({static_cast<png_byte>(RedOf(c)), static_cast<png_byte>(GreenOf(c)),
                       static_cast<png_byte>(BlueOf(c))});
  std::vector<png_bytep> rows;
  for (int y = 0; y < picture.height; ++y)
    rows.push_back(const_cast<png_bytep>(picture.indices.data()) + static_cast<size_t>(y) * picture.stride);
  const int result = Write(png, info, picture, palette, rows, out);
  png_destroy_write_struct(&png, &info);
  return result;
}

}  // namespace platform
