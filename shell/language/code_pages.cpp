/*
 * Converts between wide text and two single-byte code pages. Decoding looks at one byte at a time,
 * and encoding runs through one shared loop that takes the page's character-to-byte function as a
 * parameter. That function answers -1 for a character the page lacks; the loop then writes the
 * replacement and remembers the first such character for the caller.
 */
#include "shell/language/code_pages.h"

#include <cwchar>

namespace {

// windows-1252 bytes 80 to 9F; every other byte is the character of its value.
constexpr wchar_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

template <typename CharToByte>
void EncodeOnto(std::string& bytes, std::wstring_view text, char replacement, wchar_t* lost, CharToByte toByte) {
  // One byte a character: written in place, not appended one by one.
  const size_t at = bytes.size();
  bytes.resize(at + text.size());
  wchar_t first = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const int byte = toByte(text[i]);
    // Zero can mean "none lost" because U+0000 has a byte in both pages and so never gets here.
    if (byte < 0 && !first) first = text[i];
    bytes[at + i] = byte < 0 ? replacement : static_cast<char>(byte);
  }
  if (lost) *lost = first;
}

template <typename CharToByte>
std::string Encode(std::wstring_view text, char replacement, wchar_t* lost, CharToByte toByte) {
  std::string bytes;
  EncodeOnto(bytes, text, replacement, lost, toByte);
  return bytes;
}

}  // namespace

std::wstring DecodeWindows1252(std::string_view bytes) {
  std::wstring text(bytes.size(), L'\0');
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Plain char may be signed; without the cast, bytes from 80 up could turn negative and miss
    // the table range.
    auto byte = static_cast<unsigned char>(bytes[i]);
    // Byte 85 reads entry 5, the ellipsis U+2026.
    text[i] = byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : byte;
  }
  return text;
}

std::wstring DecodeLatin1(std::string_view bytes) {
  std::wstring text(bytes.size(), L'\0');
  for (size_t i = 0; i < bytes.size(); ++i) text[i] = static_cast<unsigned char>(bytes[i]);
  return text;
}

int CharToWindows1252(wchar_t c) {
  // Characters 80 to 9F are left to the table search: U+0081 is found there and gives 81, while
  // U+0080 is not and gives -1. The test against 0 matters where wchar_t is signed.
  if ((c >= 0 && c < 0x80) || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  for (int i = 0; i < 32; ++i)
    if (kHighControls[i] == c) return 0x80 + i;
  return -1;
}

int CharToLatin1(wchar_t c) { return c >= 0 && c <= 0xFF ? static_cast<int>(c) : -1; }

std::string EncodeWindows1252(std::wstring_view text, char replacement, wchar_t* lost) {
  // A lambda, not the function's address, so that the call is inlined.
  return Encode(text, replacement, lost, [](wchar_t c) { return CharToWindows1252(c); });
}

void AppendWindows1252(std::string& bytes, std::wstring_view text, char replacement, wchar_t* lost) {
  EncodeOnto(bytes, text, replacement, lost, [](wchar_t c) { return CharToWindows1252(c); });
}

std::string EncodeLatin1(std::wstring_view text, char replacement, wchar_t* lost) {
  return Encode(text, replacement, lost, [](wchar_t c) { return CharToLatin1(c); });
}

std::wstring LostWindows1252Note(wchar_t lost) {
  // Room for "U+", up to eight hex digits and the terminator.
  wchar_t number[16];
  std::swprintf(number, 16, L"U+%04X", static_cast<unsigned>(lost));
  return std::wstring(1, lost) + L" (" + number + L") is not in windows-1252 and went as ?";
}
