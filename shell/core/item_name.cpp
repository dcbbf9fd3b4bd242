/*
 * Checks names and finds where they end in macro text, scanning character by character against bit
 * tables built at compile time. IsValidName uses the table of allowed characters and asks the C
 * library about letters beyond ASCII; FindNameEnd uses only the table of ending characters, so a
 * character beyond ASCII does not end a name.
 */
#include "shell/core/item_name.h"

#include <cstdint>
#include <cwctype>

#include "shell/language/macro_markers.h"

namespace {

// A set of ASCII characters as a bit table: the interpreter tests names
// character by character on every statement.
class CAsciiSet {
 public:
  constexpr explicit CAsciiSet(std::wstring_view chars) {
    for (wchar_t c : chars) m_naBits[c / 64] |= uint64_t{1} << (c % 64);
  }
  // The range test comes first because it keeps the index within the two words. "A" is 65, so it
  // is word 1, bit 1.
  constexpr bool Has(wchar_t c) const { return c >= 0 && c < 128 && ((m_naBits[c / 64] >> (c % 64)) & 1); }
  constexpr void Add(wchar_t c) { m_naBits[c / 64] |= uint64_t{1} << (c % 64); }

 private:
  uint64_t m_naBits[2] = {};
};

constexpr CAsciiSet kNameTail(L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_#:");
constexpr CAsciiSet kDelimiters(L" \t[]~%^()/$+-:?*._\\',;=<>`\"");

// Where a name ends: a delimiter or a marker character.
constexpr CAsciiSet NameEnds() {
  CAsciiSet set = kDelimiters;
  // Adds the marker characters among the control codes below 32.
  for (wchar_t c = 0; c < 32; ++c)
    if (IsMarkerChar(c)) set.Add(c);
  return set;
}
constexpr CAsciiSet kNameEnds = NameEnds();

bool IsLetterBeyondAscii(wchar_t c) { return c >= 128 && std::iswalpha(static_cast<wint_t>(c)); }

bool IsNameStart(wchar_t c) {
  if (c < 128) return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_';
  return IsLetterBeyondAscii(c);
}

}  // namespace

bool IsValidName(std::wstring_view text) {
  if (text.empty() || !IsNameStart(text[0])) return false;
  for (size_t i = 1; i < text.size(); ++i)
    if (!kNameTail.Has(text[i]) && !IsLetterBeyondAscii(text[i])) return false;
  return true;
}

size_t FindNameEnd(std::wstring_view text) {
  for (size_t i = 0; i < text.size(); ++i)
    if (kNameEnds.Has(text[i])) return i;
  return text.size();
}
