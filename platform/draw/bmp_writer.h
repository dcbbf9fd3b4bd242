#pragma once

#include <cstdint>
#include <string>

#include "platform/draw/color_table.h"

namespace platform {

// The 8-bit bitmap file of the picture: file header, information header
// (bottom-up rows, no compression, n colours used), the n table colours as
// blue, green, red, 0, and the index rows bottom row first, each padded to
// four bytes. The bits start at 54 + 4n.
std::string EncodeBmp(const IndexedPicture& picture);

// The 24-bit bitmap file of 24-bit rows (blue, green, red bytes; rows top
// down, stride bytes apart), for pictures of more colours than a table
// holds: no colour table, the rows bottom row first, each padded to four
// bytes; the bits start at 54.
std::string EncodeTrueColorBmp(int width, int height, const uint8_t* pixels, int stride);

}  // namespace platform
