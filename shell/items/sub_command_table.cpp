/*
 * Collects keywords and argument bounds in parallel lists, builds the look-up from them, then
 * resolves a command's words to a position or an error code. Add must precede Seal, which ends the
 * list with the null that Words() leaves out.
 */
#include "shell/items/sub_command_table.h"

int CSubCommandKeywords::CheckArguments(int32_t index, size_t nArguments, bool bSoft) const {
  if (nArguments < MinArguments(index)) return bSoft ? m_codes.m_nSoftTooFew : m_codes.m_nTooFew;
  if (nArguments > MaxArguments(index)) return bSoft ? m_codes.m_nSoftTooMany : m_codes.m_nTooMany;
  return 0;
}

void CSubCommandKeywords::Add(const wchar_t* pszKeyword, size_t nMin, size_t nMax) {
  m_words.push_back(pszKeyword);
  m_bounds.emplace_back(nMin, nMax);
}

void CSubCommandKeywords::Seal() {
  m_words.push_back(nullptr);
  m_table.Build(m_words.data());
}

int CSubCommandKeywords::Select(std::span<const CommandWord> words, bool bSoft, int32_t& index) const {
  if (words.size() < 2) return bSoft ? m_codes.m_nSoftTooFew : m_codes.m_nTooFew;
  index = Find(words[1].m_strText);
  if (index < 0) return m_codes.m_nUnknown;
  // The name and the keyword do not count: four words mean two arguments. The index stays set even
  // when the count is wrong.
  return CheckArguments(index, words.size() - 2, bSoft);
}
