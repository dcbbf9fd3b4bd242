#pragma once

#include <cstdint>
#include <string>

#include "platform/draw/color_table.h"

namespace platform {

// Encodes the picture as an 8-bit palette PNG (the table as its palette, rows
// top row first, no interlace, default compression and filters) into out.
// 0 on success, 1 when libpng cannot set itself up, 2 when it reports an
// error while writing (out is then incomplete).
int EncodePng(const IndexedPicture& picture, std::string& out);

// Encodes 24-bit rows (blue, green, red bytes; rows top down, stride bytes
// apart) as a true-colour PNG, for pictures of more colours than a palette
// holds. The same results as EncodePng.
int EncodeTrueColorPng(int width, int height, const uint8_t* pixels, int stride, std::string& out);

}  // namespace platform
