/*
 * Derives a substitution table for bytes from a password. The password becomes UTF-16 units, a
 * mixing walk over them hands out ascending values, leftover positions take descending ones, and
 * the result is inverted on request.
 */
#include "shell/language/byte_permutation.h"

#include <vector>

namespace {

std::vector<uint16_t> Utf16Units(std::wstring_view text) {
  std::vector<uint16_t> units;
  for (wchar_t wc : text) {
    auto c = static_cast<uint32_t>(wc);
    // U+1F600 leaves F600 after the subtraction and becomes the pair D83D, DE00.
    if (c > 0xFFFF && c <= 0x10FFFF) {
      units.push_back(static_cast<uint16_t>(0xD800 + ((c - 0x10000) >> 10)));
      units.push_back(static_cast<uint16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      units.push_back(static_cast<uint16_t>(c));
    }
  }
  return units;
}

}  // namespace

bool BuildBytePermutation(std::wstring_view password, bool invert, BytePermutation& table) {
  const std::vector<uint16_t> units = Utf16Units(password);
  const size_t length = units.size();
  if (length == 0) {
    for (int b = 0; b < 256; ++b) table[b] = static_cast<uint8_t>(b);
    return true;
  }
  // The table is left untouched on this path.
  if (length < 3 || length > 128) return false;

  std::array<bool, 256> used{};
  uint32_t a = units[0] & 0xFF;
  size_t i = 0;
  int assigned = 0;
  for (int step = kPermutationSteps - 1; step >= 0 && assigned < 256; --step) {
    const uint32_t c = units[i], d = units[(i + 1) % length];
    a = (step % 2 == 1 ? c + a + d : c - d + a) & 0xFF;
    if (!used[a]) {
      used[a] = true;
      table[a] = static_cast<uint8_t>(assigned++);
    }
    i = (i + 1) % length;
  }
  // The two counts meet without overlap: if the walk reached 128 positions with 0 to 127, the
  // others get 255 down to 128.
  int next = 255;
  for (int position = 0; position < 256; ++position)
    if (!used[position]) table[position] = static_cast<uint8_t>(next--);

  if (invert) {
    // Inverting in place would overwrite entries still to be read.
    BytePermutation inverse;
    for (int b = 0; b < 256; ++b) inverse[table[b]] = static_cast<uint8_t>(b);
    table = inverse;
  }
  return true;
}
