#pragma once

#include <cstdint>
#include <vector>

#include "platform/draw/drawing_context.h"

namespace platform {

// A picture of at most 256 colours: its colour table and one table index per
// pixel, rows top down, stride bytes apart.
struct IndexedPicture {
  int width = 0;
  int height = 0;
  int stride = 0;
  std::vector<Color> colors;
  std::vector<uint8_t> indices;
  bool complete = true;  // every pixel has its own colour in the table
  IndexedImage Image() const { return {indices.data(), width, height, stride, colors}; }
};

// Reduces 24-bit rows (blue, green, red bytes; rows top down, stride bytes
// apart) to an indexed picture as the 8-bit picture files keep it: the table
// in ascending order of blue, then green, then red (the order of Color
// values), rows padded to a multiple of four bytes. The table takes the
// first 256 distinct colours in row order; a pixel of any later colour
// takes the table colour nearest to it, and the picture is not complete.
IndexedPicture BuildColorTable(int width, int height, const uint8_t* pixels, int stride);

}  // namespace platform
