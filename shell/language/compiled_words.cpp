#include "shell/language/compiled_words.h"

#include "shell/language/macro_markers.h"

std::shared_ptr<const CCompiledWords> CCompiledWords::Compile(const MacroWordList& list) {
  auto pCompiled = std::make_shared<CCompiledWords>();
  std::vector<SWord>& words = pCompiled->m_words;
  bool bOpen = false;  // the last word still takes parts
  auto current = [&]() -> SWord& {
    if (!bOpen) words.emplace_back();
    bOpen = true;
    return words.back();
  };
  auto appendLiteral = [&](wchar_t c) {
    std::vector<SPart>& parts = current().m_parts;
    if (parts.empty() || parts.back().m_bVariable) parts.emplace_back();
    parts.back().m_strText += c;
  };
  for (const MacroWord& part : list) {
    if (part.m_nKind == MacroWord::kInline) return nullptr;
    if (part.m_nKind == MacroWord::kVariable) {
      current().m_parts.push_back({true, part.m_strText});
      continue;
    }
    for (wchar_t c : part.m_strText) {
      const bool bQuoted = bOpen && words.back().m_cKind == CommandWord::kQuoted;
      if (c == kMarkerQuote) {
        bOpen = false;
        if (bQuoted) continue;
        current().m_cKind = CommandWord::kQuoted;
      } else if (!bQuoted && IsBlankChar(c)) {
        bOpen = false;
      } else {
        appendLiteral(c);
      }
    }
  }
  if (words.size() > kMaxCommandWords) return nullptr;
  return pCompiled;
}

bool CCompiledWords::WouldSplit(std::wstring_view value, wchar_t cKind) {
  for (wchar_t c : value)
    if (c == kMarkerQuote || (cKind == CommandWord::kPlain && IsBlankChar(c))) return true;
  return false;
}
