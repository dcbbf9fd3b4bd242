#pragma once

#include <string>

// Control characters that stand for the syntax characters of macro text once
// it is converted. Ordinary text cannot hold them.
inline constexpr wchar_t kMarkerQuote = 1;         // '
inline constexpr wchar_t kMarkerTilde = 2;         // ~
inline constexpr wchar_t kMarkerOpenBracket = 3;   // [
inline constexpr wchar_t kMarkerCloseBracket = 4;  // ]
inline constexpr wchar_t kMarkerVariable = 5;      // $ not followed by (
inline constexpr wchar_t kMarkerInlineOpen = 17;   // $(
inline constexpr wchar_t kMarkerInlineClose = 18;  // the ) that closes a $(

constexpr bool IsMarkerChar(wchar_t c) {
  return (c >= kMarkerQuote && c <= kMarkerVariable) || c == kMarkerInlineOpen || c == kMarkerInlineClose;
}

// Characters below 33 that are not markers.
constexpr bool IsBlankChar(wchar_t c) { return c < 33 && !IsMarkerChar(c); }

// Converts macro text to marker form in place. A backquote copies the next
// character unchanged (a trailing backquote is dropped). With bQuotesOnly
// only apostrophes become markers.
void EncodeSpecialChars(std::wstring& text, bool bQuotesOnly = false);

// Puts back the characters the markers stand for, in place: every text that
// leaves the interpreter (the log, files) carries characters, not markers.
void DecodeSpecialChars(std::wstring& text);
