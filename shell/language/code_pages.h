#pragma once

#include <string>
#include <string_view>

// The single-byte code pages of text and XML files: windows-1252 and
// ISO-8859-1 (Latin-1). Decoding never fails: windows-1252's five unassigned
// bytes (81 8D 8F 90 9D) stand for the control characters of the same value.

std::wstring DecodeWindows1252(std::string_view bytes);
std::wstring DecodeLatin1(std::string_view bytes);

// The byte of a character in the code page, -1 when the code page has none.
int CharToWindows1252(wchar_t c);
int CharToLatin1(wchar_t c);

// Characters without a byte become the replacement; *replaced (when given)
// tells whether any did.
std::string EncodeWindows1252(std::wstring_view text, char replacement = ' ', bool* replaced = nullptr);
std::string EncodeLatin1(std::wstring_view text, char replacement = ' ', bool* replaced = nullptr);
