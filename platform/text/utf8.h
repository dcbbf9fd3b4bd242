#pragma once

#include <string>
#include <string_view>

namespace platform {

// UTF-8 at the boundary to the C library and the terminal. Invalid input
// bytes and lone surrogates become U+FFFD.
std::string ToUtf8(std::wstring_view text);
std::wstring FromUtf8(std::string_view bytes);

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
