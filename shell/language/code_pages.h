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

// Characters without a byte become the replacement; *lost (when given)
// receives the first of them, 0 when every character had a byte.
std::string EncodeWindows1252(std::wstring_view text, char replacement = ' ', wchar_t* lost = nullptr);
// The same, appended to `bytes`.
void AppendWindows1252(std::string& bytes, std::wstring_view text, char replacement, wchar_t* lost);
std::string EncodeLatin1(std::wstring_view text, char replacement = ' ', wchar_t* lost = nullptr);

// What the log says of a text sent in windows-1252 with "?" for the
// characters it lacks: "→ (U+2192) is not in windows-1252 and went as ?",
// naming the first of them.
std::wstring LostWindows1252Note(wchar_t lost);
