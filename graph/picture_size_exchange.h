#pragma once

// How the print and copy dialogs keep a picture's proportions while the
// user types one of its sizes.

// Free size in centimetres (each at most 50) for a picture of the given
// pixel size: with the width typed the height follows, with the height
// typed the width; when the other size would pass 50 it is held at 50 and
// the typed one follows instead. An empty picture leaves the sizes as typed.
struct SCentimetreSize {
  float m_fWidth = 0;
  float m_fHeight = 0;
};
constexpr float kMaxPictureCentimetres = 50.0f;
SCentimetreSize FollowTypedWidth(SCentimetreSize typed, int pictureWidth, int pictureHeight);
SCentimetreSize FollowTypedHeight(SCentimetreSize typed, int pictureWidth, int pictureHeight);

// The copy dialog's pixel size. With proportions kept the size that did not
// change follows the one that did (width first), rounded; the proportion
// (width / height, 0: not yet known) is taken from the size before the edit
// when unknown. Without, the typed sizes stand and the proportion is
// forgotten.
struct SPixelSize {
  int m_nWidth = 0;
  int m_nHeight = 0;
};
SPixelSize ExchangePixelSize(SPixelSize before, SPixelSize typed, bool keepProportions, double& proportion);
