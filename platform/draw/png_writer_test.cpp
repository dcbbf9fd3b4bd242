/*
 * Round-trip checks of EncodePng: each picture is encoded into a string, and the good one is
 * decoded again with libpng's own reader. Read feeds that string through ReadBytes and fills a
 * ReadBack, whose size, type, palette and rows the test then compares with what went in.
 */
#include "platform/draw/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>

namespace platform {
namespace {

struct ReadBack {
  png_uint_32 width = 0, height = 0;
  int depth = 0, type = 0;
  std::vector<png_color> palette;
  std::vector<std::vector<uint8_t>> rows;
};

struct Source {
  const std::string* bytes;
  size_t at = 0;
};

void ReadBytes(png_structp png, png_bytep data, size_t length) {
  auto* source = static_cast<Source*>(png_get_io_ptr(png));
  // png_error does not return: it jumps to the setjmp in Read, so a short file makes Read answer
  // false and nothing is copied past the end of the string.
  if (source->at + length > source->bytes->size()) png_error(png, "truncated");
  std::copy_n(source->bytes->data() + source->at, length, reinterpret_cast<char*>(data));
  source->at += length;
}

bool Read(const std::string& file, ReadBack& out) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  Source source{&file};
  out.rows.clear();
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &source, ReadBytes);
  png_read_info(png, info);
  png_get_IHDR(png, info, &out.width, &out.height, &out.depth, &out.type, nullptr, nullptr, nullptr);
  png_colorp colors = nullptr;
  int count = 0;
  png_get_PLTE(png, info, &colors, &count);
  out.palette.assign(colors, colors + count);
  // One byte per pixel, which fits 8-bit palette pictures only; a true-colour row would need
  // three.
  out.rows.assign(out.height, std::vector<uint8_t>(out.width));
  for (auto& row : out.rows) png_read_row(png, row.data(), nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// The stride is 4 for a width of 3, so the fourth byte of each row is padding. It is 9, an index
// outside the three colours, and would show up in the rows if the stride were taken for the width.
TEST(PngWriterTest, WritesAPalettePictureTopRowFirst) {
  // Three by two, rows padded to four: black, white, red over red, red, black.
  const IndexedPicture picture{3, 2, 4, {0, Rgb(255, 0, 0), Rgb(255, 255, 255)}, {0, 2, 1, 9, 1, 1, 0, 9}};
  std::string png;
  ASSERT_EQ(EncodePng(picture, png), 0);
  ReadBack back;
  ASSERT_TRUE(Read(png, back));
  EXPECT_EQ(back.width, 3u);
  EXPECT_EQ(back.height, 2u);
  EXPECT_EQ(back.depth, 8);
  EXPECT_EQ(back.type, PNG_COLOR_TYPE_PALETTE);
  ASSERT_EQ(back.palette.size(), 3u);
  EXPECT_EQ(back.palette[0].red + back.palette[0].green + back.palette[0].blue, 0);  // black first
  EXPECT_EQ(back.palette[1].red, 255);
  EXPECT_EQ(back.palette[1].green, 0);
  EXPECT_EQ(back.palette[2].blue, 255);
  EXPECT_EQ(back.rows, (std::vector<std::vector<uint8_t>>{{0, 2, 1}, {1, 1, 0}}));
}

TEST(PngWriterTest, ReportsWhatLibpngRefuses) {
  struct Case {
    const char* name;
    IndexedPicture picture;
  };
  // Both cases get past the set-up and fail while the header or palette is set, hence 2 and not 1.
  const Case cases[] = {
      {"no colours", {1, 1, 4, {}, {0, 0, 0, 0}}},
      {"no width", {0, 1, 4, {0}, {0, 0, 0, 0}}},
  };
  for (const Case& c : cases) {
    std::string png;
    EXPECT_EQ(EncodePng(c.picture, png), 2) << c.name;
  }
}

}  // namespace
}  // namespace platform
