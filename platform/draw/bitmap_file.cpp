#include "platform/draw/bitmap_file.h"

namespace platform {

std::vector<Color> HalftonePalette() {
  std::vector<Color> palette;
  palette.reserve(256);
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) palette.push_back(Rgb(r * 51, g * 51, b * 51));
  for (int i = 0; i < 40; ++i) {
    const int level = (i + 1) * 255 / 41;
    palette.push_back(Rgb(level, level, level));
  }
  return palette;
}

}  // namespace platform
