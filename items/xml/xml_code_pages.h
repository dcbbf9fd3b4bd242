#pragma once

#include <string>
#include <string_view>

// The 8-bit and UTF-16 conversions of XML files, kept in one place so that
// they can follow the program's shared text encodings.
namespace xml_code_pages {

// windows-1252 bytes to text; the five unassigned bytes keep their values.
std::wstring DecodeWindows1252(std::string_view bytes);

// Text to windows-1252; false (and `bytes` unspecified) when a character has
// no code there.
bool EncodeWindows1252(std::wstring_view text, std::string& bytes);

// UTF-16 little-endian bytes to text, up to the first zero character; an odd
// last byte is ignored and a lone surrogate becomes U+FFFD.
std::wstring DecodeUtf16Le(std::string_view bytes);

}  // namespace xml_code_pages
