/*
 * Finds characters, words and tokens in the argument words and answers with a position or with the
 * text found. StrchrCommand and KeywordCommand give a zero-based index, with -1 for no match,
 * while WordCommand goes the other way and turns an index into text. Its token mode can cut the
 * joined words anew at given delimiters through SplitTokens; without delimiters it picks from the
 * words as the shell split them.
 */
#include <string>
#include <vector>

#include "library/commands/text_commands.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell.h"
#include "shell/language/word_lists.h"
#include "shell/values/number_parser.h"

namespace {

enum : int32_t { kWord = 0, kToken = 1 };

// The runs of characters between delimiters; runs of delimiters separate no
// empty tokens.
std::vector<std::wstring> SplitTokens(const std::wstring& text, const std::wstring& delimiters) {
  std::vector<std::wstring> tokens;
  size_t nPos = text.find_first_not_of(delimiters);
  while (nPos != std::wstring::npos) {
    // In "a::b" with ":" the first token is 0 to 1, the next search starts at 1 and lands on 3,
    // and the missing end there makes "b" run to the end of the text.
    const size_t nEnd = text.find_first_of(delimiters, nPos);
    tokens.push_back(text.substr(nPos, nEnd == std::wstring::npos ? std::wstring::npos : nEnd - nPos));
    nPos = nEnd == std::wstring::npos ? nEnd : text.find_first_not_of(delimiters, nEnd);
  }
  return tokens;
}

}  // namespace

int32_t StrchrCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                      int32_t, std::wstring& result) {
  result.clear();
  const bool bSoft = HasOption(options, L"Ss");
  if (argc < 2) return bSoft ? rc::kTooFewArgumentsSoft : rc::kTooFewArguments;
  const std::wstring& set = argv[0].m_strText;
  // The set comes first in argv and the searched text second.
  if (set.empty()) return bSoft ? rc::kSecondArgumentInvalidSoft : rc::kSecondArgumentInvalid;
  const std::wstring text = HasOption(options, L"Vv") ? shell.GetVariable(argv[1].m_strText) : argv[1].m_strText;
  // Any one character of the set is a hit, not the set as a string: "xy" in "abyx" gives 2 from
  // the front and 3 with R.
  const size_t nPos = HasOption(options, L"Rr") ? text.find_last_of(set) : text.find_first_of(set);
  result = nPos == std::wstring::npos ? L"-1" : std::to_wstring(nPos);
  return 0;
}

int32_t KeywordCommand(CShell&, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                       int32_t, std::wstring& result) {
  // Too few words or an empty search word are no error: the answer stays -1 with code 0.
  int nIndex = -1;
  if (argc >= 2 && !argv[0].m_strText.empty()) {
    const std::wstring& word = argv[0].m_strText;
    const std::span<const CommandWord> list = argv.subspan(1);
    if (HasOption(options, L"Ff")) {
      std::vector<const wchar_t*> entries;
      // These pointers borrow the text of the words in argv, which must stay unchanged until the
      // search is done. The null entry marks the end of the list.
      for (const CommandWord& entry : list) entries.push_back(entry.m_strText.c_str());
      entries.push_back(nullptr);
      // C has an effect only together with F; the other search always ignores case.
      nIndex = FindStringExact(word, entries.data(), HasOption(options, L"Cc") ? kMatchCase : kMatchNoCase);
    } else {
      nIndex = FindWordIndex(word, list, kMatchNoCase);
    }
  }
  result = std::to_wstring(nIndex);
  return 0;
}

int32_t WordCommand(CShell&, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                    int32_t mode, std::wstring& result) {
  result.clear();
  if (argc < 1) return rc::kTooFewArguments;
  const bool bStrict = mode == kToken && HasOption(options, L"Ss");
  std::wstring delimiters;
  if (mode == kToken)
    if (const OptionEntry* pDelimiters = FindOption(options, L"Dd")) delimiters = pDelimiters->m_strValue;
  int32_t nIndex = 0;
  // An index that is no integer gives an empty result and code 0; only token mode with S reports
  // it.
  if (!ParseInteger(argv[0].m_strText, nIndex)) return bStrict ? rc::kFirstArgumentInvalid : 0;
  if (!delimiters.empty()) {
    // Joining comes before splitting, so a token may span several words. An index outside the
    // tokens gives an empty result with code 0.
    const std::vector<std::wstring> tokens = SplitTokens(JoinCommandWords(argv.subspan(1), true), delimiters);
    if (nIndex >= 0 && static_cast<size_t>(nIndex) < tokens.size()) result = tokens[static_cast<size_t>(nIndex)];
    return 0;
  }
  // argv[0] is the index itself, so argc 4 leaves three words, numbered 0 to 2 and found one place
  // further on in argv.
  if (nIndex < 0 || nIndex >= argc - 1) return bStrict ? rc::kWordIndexOutOfRange : 0;
  result = argv[static_cast<size_t>(nIndex) + 1].m_strText;
  return 0;
}
