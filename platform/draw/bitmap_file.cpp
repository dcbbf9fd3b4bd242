/*
 * Turns a loaded picture into 8-bit indices with a colour table, and holds the one loader pointer
 * the program shares. ToIndexedPicture keeps a shallow picture's own palette and sends other
 * pictures through CubeIndex, whose arithmetic must match the order in which HalftonePalette lays
 * out its cube. The loader is not owned here.
 */
#include "platform/draw/bitmap_file.h"

#include <algorithm>
#include <atomic>
#include <unordered_map>

namespace platform {

std::vector<Color> HalftonePalette() {
  std::vector<Color> palette;
  palette.reserve(256);
  // Red varies slowest and blue fastest, which puts a cube colour at r * 36 + g * 6 + b.
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) palette.push_back(Rgb(r * 51, g * 51, b * 51));
  for (int i = 0; i < 40; ++i) {
    // Runs from 6 to 248, as the cube already has black and white.
    const int level = (i + 1) * 255 / 41;
    palette.push_back(Rgb(level, level, level));
  }
  return palette;
}

namespace {

std::atomic<const BitmapLoader*> g_loader = nullptr;

// The halftone cube's index of a colour: each channel to the nearest of its
// six levels.
uint8_t CubeIndex(Color color) {
  // Adding 127 rounds to the nearest level: 130 gives 777 / 255 = 3, the level 153.
  const auto level = [](int channel) { return (channel * 5 + 127) / 255; };
  return static_cast<uint8_t>(level(RedOf(color)) * 36 + level(GreenOf(color)) * 6 + level(BlueOf(color)));
}

}  // namespace

void SetBitmapLoader(const BitmapLoader* loader) { g_loader = loader; }
const BitmapLoader* GetBitmapLoader() { return g_loader; }

IndexedPicture ToIndexedPicture(const Bitmap& bitmap) {
  IndexedPicture picture;
  const size_t count = size_t(std::max(0, bitmap.width)) * size_t(std::max(0, bitmap.height));
  if (count == 0 || bitmap.pixels.size() < count) return picture;
  picture.width = bitmap.width;
  picture.height = bitmap.height;
  picture.stride = bitmap.width;
  picture.indices.resize(count);
  const bool ownColors = bitmap.bitsPerPixel <= 8 && !bitmap.palette.empty() && bitmap.palette.size() <= 256;
  if (!ownColors) {
    picture.colors = HalftonePalette();
    for (size_t i = 0; i < count; ++i) picture.indices[i] = CubeIndex(bitmap.pixels[i]);
    return picture;
  }
  picture.colors = bitmap.palette;
  std::unordered_map<Color, uint8_t> indexOf;
  // Backwards, so that of equal palette entries the first one wins.
  for (size_t i = picture.colors.size(); i-- > 0;) indexOf[picture.colors[i]] = static_cast<uint8_t>(i);
  for (size_t i = 0; i < count; ++i) {
    const auto found = indexOf.find(bitmap.pixels[i]);
    picture.indices[i] = found != indexOf.end() ? found->second : 0;
  }
  return picture;
}

}  // namespace platform
