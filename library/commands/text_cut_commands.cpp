/*
 * Implements commands that measure, cut, change case, reverse and trim text taken from the
 * argument words. A handler reads its words from argv, writes its answer as text into result and
 * returns 0 or a code from rc. The case and reverse commands work in place on argv[0] and then
 * copy it, so the caller's word is changed as well. Numeric arguments go through ReadIndex, which
 * lets the number reader's own code win over the general one for that argument position.
 */
#include <algorithm>
#include <string>

#include "library/commands/text_case.h"
#include "library/commands/text_commands.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell.h"
#include "shell/values/number_parser.h"

namespace {

enum : int32_t { kLength = 0, kLineLength = 1 };

// Reads an integer argument; the reader's code, or the fallback when it gave none.
int32_t ReadIndex(const std::wstring& text, int32_t& value, int32_t fallback) {
  int code = 0;
  // value is shared with the caller's default: SubstrCommand presets it and calls this only when
  // the argument is there.
  if (ParseInteger(text, value, &code)) return 0;
  return code ? code : fallback;
}

}  // namespace

int32_t LengthCommand(CShell&, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry>, int32_t mode,
                      std::wstring& result) {
  size_t nLength = 0;
  // Line mode counts the joined words, so what the join puts between them counts too; the other
  // mode looks at the first word alone and gives 0 without one.
  if (mode == kLineLength) nLength = JoinCommandWords(argv, true).size();
  else if (argc > 0) nLength = argv[0].m_strText.size();
  result = std::to_wstring(nLength);
  return 0;
}

int32_t WordsCommand(CShell&, int32_t argc, std::span<CommandWord>, std::span<const OptionEntry>, int32_t,
                     std::wstring& result) {
  result = std::to_wstring(argc);
  return 0;
}

int32_t SubstrCommand(CShell&, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry>, int32_t,
                      std::wstring& result) {
  const std::wstring& text = argv[0].m_strText;
  int32_t nStart = 0;
  // Without a third argument the length is the whole text, capped because the index type is 32
  // bits wide.
  int32_t nLength = static_cast<int32_t>(std::min<size_t>(text.size(), INT32_MAX));
  if (argc > 1)
    if (const int32_t code = ReadIndex(argv[1].m_strText, nStart, rc::kSecondArgumentInvalid)) return code;
  if (argc > 2)
    if (const int32_t code = ReadIndex(argv[2].m_strText, nLength, rc::kThirdArgumentInvalid)) return code;
  if (nStart < 0) return rc::kBadStringIndex;
  if (nLength < 0) return rc::kBadStringLength;
  // A start at or behind the end is no error but leaves result as it came in. substr shortens a
  // length that reaches too far: "abcdef" with start 4 and length 10 gives "ef".
  if (static_cast<size_t>(nStart) < text.size() && nLength >= 1)
    result = text.substr(static_cast<size_t>(nStart), static_cast<size_t>(nLength));
  return 0;
}

int32_t LowerCommand(CShell&, int32_t, std::span<CommandWord> argv, std::span<const OptionEntry>, int32_t,
                     std::wstring& result) {
  std::wstring& text = argv[0].m_strText;
  std::transform(text.begin(), text.end(), text.begin(), ToLowerChar);
  result = text;
  return 0;
}

int32_t UpperCommand(CShell&, int32_t, std::span<CommandWord> argv, std::span<const OptionEntry>, int32_t,
                     std::wstring& result) {
  std::wstring& text = argv[0].m_strText;
  std::transform(text.begin(), text.end(), text.begin(), ToUpperChar);
  result = text;
  return 0;
}

int32_t ReverseCommand(CShell&, int32_t, std::span<CommandWord> argv, std::span<const OptionEntry>, int32_t,
                       std::wstring& result) {
  std::wstring& text = argv[0].m_strText;
  std::reverse(text.begin(), text.end());
  result = text;
  return 0;
}

int32_t TrimCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                    int32_t, std::wstring& result) {
  result.clear();
  const bool bSoft = HasOption(options, L"Ss");
  const bool bLeading = HasOption(options, L"Ll");
  const bool bTrailing = HasOption(options, L"Tt");
  // The side is checked before the argument count, so a call lacking both reports the missing
  // side.
  if (!bLeading && !bTrailing) return bSoft ? rc::kNoTrimSideSoft : rc::kNoTrimSide;
  if (argc < 1) return bSoft ? rc::kTooFewArgumentsSoft : rc::kTooFewArguments;
  std::wstring set;
  if (HasOption(options, L"Bb")) set = L" \t\r\n";
  // C adds to the set of B instead of replacing it. With neither, the set is empty and the words
  // are joined untrimmed.
  if (const OptionEntry* pChars = FindOption(options, L"Cc")) set += pChars->m_strValue;
  const bool bVariables = HasOption(options, L"Vv");
  for (int32_t i = 0; i < argc; ++i) {
    std::wstring text = bVariables ? shell.GetVariable(argv[i].m_strText) : argv[i].m_strText;
    if (!set.empty()) {
      const size_t nFirst = bLeading ? text.find_first_not_of(set) : 0;
      // Only the leading search can give npos here: the text is empty or consists of set
      // characters alone, and nothing remains.
      if (nFirst == std::wstring::npos) {
        text.clear();
      } else {
        // For trailing only, a text made of set characters gives npos + 1, which wraps to 0, so
        // the result is empty. When leading is on too, nFirst has already found a character to
        // keep, so nEnd lies behind it.
        const size_t nEnd = bTrailing ? text.find_last_not_of(set) + 1 : text.size();
        text = text.substr(nFirst, nEnd - nFirst);
      }
    }
    // The separator depends on the position, not on the content: a word trimmed to nothing still
    // leaves its blank, so "a", "" and "b" give two blanks between a and b.
    if (i > 0) result += L' ';
    result += text;
  }
  return 0;
}
