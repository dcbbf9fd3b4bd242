#include "items/table/text_collation.h"

#include <string>

namespace {

// Collation weights of one character at the three levels.
struct SWeight {
  wchar_t m_cBase = 0;  // primary: the base letter in lower case, or the character
  int m_nAccent = 0;    // secondary: 0 none
  int m_nCase = 0;      // tertiary: 0 lower, 1 upper
};

// Latin-1 letters U+00C0..U+00FF: base letter and accent class.
constexpr const char* kLatin1Base =
    "aaaaaaaceeeeiiiidnooooo*ouuuuyts"
    "aaaaaaaceeeeiiiidnooooo/ouuuuyty";
constexpr int kLatin1Accent[32] = {1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 5, 1, 2, 3, 5,
                                   9, 4, 1, 2, 3, 4, 5, 0, 9, 1, 2, 3, 5, 2, 9, 0};

SWeight WeightOf(wchar_t c) {
  SWeight w;
  if (c >= L'A' && c <= L'Z') {
    w.m_cBase = static_cast<wchar_t>(c + 32);
    w.m_nCase = 1;
  } else if (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7) {
    const int k = c - 0xC0;
    w.m_cBase = static_cast<wchar_t>(kLatin1Base[k]);
    w.m_nAccent = kLatin1Accent[k & 31];
    w.m_nCase = k < 32 && c != 0xDF ? 1 : 0;
  } else {
    w.m_cBase = c;
  }
  return w;
}

// Primary order: punctuation and symbols, then digits, then letters, then the rest.
int PrimaryClass(wchar_t base) {
  if (base >= L'0' && base <= L'9') return 1;
  if (base >= L'a' && base <= L'z') return 2;
  return base < 0x80 ? 0 : 3;
}

// Expands the characters that sort as two letters.
std::wstring Expand(std::wstring_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (const wchar_t c : text) {
    if (c == 0xDF)
      out += L"ss";
    else if (c == 0xC6 || c == 0xE6)
      out += c == 0xC6 ? L"AE" : L"ae";
    else
      out += c;
  }
  return out;
}

int Compare(int a, int b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace

int CollateText(std::wstring_view a, std::wstring_view b, bool caseSensitive) {
  const std::wstring x = Expand(a), y = Expand(b);
  const size_t n = std::min(x.size(), y.size());
  int secondary = 0, tertiary = 0;
  for (size_t k = 0; k < n; ++k) {
    const SWeight wx = WeightOf(x[k]), wy = WeightOf(y[k]);
    if (wx.m_cBase != wy.m_cBase) {
      const int byClass = Compare(PrimaryClass(wx.m_cBase), PrimaryClass(wy.m_cBase));
      return byClass ? byClass : Compare(wx.m_cBase, wy.m_cBase);
    }
    if (!secondary) secondary = Compare(wx.m_nAccent, wy.m_nAccent);
    if (!tertiary) tertiary = Compare(wx.m_nCase, wy.m_nCase);
  }
  if (x.size() != y.size()) return Compare(static_cast<int>(x.size()), static_cast<int>(y.size()));
  if (secondary) return secondary;
  return caseSensitive ? tertiary : 0;
}
