#include "shell/language/presplit_words.h"

#include "shell/language/macro_markers.h"

std::shared_ptr<const CPresplitWords> CPresplitWords::Compile(const MacroWordList& list) {
  auto pPresplit = std::make_shared<CPresplitWords>();
  std::vector<SWord>& words = pPresplit->m_words;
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
  return pPresplit;
}

namespace {

// The next run of non-blank characters at or after i: its begin and end.
bool NextPiece(std::wstring_view text, size_t& i, size_t& nBegin, size_t& nEnd) {
  while (i < text.size() && IsBlankChar(text[i])) ++i;
  if (i == text.size()) return false;
  nBegin = i;
  while (i < text.size() && !IsBlankChar(text[i])) ++i;
  nEnd = i;
  return true;
}

}  // namespace

std::optional<size_t> CPresplitWords::CutAtBlanks(std::vector<CommandWord>& words, size_t nWord) {
  size_t nPieces = 0;
  size_t i = 0, nBegin = 0, nEnd = 0;
  while (NextPiece(words[nWord].m_strText, i, nBegin, nEnd)) ++nPieces;
  if (nWord + nPieces > kMaxCommandWords) return std::nullopt;
  if (words.size() < nWord + nPieces) words.resize(nWord + nPieces);
  std::wstring& text = words[nWord].m_strText;
  size_t nFirstBegin = 0, nFirstEnd = 0;
  i = 0;
  for (size_t k = 0; NextPiece(text, i, nBegin, nEnd); ++k) {
    if (k == 0) {
      nFirstBegin = nBegin;
      nFirstEnd = nEnd;
      continue;
    }
    words[nWord + k].m_cKind = CommandWord::kPlain;
    words[nWord + k].m_strText.assign(text, nBegin, nEnd - nBegin);
  }
  // The first word stays in place, in the memory it already has.
  text.erase(nFirstEnd);
  text.erase(0, nFirstBegin);
  return nWord + nPieces;
}
