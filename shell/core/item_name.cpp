#include "shell/core/item_name.h"

#include <cwctype>

#include "shell/language/macro_markers.h"

namespace {

constexpr std::wstring_view kNameTail = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_#:";
constexpr std::wstring_view kDelimiters = L" \t[]~%^()/$+-:?*._\\',;=<>`\"";

}  // namespace

bool IsValidName(std::wstring_view text) {
  if (text.empty() || !(std::iswalpha(text[0]) || text[0] == L'_')) return false;
  return text.substr(1).find_first_not_of(kNameTail) == std::wstring_view::npos;
}

size_t FindNameEnd(std::wstring_view text) {
  for (size_t i = 0; i < text.size(); ++i)
    if (IsMarkerChar(text[i]) || kDelimiters.find(text[i]) != std::wstring_view::npos) return i;
  return text.size();
}
