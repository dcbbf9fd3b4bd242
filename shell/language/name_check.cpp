#include "shell/language/name_check.h"
#include "shell/values/ascii_digit.h"

namespace {

// Letters are the ASCII letters and the letters of the Latin-1 supplement
// and beyond; the result must not depend on the process locale.
bool IsLetter(wchar_t c) {
  return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= 0xC0 && c != 0xD7 && c != 0xF7);
}

}  // namespace

bool IsValidItemName(std::wstring_view name, bool bWildcards) {
  if (name.empty() || name[0] < 33 || IsAsciiDigit(name[0])) return false;
  if (name.find_first_of(L"+-_=\\\",\t :'$/([])<>") != std::wstring_view::npos) return false;
  if (!bWildcards && (name.back() == L'.' || name.find_first_of(L"*?") != std::wstring_view::npos)) return false;
  return true;
}

bool CheckIdentifier(std::wstring& text, int nKind, bool bRepair) {
  if (text.empty()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    const bool bGood = IsLetter(c) || (IsAsciiDigit(c) && i > 0) || (nKind == kIdentifierDotted && (c == L'.' || c == L'_'));
    if (bGood) continue;
    if (!bRepair) return false;
    text[i] = L'x';
  }
  return true;
}
