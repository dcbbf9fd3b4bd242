/*
 * Checks both ways ToIndexedPicture picks its colours, and that an empty bitmap gives no indices.
 */
#include "platform/draw/bitmap_file.h"

#include <gtest/gtest.h>

namespace {

// A true-colour picture takes the halftone cube's nearest colours; one of
// 8 bits keeps its palette.
TEST(IndexedPicture, DeepPicturesTakeTheHalftoneCube) {
  const platform::Bitmap deep{2, 1, 24, {platform::Rgb(250, 5, 0), platform::Rgb(0, 0, 130)}, {}};
  const platform::IndexedPicture a = platform::ToIndexedPicture(deep);
  ASSERT_EQ(a.indices.size(), 2u);
  // Red 250 rounds to level 5 (255) and green 5 to level 0.
  EXPECT_EQ(a.colors[a.indices[0]], platform::Rgb(255, 0, 0));
  EXPECT_EQ(a.colors[a.indices[1]], platform::Rgb(0, 0, 153));
  const platform::Bitmap indexed{1, 2, 8, {platform::Rgb(1, 2, 3), platform::Rgb(7, 8, 9)},
                                 {platform::Rgb(7, 8, 9), platform::Rgb(1, 2, 3)}};
  const platform::IndexedPicture b = platform::ToIndexedPicture(indexed);
  // The palette holds the two pixel colours in reverse order, so the indices come out swapped.
  EXPECT_EQ(b.indices, (std::vector<uint8_t>{1, 0}));
  EXPECT_TRUE(platform::ToIndexedPicture(platform::Bitmap{}).indices.empty());
}

}  // namespace
