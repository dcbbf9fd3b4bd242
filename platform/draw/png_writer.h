#pragma once

#include <string>

#include "platform/draw/color_table.h"

namespace platform {

// Encodes the picture as an 8-bit palette PNG (the table as its palette, rows
// top row first, no interlace, default compression and filters) into out.
// 0 on success, 1 when libpng cannot set itself up, 2 when it reports an
// error while writing (out is then incomplete).
int EncodePng(const IndexedPicture& picture, std::string& out);

}  // namespace platform
