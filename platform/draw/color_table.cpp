#include "platform/draw/color_table.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>

namespace platform {
namespace {

Color PixelAt(const uint8_t* p) { return Rgb(p[2], p[1], p[0]); }

// Remembers recent colours and their indexes: neighbouring pixels mostly
// share their colour, so the table is searched once per colour, not per pixel.
class ColorCache {
 public:
  ColorCache() : m_keys(kSlots, kEmpty), m_indices(kSlots, 0) {}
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
  static constexpr int kBits = 15;
  static constexpr size_t kSlots = size_t{1} << kBits;
  static size_t Slot(Color c) { return (c * 2654435761u) >> (32 - kBits); }
  std::vector<Color> m_keys;
  std::vector<uint8_t> m_indices;
};

int Distance(Color a, Color b) {
  const int dr = RedOf(a) - RedOf(b), dg = GreenOf(a) - GreenOf(b), db = BlueOf(a) - BlueOf(b);
  return dr * dr + dg * dg + db * db;
}

// The nearest table colour of a colour that is not in the table (the first
// of equally near ones). The colour cube is cut into 8 x 8 x 8 cells; each
// cell, when first asked, keeps the table colours that can be nearest for
// some colour in it, so a search looks at a few colours instead of all.
class NearestColor {
 public:
  explicit NearestColor(const std::vector<Color>& table) : m_table(table) {}
  uint8_t Find(Color c) {
    const size_t cell = static_cast<size_t>((RedOf(c) >> 5) | (GreenOf(c) >> 5) << 3 | (BlueOf(c) >> 5) << 6);
    if (!m_built[cell]) Build(cell);
    int best = 0, bestDistance = INT_MAX;
    for (uint8_t i : m_cells[cell]) {
      const int distance = Distance(m_table[i], c);
      if (distance < bestDistance) best = i, bestDistance = distance;
    }
    return static_cast<uint8_t>(best);
  }

 private:
  static constexpr int kCellSize = 32;

  // Squared distances from a channel value to the nearest and farthest
  // value of a cell's range.
  static int Near(int v, int low) {
    const int d = v < low ? low - v : v > low + kCellSize - 1 ? v - (low + kCellSize - 1) : 0;
    return d * d;
  }
  static int Far(int v, int low) {
    const int d = std::max(std::abs(v - low), std::abs(v - (low + kCellSize - 1)));
    return d * d;
  }

  void Build(size_t cell) {
    const int r = static_cast<int>(cell & 7) * kCellSize, g = static_cast<int>((cell >> 3) & 7) * kCellSize,
              b = static_cast<int>(cell >> 6) * kCellSize;
    // No colour of the cell is farther from its nearest table colour than this.
    int bound = INT_MAX;
    for (Color t : m_table)
      bound = std::min(bound, Far(RedOf(t), r) + Far(GreenOf(t), g) + Far(BlueOf(t), b));
    for (size_t i = 0; i < m_table.size(); ++i) {
      const Color t = m_table[i];
      if (Near(RedOf(t), r) + Near(GreenOf(t), g) + Near(BlueOf(t), b) <= bound)
        m_cells[cell].push_back(static_cast<uint8_t>(i));
    }
    m_built[cell] = true;
  }

  const std::vector<Color>& m_table;
  std::array<std::vector<uint8_t>, 512> m_cells;
  std::array<bool, 512> m_built{};
};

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
  NearestColor nearest(table);
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = pixels + static_cast<size_t>(y) * stride;
    uint8_t* out = picture.indices.data() + static_cast<size_t>(y) * picture.stride;
    for (int x = 0; x < width; ++x) {
      const Color c = PixelAt(row + 3 * x);
      uint8_t index;
      if (!indexOf.Find(c, index)) {
        const auto at = std::lower_bound(table.begin(), table.end(), c);
        const bool bExact = at != table.end() && *at == c;
        index = bExact ? static_cast<uint8_t>(at - table.begin()) : nearest.Find(c);
        picture.complete = picture.complete && bExact;
        indexOf.Put(c, index);
      }
      out[x] = index;
    }
  }
  return picture;
}

}  // namespace platform
