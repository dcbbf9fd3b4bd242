#include "platform/draw/color_table.h"

#include <algorithm>
#include <array>
#include <climits>

namespace platform {
namespace {

Color PixelAt(const uint8_t* p) { return Rgb(p[2], p[1], p[0]); }

// Remembers recent colours and their indexes: neighbouring pixels mostly
// share their colour, so the table is searched once per colour, not per pixel.
class ColorCache {
 public:
  ColorCache() { m_keys.fill(kEmpty); }
  bool Find(Color c, uint8_t& index) const {
    const size_t slot = Slot(c);
    if (m_keys[slot] != c) return false;
    index = m_indices[slot];
    return true;
  }
  void Put(Color c, uint8_t index) {
    const size_t slot = Slot(c);
    m_keys[slot] = c;
    m_indices[slot] = index;
  }

 private:
  static constexpr Color kEmpty = 0xFFFFFFFF;  // no 24-bit colour
  static constexpr int kBits = 12;
  static size_t Slot(Color c) { return (c * 2654435761u) >> (32 - kBits); }
  std::array<Color, 1 << kBits> m_keys;
  std::array<uint8_t, 1 << kBits> m_indices{};
};

uint8_t Nearest(const std::vector<Color>& table, Color c) {
  int best = 0, bestDistance = INT_MAX;
  for (size_t i = 0; i < table.size(); ++i) {
    const int dr = RedOf(table[i]) - RedOf(c), dg = GreenOf(table[i]) - GreenOf(c), db = BlueOf(table[i]) - BlueOf(c);
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) best = static_cast<int>(i), bestDistance = distance;
  }
  return static_cast<uint8_t>(best);
}

}  // namespace

IndexedPicture BuildColorTable(int width, int height, const uint8_t* pixels, int stride) {
  IndexedPicture picture;
  if (width <= 0 || height <= 0 || !pixels) return picture;
  picture.width = width;
  picture.height = height;
  picture.stride = (width + 3) / 4 * 4;
  picture.indices.assign(static_cast<size_t>(picture.stride) * height, 0);
  std::vector<Color>& table = picture.colors;

  // The first 256 distinct colours, kept sorted for the bisection below.
  ColorCache seen;
  uint8_t unused;
  for (int y = 0; y < height && table.size() < 256; ++y) {
    const uint8_t* row = pixels + static_cast<size_t>(y) * stride;
    for (int x = 0; x < width && table.size() < 256; ++x) {
      const Color c = PixelAt(row + 3 * x);
      if (seen.Find(c, unused)) continue;
      seen.Put(c, 0);
      const auto at = std::lower_bound(table.begin(), table.end(), c);
      if (at == table.end() || *at != c) table.insert(at, c);
    }
  }

  ColorCache indexOf;
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = pixels + static_cast<size_t>(y) * stride;
    uint8_t* out = picture.indices.data() + static_cast<size_t>(y) * picture.stride;
    for (int x = 0; x < width; ++x) {
      const Color c = PixelAt(row + 3 * x);
      uint8_t index;
      if (!indexOf.Find(c, index)) {
        const auto at = std::lower_bound(table.begin(), table.end(), c);
        index = at != table.end() && *at == c ? static_cast<uint8_t>(at - table.begin()) : Nearest(table, c);
        indexOf.Put(c, index);
      }
      out[x] = index;
    }
  }
  return picture;
}

}  // namespace platform
