/*
 * Compile turns a word list into words made of literal and variable parts, following the rules by
 * which expanded text is split. The two CutAtBlanks functions finish the job at run time for plain
 * words whose values brought blanks, one on a vector of words, the other inside a joined text.
 */
#include "shell/language/presplit_words.h"

#include <algorithm>

#include "shell/language/macro_markers.h"

std::shared_ptr<const CPresplitWords> CPresplitWords::Compile(const MacroWordList& list) {
  auto pPresplit = std::make_shared<CPresplitWords>();
  std::vector<SWord>& words = pPresplit->m_words;
  bool bOpen = false;  // the last word still takes parts
  // A word is made only when something goes into it, so a run of blanks leaves no empty words.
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
      // A marker ends the open word; unless that word was quoted, it also starts a quoted one at
      // once, so '' still gives an empty word and x'a' gives two.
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
  // Without variables the joined text is the same on every run.
  const bool bVariables = std::any_of(words.begin(), words.end(), [](const SWord& word) {
    return std::any_of(word.m_parts.begin(), word.m_parts.end(), [](const SPart& part) { return part.m_bVariable; });
  });
  if (!bVariables) {
    SLiteralJoin join;
    auto noValues = [](std::wstring_view, std::wstring&) {};
    // m_literalJoin must still be unset here, or ExpandJoined would return it instead of joining.
    if (pPresplit->ExpandJoined(noValues, join.m_strText, join.m_nPlainHead))
      pPresplit->m_literalJoin = std::move(join);
  }
  return pPresplit;
}

std::optional<size_t> CPresplitWords::CutAtBlanks(std::vector<CommandWord>& words, size_t nWord) {
  // One pass: the first piece stays in place, in the memory it already has;
  // each further piece goes to the next word.
  size_t nPieces = 0, nFirstBegin = 0, nFirstEnd = 0;
  const size_t nLength = words[nWord].m_strText.size();
  for (size_t i = 0; i < nLength;) {
    const wchar_t* pText = words[nWord].m_strText.data();  // the vector may have grown
    if (IsBlankChar(pText[i])) {
      ++i;
      continue;
    }
    const size_t nBegin = i;
    while (i < nLength && !IsBlankChar(pText[i])) ++i;
    if (nPieces == 0) {
      nFirstBegin = nBegin;
      nFirstEnd = i;
    } else {
      if (nWord + nPieces >= kMaxCommandWords) return std::nullopt;
      if (words.size() == nWord + nPieces) words.emplace_back();
      CommandWord& piece = words[nWord + nPieces];
      // The word may be left from an earlier run, when it was quoted.
      piece.m_cKind = CommandWord::kPlain;
      piece.m_strText.assign(words[nWord].m_strText.data() + nBegin, i - nBegin);
    }
    ++nPieces;
  }
  std::wstring& first = words[nWord].m_strText;
  // The tail goes first, as both bounds refer to the uncut text: "  lead and" has bounds 2 and 6.
  // A text of blanks only ends empty and adds no word.
  first.resize(nFirstEnd);
  first.erase(0, nFirstBegin);
  return nWord + nPieces;
}

size_t CPresplitWords::CutAtBlanks(std::wstring& text, size_t nStart) {
  size_t nPieces = 0;
  size_t nOut = nStart;
  for (size_t i = nStart; i < text.size();) {
    if (IsBlankChar(text[i])) {
      ++i;
      continue;
    }
    // Writing never overtakes reading, since at least one blank was read before each further
    // piece.
    if (nPieces++ > 0) text[nOut++] = L' ';
    while (i < text.size() && !IsBlankChar(text[i])) text[nOut++] = text[i++];
  }
  text.resize(nOut);
  return nPieces;
}
