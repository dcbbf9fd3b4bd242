/*
 * Rewrites text by search and replacement pairs, and wraps words in quote markers or encodes their
 * special characters. TranslateCommand first settles its source, which is a table entry, a
 * variable or the word itself, and then feeds the text through ReplaceAll once for each pair. It
 * works on a local copy, so result is written only on success.
 */
#include <string>

#include "items/table/shell_table.h"
#include "library/commands/text_commands.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell.h"
#include "shell/language/macro_markers.h"
#include "shell/values/number_parser.h"

namespace {

// Replaces each occurrence, scanning on behind the replacement so that the
// inserted text is never searched again. An empty search text changes nothing.
std::wstring ReplaceAll(const std::wstring& text, const std::wstring& search, const std::wstring& replacement) {
  // find reports an empty search text at nPos itself, and nPos would then never move on: the loop
  // below would not end.
  if (search.empty()) return text;
  std::wstring out;
  size_t nPos = 0;
  // Hits do not overlap: "aaa" with "aa" replaced by "b" hits at 0, goes on at 2, finds nothing
  // more and appends the last "a", giving "ba".
  for (size_t nHit; (nHit = text.find(search, nPos)) != std::wstring::npos; nPos = nHit + search.size()) {
    out.append(text, nPos, nHit - nPos);
    out += replacement;
  }
  out.append(text, nPos);
  return out;
}

// The source of TRANSLATE /T: a table entry as one line. 0 or the code.
int32_t ReadTableEntry(CShell& shell, std::span<CommandWord> argv, std::wstring& source) {
  const auto* pTable = shell.FindItemOf<CShellTable>(argv[0].m_strText);
  if (!pTable) return rc::kFirstArgumentInvalid;
  int32_t nEntry = 0;
  if (!ParseInteger(argv[1].m_strText, nEntry) || nEntry < 0 || nEntry > pTable->GetEntryCount())
    return rc::kSecondArgumentInvalid;
  int32_t nRow = 0;
  // An entry without a row is still a success and leaves source as it was, which for
  // TranslateCommand is empty text.
  if (pTable->EntryToRow(nRow, nEntry)) pTable->GetRowText(nRow, source);
  return 0;
}

}  // namespace

int32_t TranslateCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv,
                         std::span<const OptionEntry> options, int32_t, std::wstring& result) {
  std::wstring text;
  int32_t nFirstPair = 1;
  if (HasOption(options, L"Tt")) {
    // Table name, entry number and at least one pair make four words.
    if (argc < 4) return rc::kTooFewArguments;
    if (const int32_t code = ReadTableEntry(shell, argv, text)) return code;
    nFirstPair = 2;
  } else {
    text = HasOption(options, L"Vv") ? shell.GetVariable(argv[0].m_strText) : argv[0].m_strText;
  }
  // The words behind the source must form whole pairs: five words with T leave 5 - 2 = 3, which is
  // refused.
  const int32_t nPairWords = argc - nFirstPair;
  if (nPairWords < 2 || nPairWords % 2 != 0) return rc::kTooFewArguments;
  // Pairs run in order on the text so far, so a later pair sees what an earlier one inserted: "a"
  // to "b" followed by "b" to "c" turns "a" into "c".
  for (int32_t i = nFirstPair; i < argc; i += 2) text = ReplaceAll(text, argv[i].m_strText, argv[i + 1].m_strText);
  result = std::move(text);
  return 0;
}

int32_t QuoteCommand(CShell&, int32_t, std::span<CommandWord> argv, std::span<const OptionEntry> options, int32_t,
                     std::wstring& result) {
  if (HasOption(options, L"Ee")) {
    result.clear();
    for (const CommandWord& word : argv) {
      // A quoted word brings its markers even when it is empty, so result is empty only before the
      // first word. E is tested first and wins over R.
      if (!result.empty()) result += L' ';
      result += kMarkerQuote + word.m_strText + kMarkerQuote;
    }
  } else if (HasOption(options, L"Rr")) {
    result = JoinCommandWords(argv, true);
    EncodeSpecialChars(result);
  } else {
    result = kMarkerQuote + JoinCommandWords(argv, true) + kMarkerQuote;
  }
  return 0;
}
