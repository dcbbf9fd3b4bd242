#include "platform/draw/bmp_writer.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

uint32_t U32(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
  return v;
}

TEST(BmpWriterTest, WritesABlackAndWhitePictureByteForByte) {
  // Two by two: black, white over white, white (top row first).
  const IndexedPicture picture{2, 2, 4, {0, Rgb(255, 255, 255)}, {0, 1, 0, 0, 1, 1, 0, 0}};
  const std::string expected(
      "BM"
      "\x46\0\0\0" "\0\0\0\0" "\x3e\0\0\0"                // size 62 + 8, reserved, bits at 62
      "\x28\0\0\0" "\2\0\0\0" "\2\0\0\0" "\1\0" "\x08\0"  // 40, 2 x 2, 1 plane, 8 bits
      "\0\0\0\0" "\0\0\0\0" "\0\0\0\0" "\0\0\0\0"         // no compression, sizes 0
      "\2\0\0\0" "\0\0\0\0"                               // 2 colours used
      "\0\0\0\0" "\xff\xff\xff\0"                         // black, white
      "\1\1\0\0" "\0\1\0\0",                              // bottom row first
      70);
  EXPECT_EQ(EncodeBmp(picture), expected);
}

TEST(BmpWriterTest, PadsEveryRowToFourBytes) {
  IndexedPicture picture{301, 3, 304, {0, 1, 2}, std::vector<uint8_t>(304 * 3, 0)};
  picture.indices[2 * 304 + 300] = 2;  // the last pixel of the bottom row
  const std::string bmp = EncodeBmp(picture);
  EXPECT_EQ(U32(bmp, 10), 54u + 12);
  EXPECT_EQ(U32(bmp, 2), 54u + 12 + 3 * 304);
  ASSERT_EQ(bmp.size(), 54u + 12 + 3 * 304);
  EXPECT_EQ(bmp[66 + 300], 2);  // the bottom row comes first
}

}  // namespace
}  // namespace platform
