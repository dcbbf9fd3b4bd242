#pragma once

#include <string>
#include <string_view>

namespace platform {

// A byte of a file name that is not UTF-8 travels inside the program as the
// lone surrogate U+DC00 + the byte (U+DC80..U+DCFF), which no valid UTF-8
// gives, so that the name reaches its file again (platform/files/system_path.h).
constexpr wchar_t kFirstEscapedByte = 0xDC80;
constexpr wchar_t kLastEscapedByte = 0xDCFF;
inline bool IsEscapedByte(wchar_t c) { return c >= kFirstEscapedByte && c <= kLastEscapedByte; }

// UTF-8 at the boundary to the C library, the terminal, files and peers.
// An escaped byte of a name shows as the text \xE9; other lone surrogates
// become U+FFFD.
std::string ToUtf8(std::wstring_view text);

// What becomes of a byte that starts no valid UTF-8 sequence.
enum class EUndecodedByte {
  kReplaced,  // U+FFFD, as text read from a file has it
  kEscaped,   // its escape U+DC00 + byte, as a file name keeps it
};
std::wstring FromUtf8(std::string_view bytes, EUndecodedByte undecoded = EUndecodedByte::kReplaced);

// Writes the UTF-8 sequence of a character (at most U+10FFFF) at p and
// moves p behind it.
inline void PutUtf8(char32_t c, char*& p) {
  if (c < 0x80) {
    *p++ = static_cast<char>(c);
  } else if (c < 0x800) {
    *p++ = static_cast<char>(0xC0 | (c >> 6));
    *p++ = static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *p++ = static_cast<char>(0xE0 | (c >> 12));
    *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *p++ = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *p++ = static_cast<char>(0xF0 | (c >> 18));
    *p++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *p++ = static_cast<char>(0x80 | (c & 0x3F));
  }
}

// True when every byte belongs to a valid UTF-8 sequence.
bool IsUtf8(std::string_view bytes);
// The offset of the first byte that starts no valid UTF-8 sequence (a
// sequence cut short by the end included), or npos.
size_t FindNonUtf8(std::string_view bytes);

// The length of the sequence that a lead byte announces; 1 for ASCII and
// for bytes that start no sequence.
inline size_t Utf8SequenceLength(char lead) {
  const auto b = static_cast<unsigned char>(lead);
  return (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 1;
}

}  // namespace platform
