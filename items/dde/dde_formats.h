#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Clipboard format ids as DDE names them: the standard formats 1 to 13 by
// their fixed names, every other name registered once per process with an id
// from 0xC000 on. Formats travel between programs by name.
namespace dde_format {

inline constexpr uint32_t kText = 1;
inline constexpr uint32_t kUnicodeText = 13;

// The id of a format name (case-insensitive), registering a new name; 0 for
// an empty name.
uint32_t Register(std::wstring_view name);
// The name of an id; empty when none.
std::wstring Name(uint32_t format);

// TEXT: windows-1252 bytes with a terminating zero. UNICODETEXT: UTF-16LE
// with a terminating zero. Decoding stops at the first zero. A character
// windows-1252 lacks goes as "?"; *lost (when given) receives the first.
std::string EncodeText(std::wstring_view text, wchar_t* lost = nullptr);
std::string EncodeUnicodeText(std::wstring_view text);
std::wstring DecodeText(std::string_view data);
std::wstring DecodeUnicodeText(std::string_view data);

}  // namespace dde_format
