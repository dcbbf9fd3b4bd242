/*
 * Splits a "name:size:flags" text into fields, resolves a numeric name through the installed font
 * families and hands the result to MakeLogFont. The record is written only on success.
 */
#include "display_items/font_description.h"

#include <limits>
#include <string>

#include "shell/core/font_family_names.h"
#include "shell/language/text_trim.h"
#include "shell/values/number_parser.h"

namespace {

// Takes one field off the front: "Arial:12:B" gives "Arial" and leaves "12:B". Without a colon the
// whole text is the field and rest becomes empty, so later fields read as empty.
std::wstring_view NextField(std::wstring_view& rest) {
  const size_t nColon = rest.find(L':');
  const std::wstring_view field = rest.substr(0, nColon);
  rest = nColon == std::wstring_view::npos ? std::wstring_view() : rest.substr(nColon + 1);
  return TrimBlanks(field);
}

}  // namespace

bool ParseFontDescription(std::wstring_view description, SFontRecord& font) {
  std::wstring_view rest = description;
  std::wstring_view name = NextField(rest);
  const std::wstring_view size = NextField(rest);
  const std::wstring_view flags = TrimBlanks(rest);  // everything after the second colon
  if (name.empty() || name.find_first_of(L"*?") != std::wstring_view::npos) return false;

  int32_t nIndex = 0;
  if (ParseInteger(name, nIndex)) {
    const auto& families = FontFamilyNames();
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= families.size()) return false;
    name = families[static_cast<size_t>(nIndex)];
  }
  int32_t nSize = 0;
  if (!ParseInteger(size, nSize)) nSize = 0;
  // Keeps the size times ten within int32_t: the limit is 214748364, which gives 2147483640.
  const int32_t nLimit = std::numeric_limits<int32_t>::max() / 10;
  nSize = std::max(-nLimit, std::min(nSize, nLimit));

  int32_t nWeight = SFontRecord::kWeightNormal;
  bool bItalic = false, bUnderline = false;
  for (wchar_t c : flags) {
    switch (c) {
      case L'B': case L'b': nWeight = 700; break;
      case L'M': case L'm': nWeight = 500; break;
      case L'N': case L'n': nWeight = 400; break;
      case L'I': case L'i': bItalic = true; break;
      case L'U': case L'u': bUnderline = true; break;
      default: break;
    }
  }
  // Only the difference from normal weight is passed on, so M (500) ends up as 700, like B.
  MakeLogFont(font, nSize * 10, name, nWeight != SFontRecord::kWeightNormal, bItalic, bUnderline);
  return true;
}
