#pragma once

#include <string>

#include "platform/draw/color_table.h"

namespace platform {

// The 8-bit bitmap file of the picture: file header, information header
// (bottom-up rows, no compression, n colours used), the n table colours as
// blue, green, red, 0, and the index rows bottom row first, each padded to
// four bytes. The bits start at 54 + 4n.
std::string EncodeBmp(const IndexedPicture& picture);

}  // namespace platform
