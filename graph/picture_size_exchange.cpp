/*
 * Works out the second size of a picture when one is typed. The centimetre functions use the
 * picture's pixel size on each call, while ExchangePixelSize keeps its proportion in the caller's
 * variable between edits.
 */
#include "graph/picture_size_exchange.h"

#include <cmath>

SCentimetreSize FollowTypedWidth(SCentimetreSize typed, int pictureWidth, int pictureHeight) {
  if (pictureWidth <= 0 || pictureHeight <= 0) return typed;
  const float width = typed.m_fWidth;
  SCentimetreSize size{width, width * pictureHeight / static_cast<float>(pictureWidth)};
  if (size.m_fHeight > kMaxPictureCentimetres) {
    size.m_fHeight = kMaxPictureCentimetres;
    size.m_fWidth = kMaxPictureCentimetres * pictureWidth / static_cast<float>(pictureHeight);
  }
  return size;
}

SCentimetreSize FollowTypedHeight(SCentimetreSize typed, int pictureWidth, int pictureHeight) {
  if (pictureWidth <= 0 || pictureHeight <= 0) return typed;
  const float height = typed.m_fHeight;
  SCentimetreSize size{height * pictureWidth / static_cast<float>(pictureHeight), height};
  // A 400 x 200 picture with height 40 typed would be 80 wide, so it becomes 50 x 25.
  if (size.m_fWidth > kMaxPictureCentimetres) {
    size.m_fWidth = kMaxPictureCentimetres;
    size.m_fHeight = kMaxPictureCentimetres * pictureHeight / static_cast<float>(pictureWidth);
  }
  return size;
}

SPixelSize ExchangePixelSize(SPixelSize before, SPixelSize typed, bool keepProportions, double& proportion) {
  if (!keepProportions) {
    proportion = 0;
    return typed;
  }
  // Taken once and then kept, so that rounding does not add up: 100 x 30 with width 51 typed gives
  // 51 x 15, whose own proportion would be 3.4 instead of 3.33.
  if (proportion == 0 && before.m_nHeight != 0) proportion = static_cast<double>(before.m_nWidth) / before.m_nHeight;
  if (proportion <= 0) return typed;
  if (typed.m_nWidth != before.m_nWidth)
    return {typed.m_nWidth, static_cast<int>(std::floor(typed.m_nWidth / proportion + 0.5))};
  if (typed.m_nHeight != before.m_nHeight)
    return {static_cast<int>(std::floor(typed.m_nHeight * proportion + 0.5)), typed.m_nHeight};
  return before;
}
