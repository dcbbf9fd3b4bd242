/*
 * Table-driven checks of how a typed size is completed from a picture's proportions. Sizes in
 * centimetres take one typed side, derive the other and hold both within 50. Sizes in pixels
 * compare the typed pair with the one before to find the side that leads, and carry a proportion
 * from call to call.
 */
#include "graph/picture_size_exchange.h"

#include <gtest/gtest.h>

namespace {

TEST(PictureSizeExchangeTest, FreeSizeFollowsTheTypedSideAndStaysWithinFifty) {
  struct Case {
    bool width;  // the width was typed, else the height
    SCentimetreSize typed;
    int pictureW, pictureH;
    float width_, height_;
  };
  // 20 wide at 400 x 300 gives 20 * 300 / 400 = 15 high. When the derived side is cut to 50, the
  // typed one shrinks with it: 50 * 400 / 600 = 33.333.
  const Case cases[] = {
      {true, {20, 0}, 400, 300, 20, 15},
      {true, {40, 0}, 400, 600, 33.333f, 50},  // 60 high is held at 50
      {false, {0, 12}, 400, 300, 16, 12},
      {false, {0, 45}, 400, 300, 50, 37.5f},  // 60 wide is held at 50
      {true, {7, 9}, 0, 300, 7, 9},           // an empty picture: as typed
  };
  for (const Case& c : cases) {
    const SCentimetreSize s = c.width ? FollowTypedWidth(c.typed, c.pictureW, c.pictureH)
                                      : FollowTypedHeight(c.typed, c.pictureW, c.pictureH);
    EXPECT_NEAR(s.m_fWidth, c.width_, 0.01) << c.typed.m_fWidth << " " << c.typed.m_fHeight;
    EXPECT_NEAR(s.m_fHeight, c.height_, 0.01) << c.typed.m_fWidth << " " << c.typed.m_fHeight;
  }
}

TEST(PictureSizeExchangeTest, PixelSizeKeepsProportionsWhenAsked) {
  struct Case {
    SPixelSize before, typed;
    bool keep;
    double proportion;
    SPixelSize result;
    double proportionAfter;
  };
  // The side that differs from the size before leads: 300 to 150 high gives 150 * 400 / 300 = 200
  // wide. In the third row 401 / 2.0 = 200.5 rounds up to 201.
  const Case cases[] = {
      {{400, 300}, {800, 300}, true, 0, {800, 600}, 400.0 / 300},
      {{400, 300}, {400, 150}, true, 0, {200, 150}, 400.0 / 300},
      {{400, 300}, {401, 1}, true, 2.0, {401, 201}, 2.0},  // the width wins; a known proportion stays
      {{400, 300}, {400, 300}, true, 0, {400, 300}, 400.0 / 300},
      {{400, 300}, {400, 600}, false, 2.0, {400, 600}, 0},  // without: as typed, proportion forgotten
      {{400, 0}, {500, 7}, true, 0, {500, 7}, 0},          // no proportion to keep
  };
  for (const Case& c : cases) {
    // A copy, because the call writes the proportion back and the rows are const; 0 going in means
    // none is known yet.
    double proportion = c.proportion;
    const SPixelSize s = ExchangePixelSize(c.before, c.typed, c.keep, proportion);
    EXPECT_EQ(s.m_nWidth, c.result.m_nWidth) << c.typed.m_nWidth << "x" << c.typed.m_nHeight;
    EXPECT_EQ(s.m_nHeight, c.result.m_nHeight) << c.typed.m_nWidth << "x" << c.typed.m_nHeight;
    EXPECT_DOUBLE_EQ(proportion, c.proportionAfter);
  }
}

}  // namespace
