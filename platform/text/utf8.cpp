#include "platform/text/utf8.h"

namespace platform {

namespace {

// The character as UTF-8 needs it: lone surrogates and values beyond
// U+10FFFF, which are no characters, are U+FFFD.
char32_t Utf8Char(wchar_t wc) {
  auto c = static_cast<char32_t>(wc);
  return c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) ? 0xFFFD : c;
}

// The character whose UTF-8 sequence starts at bytes[i] and the sequence's
// length; 0 for a byte that starts no valid sequence (overlong forms,
// surrogates and values beyond U+10FFFF included).
size_t DecodeOne(std::string_view bytes, size_t i, char32_t& c) {
  auto b0 = static_cast<unsigned char>(bytes[i]);
  int extra = b0 < 0x80 ? 0 : (b0 & 0xE0) == 0xC0 ? 1 : (b0 & 0xF0) == 0xE0 ? 2 : (b0 & 0xF8) == 0xF0 ? 3 : -1;
  if (extra < 0 || i + static_cast<size_t>(extra) >= bytes.size()) return 0;
  c = extra == 0 ? b0 : extra == 1 ? (b0 & 0x1F) : extra == 2 ? (b0 & 0x0F) : (b0 & 0x07);
  for (int k = 1; k <= extra; ++k) {
    auto b = static_cast<unsigned char>(bytes[i + static_cast<size_t>(k)]);
    if ((b & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b & 0x3F);
  }
  static const char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
  if (c < kMinimum[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return static_cast<size_t>(extra) + 1;
}

}  // namespace

// Written in place into room for the longest sequences, then cut to
// length: appending byte by byte costs more than the conversion itself.
std::string ToUtf8(std::wstring_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out(text.size() * 4, '\0');
  char* p = out.data();
  for (wchar_t wc : text) {
    if (static_cast<char32_t>(wc) < 0x80) {
      *p++ = static_cast<char>(wc);
      continue;
    }
    if (IsEscapedByte(wc)) {
      // As long as the longest sequence: the room above holds it.
      const auto byte = static_cast<unsigned>(wc - 0xDC00);
      *p++ = '\\';
      *p++ = 'x';
      *p++ = kHex[byte >> 4];
      *p++ = kHex[byte & 0xF];
      continue;
    }
    PutUtf8(Utf8Char(wc), p);
  }
  out.resize(static_cast<size_t>(p - out.data()));
  if (text.size() > 1024) out.shrink_to_fit();  // a long text's spare room goes back
  return out;
}

std::wstring FromUtf8(std::string_view bytes, EUndecodedByte undecoded) {
  std::wstring out;
  out.reserve(bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    char32_t c = 0;
    const size_t length = DecodeOne(bytes, i, c);
    if (length) {
      out += static_cast<wchar_t>(c);
      i += length;
      continue;
    }
    out += undecoded == EUndecodedByte::kEscaped ? static_cast<wchar_t>(0xDC00 + static_cast<unsigned char>(bytes[i]))
                                                 : L'\xFFFD';
    ++i;
  }
  return out;
}

bool IsUtf8(std::string_view bytes) { return FindNonUtf8(bytes) == std::string_view::npos; }

size_t FindNonUtf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    char32_t c = 0;
    size_t length = DecodeOne(bytes, i, c);
    if (!length) return i;
    i += length;
  }
  return std::string_view::npos;
}

}  // namespace platform
