/*
 * Turns texts into English number words in one pass, stopping at the first text that fails.
 * ReadSpellOptions reduces the option letters to flags, and SpellValues applies them to each
 * parsed integer. BadArgumentCode makes the failure code from the text's position.
 */
#include "library/commands/spell_values.h"

#include "library/commands/number_words.h"
#include "shell/core/return_codes.h"
#include "shell/values/number_parser.h"

namespace {

constexpr int32_t kArgumentCodeCount = 30;

int32_t BadArgumentCode(size_t index, bool bStrict) {
  const int32_t code =
      index < kArgumentCodeCount ? rc::kFirstArgumentInvalid + static_cast<int32_t>(index) : rc::kInvalidArgument;
  return bStrict ? ToSoftRC(code, rc::kInvalidArgument) : code;
}

}  // namespace

SSpellOptions ReadSpellOptions(std::span<const OptionEntry> options) {
  SSpellOptions read;
  read.m_bVariables = HasOption(options, L"Vv");
  read.m_bStrict = HasOption(options, L"Ss");
  read.m_bSkipBelowTwo = HasOption(options, L"Tt");
  read.m_bZeroAsNo = HasOption(options, L"Zz");
  read.m_bWithNumber = HasOption(options, L"Nn");
  read.m_bTrailingBlank = HasOption(options, L"Aa");
  return read;
}

int32_t SpellValues(std::span<const std::wstring> texts, const SSpellOptions& options, std::wstring& result) {
  result.clear();
  for (size_t i = 0; i < texts.size(); ++i) {
    int32_t value = 0;
    if (!ParseInteger(texts[i], value)) return BadArgumentCode(i, options.m_bStrict);
    if (options.m_bSkipBelowTwo && value < 2) continue;
    std::wstring words;
    // Zero is caught here before SpellNumber would write it as "zero"; with N the digit still
    // shows, giving "0 (no)".
    if (value == 0 && options.m_bZeroAsNo) words = L"no";
    else if (!SpellNumber(value, words))
      return options.m_bStrict ? rc::kTooLargeForSpellingSoft : rc::kTooLargeForSpelling;
    // Tests the position and not whether the result is empty, so 1 and 5 with T give " five".
    if (i > 0) result += L' ';
    result += options.m_bWithNumber ? std::to_wstring(value) + L" (" + words + L')' : words;
  }
  if (options.m_bTrailingBlank) result += L' ';
  return 0;
}
