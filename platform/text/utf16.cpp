/*
 * Converts between UTF-16 bytes and wide strings that hold one whole code point per wchar_t,
 * joining surrogate pairs on the way in and splitting them on the way out. Unpaired surrogates
 * become U+FFFD instead of failing.
 */
#include "platform/text/utf16.h"

#include "platform/text/utf8.h"

namespace platform {

std::wstring FromUtf16(std::string_view bytes, bool bigEndian) {
  // An odd last byte is dropped: 5 bytes give 2 units.
  const size_t count = bytes.size() / 2;
  auto unit = [&](size_t i) -> char32_t {
    auto first = static_cast<unsigned char>(bytes[2 * i]);
    auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
    return bigEndian ? (first << 8) | second : (second << 8) | first;
  };
  std::wstring text;
  text.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    char32_t c = unit(i);
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < count && unit(i + 1) >= 0xDC00 && unit(i + 1) < 0xE000) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      // Only this unit is replaced; the next one is decoded on its own.
      c = 0xFFFD;
    }
    text += static_cast<wchar_t>(c);
  }
  return text;
}

std::string ToUtf16Le(std::wstring_view text) {
  std::string bytes;
  bytes.reserve(2 * text.size());
  auto put = [&](char32_t unit) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  };
  for (wchar_t wc : text) {
    auto c = static_cast<char32_t>(wc);
    if (IsEscapedByte(wc)) {
      // A name's byte that is not UTF-8 shows as UTF-8 shows it.
      for (const char shown : ToUtf8(std::wstring_view(&wc, 1))) put(static_cast<unsigned char>(shown));
    } else if ((c >= 0xD800 && c < 0xE000) || c > 0x10FFFF) {
      put(0xFFFD);
    } else if (c >= 0x10000) {
      // The reverse split: 0x1F600 less 0x10000 is 0xF600, whose top bits 0x3D and low ten bits
      // 0x200 give D83D DE00.
      put(0xD800 + ((c - 0x10000) >> 10));
      put(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      put(c);
    }
  }
  return bytes;
}

}  // namespace platform
