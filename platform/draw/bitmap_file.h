#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/draw/color_table.h"
#include "platform/draw/drawing_context.h"

namespace platform {

// A picture loaded from a file: its pixels row by row from the top, its
// depth in the file, and a palette of up to 256 colours: the file's own
// colour table for 8 bits or fewer, a halftone palette for deeper pictures.
struct Bitmap {
  int width = 0, height = 0;
  int bitsPerPixel = 0;
  std::vector<Color> pixels;
  std::vector<Color> palette;
};

// Loads pictures (PNG, BMP and the other formats the loader knows). False,
// and the bitmap left empty, when the file cannot be read or decoded.
class BitmapLoader {
 public:
  virtual ~BitmapLoader() = default;
  virtual bool LoadBitmapFile(const std::wstring& path, Bitmap& out) const = 0;
};

// The 256 colours offered for pictures deeper than 8 bits: a 6 x 6 x 6
// colour cube and a ramp of 40 greys.
std::vector<Color> HalftonePalette();

// The loader graph objects use for their pictures; none until the program
// (or a test) sets one, and then pictures are not loaded.
void SetBitmapLoader(const BitmapLoader* loader);
const BitmapLoader* GetBitmapLoader();

// A loaded picture as drawing contexts take it, rows unpadded. Pictures of 8
// bits or fewer keep their own colours; deeper ones take the nearest colour
// of the halftone cube.
IndexedPicture ToIndexedPicture(const Bitmap& bitmap);

}  // namespace platform
