/*
 * Checks BuildColorTable on small pictures drawn into Rows: the order of the table, the padding of
 * the index rows, the limit of 256 colours and the choice of the nearest colour for those beyond
 * it. The large case compares the result with a plain search through the whole table.
 */
#include "platform/draw/color_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

namespace platform {
namespace {

// 24-bit rows (blue, green, red), each padded to four bytes as a device
// independent bitmap keeps them.
struct Rows {
  int width, height, stride;
  std::vector<uint8_t> bytes;
  // The stride is declared before the bytes and so is ready when they are sized. A width of 3
  // takes 9 bytes, padded to 12.
  Rows(int w, int h) : width(w), height(h), stride((3 * w + 3) / 4 * 4), bytes(static_cast<size_t>(stride) * h, 0) {}
  void Set(int x, int y, Color c) {
    uint8_t* p = bytes.data() + static_cast<size_t>(y) * stride + 3 * x;
    p[0] = static_cast<uint8_t>(BlueOf(c)), p[1] = static_cast<uint8_t>(GreenOf(c)), p[2] = static_cast<uint8_t>(RedOf(c));
  }
  IndexedPicture Build() const { return BuildColorTable(width, height, bytes.data(), stride); }
};

TEST(ColorTableTest, SortsTheColoursByBlueGreenRedAndIndexesEveryPixel) {
  Rows rows(3, 2);
  rows.Set(0, 0, Rgb(255, 255, 255));
  rows.Set(1, 0, Rgb(0, 0, 255));   // blue
  rows.Set(2, 0, Rgb(255, 0, 0));   // red
  rows.Set(0, 1, Rgb(0, 255, 0));   // green; the rest black
  const IndexedPicture picture = rows.Build();
  // Red sorts before green and green before blue because red is the low byte of a Color value.
  EXPECT_EQ(picture.colors, (std::vector<Color>{0, Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(0, 0, 255), Rgb(255, 255, 255)}));
  EXPECT_EQ(picture.stride, 4);
  // Three indices and one padding byte for each row.
  EXPECT_EQ(picture.indices, (std::vector<uint8_t>{4, 3, 1, 0, 2, 0, 0, 0}));
  EXPECT_TRUE(picture.complete);
}

TEST(ColorTableTest, KeepsTheFirst256ColoursAndGivesLaterOnesTheNearest) {
  Rows rows(301, 2);
  // These reds fill the table in ascending order, so the index equals the red value. The black
  // rest of the row is already in it.
  for (int x = 0; x < 256; ++x) rows.Set(x, 0, Rgb(x, 0, 0));
  // The squared distance is 100 to red 250 and 101 to red 249 or 251.
  rows.Set(0, 1, Rgb(250, 10, 0));  // nearer to 250, 0, 0 than to anything else
  rows.Set(1, 1, Rgb(0, 0, 200));   // nearest is black
  rows.Set(2, 1, Rgb(7, 0, 0));     // in the table
  const IndexedPicture picture = rows.Build();
  ASSERT_EQ(picture.colors.size(), 256u);
  EXPECT_EQ(picture.stride, 304);
  EXPECT_EQ(picture.indices[304 + 0], 250);
  EXPECT_EQ(picture.indices[304 + 1], 0);
  EXPECT_EQ(picture.indices[304 + 2], 7);
  EXPECT_EQ(picture.indices[255], 255);
  EXPECT_EQ(picture.indices[300], 0);  // the black rest of the first row
  EXPECT_FALSE(picture.complete);
}

TEST(ColorTableTest, LaterColoursTakeTheNearestOfAllTableColours) {
  // 256 scattered table colours in the first row, then many others.
  Rows rows(512, 8);
  uint32_t seed = 12345;
  // The unsigned product wraps around, and the fixed seed repeats the same sequence in every run.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, static_cast<int>((seed >> 8) & 0xFF); };
  std::vector<Color> first;
  while (first.size() < 256) {
    const Color c = Rgb(next(), next(), next());
    // Duplicates are refused, so the first 256 pixels alone fill the table and nothing after them
    // can enter it.
    if (std::find(first.begin(), first.end(), c) == first.end()) first.push_back(c);
  }
  for (int x = 0; x < 256; ++x) rows.Set(x, 0, first[static_cast<size_t>(x)]);
  for (int y = 1; y < 8; ++y)
    for (int x = 0; x < 512; ++x) rows.Set(x, y, Rgb(next(), next(), next()));
  const IndexedPicture picture = rows.Build();
  ASSERT_EQ(picture.colors.size(), 256u);
  auto distance = [](Color a, Color b) {
    const int dr = RedOf(a) - RedOf(b), dg = GreenOf(a) - GreenOf(b), db = BlueOf(a) - BlueOf(b);
    return dr * dr + dg * dg + db * db;
  };
  for (int y = 1; y < 8; ++y)
    for (int x = 0; x < 512; ++x) {
      const uint8_t* p = rows.bytes.data() + static_cast<size_t>(y) * rows.stride + 3 * x;
      const Color c = Rgb(p[2], p[1], p[0]);
      int best = INT_MAX;
      for (Color t : picture.colors) best = std::min(best, distance(t, c));
      // Distances are compared and not indices, since two table colours may be equally near.
      ASSERT_EQ(distance(picture.colors[picture.indices[static_cast<size_t>(y) * picture.stride + x]], c), best)
          << x << "," << y;
    }
}

TEST(ColorTableTest, AnEmptyPictureHasNoColours) {
  // A width of zero and a null pixel pointer each return the empty picture before a pixel is read.
  const uint8_t pixel[3] = {};
  EXPECT_TRUE(BuildColorTable(0, 4, pixel, 4).colors.empty());
  EXPECT_TRUE(BuildColorTable(1, 1, nullptr, 4).indices.empty());
}

}  // namespace
}  // namespace platform
