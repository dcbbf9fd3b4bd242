// SET on a DDECONV item: POKE, REQUEST, ADVISE, STOPADVISE and EXECUTE.
#include "items/dde/set_dde_conv_command.h"

#include <cwchar>

#include "items/dde/dde_formats.h"
#include "items/dde/dde_table_conversion.h"
#include "items/dde/shell_dde_conv.h"
#include "items/table/shell_table.h"
#include "shell/core/key_compare.h"
#include "shell/core/keyword_table.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell.h"

namespace {

// The position in this list is the format number the commands work with, so the order has to match
// CShellDDEConv::Format: L"CSV" stands third and gives 2, which is kCsv. A new format needs the
// same place in both, and in the names DdeFormatName returns.
const wchar_t* const kFormats[] = {L"TEXT", L"XLTABLE", L"CSV", L"UNICODETEXT", nullptr};

// Used by REQUEST when the statement has no sixth word.
constexpr uint32_t kDefaultRequestTimeout = 100;

// The data of a POKE in the format: the word as text, or the named TABLE
// item (`table`) converted; a code on failure. `loss` receives what the
// windows-1252 of TEXT, CSV and XlTable lacks, and what XlTable cuts.
int32_t PokeData(CShell& shell, int32_t format, const std::wstring& word, std::string& data, SDdeWriteLoss& loss,
                 const CShellTable*& table) {
  // Cleared first because the UNICODETEXT branch does not touch it; an old count would otherwise
  // be logged as a loss of this poke.
  loss = {};
  switch (format) {
    case CShellDDEConv::kText:
      data = dde_format::EncodeText(word, &loss.m_cLost);
      return 0;
    case CShellDDEConv::kUnicodeText:
      data = dde_format::EncodeUnicodeText(word);
      return 0;
    // XLTABLE and CSV both come here, and the word then names a table instead of being the data.
    // `table` is set just here, so it stays null for the text formats and tells the caller's log
    // whether a table was the source.
    default: {
      auto* found = shell.FindItemOf<CShellTable>(word);
      if (!found) return rc::kFifthArgumentInvalid;
      table = found;
      const bool ok = format == CShellDDEConv::kXlTable ? TableToXlTable(*found, &shell, data, loss)
                                                         : TableToCsv(*found, &shell, data, loss);
      return ok ? 0 : rc::kDdeConversionFailed;
    }
  }
}

// The format word 3 names, or -1.
int32_t FormatOf(std::span<const CommandWord> words) {
  // The index found is the enum value itself, so CSV gives 2. A missing word and an unknown one
  // both give -1, and callers need one test for the two.
  static const KeywordTable formats(kFormats);
  return words.size() > 3 ? formats.Lookup(words[3].m_strText, false) : -1;
}

// Word i's text; empty past the last word.
const std::wstring& Word(std::span<const CommandWord> words, size_t i) {
  // Callers keep the result by reference, so the empty text must be a static and not a temporary.
  static const std::wstring kEmpty;
  return i < words.size() ? words[i].m_strText : kEmpty;
}

// The code of a transaction that failed, with EMSG saying why.
int32_t Failed(CShell& shell, const CShellDDEConv& conv, int32_t code) {
  return shell.SetReturnReason(code, conv.GetFailure());
}

// Tests the words from left to right, so a statement with several bad words gets the code of the
// first. The data are converted before the conversation is touched: when PokeData fails, the
// server receives nothing.
int32_t PokeCommand(CShell& shell, std::span<const CommandWord> words, std::span<const OptionEntry>,
                    CShellDDEConv& conv) {
  const int32_t format = FormatOf(words);
  if (Word(words, 2).empty()) return rc::kThirdArgumentInvalid;
  if (format < 0) return rc::kFourthArgumentInvalid;
  std::string data;
  SDdeWriteLoss loss;
  const CShellTable* table = nullptr;
  if (const int32_t code = PokeData(shell, format, Word(words, 4), data, loss, table)) return code;
  if (!conv.Poke(Word(words, 2), format, data)) return Failed(shell, conv, rc::kDdePokeFailed);
  // Logged after the poke has succeeded, so the log reports losses just for data the server took.
  LogDdeWriteLoss(shell, L"DDECONV " + Word(words, 0) + L" POKE " + Word(words, 2) + L" in " + DdeFormatName(format),
                  table, Word(words, 4), loss);
  return 0;
}

int32_t RequestCommand(CShell& shell, std::span<const CommandWord> words, std::span<const OptionEntry>,
                       CShellDDEConv& conv) {
  using enum CShellDDEConv::Format;
  const int32_t format = FormatOf(words);
  if (Word(words, 2).empty()) return rc::kThirdArgumentInvalid;
  // UNICODETEXT is refused here although POKE and ADVISE accept it; the -1 of a missing or unknown
  // word fails the same test.
  if (format != kText && format != kXlTable && format != kCsv) return rc::kFourthArgumentInvalid;
  // Checked before the server is asked, because Store returns 0 without storing when the table
  // does not exist, and the macro would take that for success.
  if (format != kText && !shell.FindItemOf<CShellTable>(Word(words, 4))) return rc::kFifthArgumentInvalid;
  int32_t timeout = static_cast<int32_t>(kDefaultRequestTimeout);
  // Reads the leading digits: L"250" gives 250, and a word that does not start with a number gives
  // 0, which passes the range test below. L"-5" is refused.
  if (words.size() > 5) timeout = static_cast<int32_t>(std::wcstol(Word(words, 5).c_str(), nullptr, 10));
  if (timeout < 0) return rc::kSixthArgumentInvalid;
  std::wstring failure;
  const int32_t code = conv.Request(Word(words, 2), format, Word(words, 4), static_cast<uint32_t>(timeout), failure);
  return code ? shell.SetReturnReason(code, failure) : 0;
}

int32_t AdviseCommand(CShell& shell, std::span<const CommandWord> words, std::span<const OptionEntry> options,
                      CShellDDEConv& conv) {
  using enum CShellDDEConv::Format;
  const size_t n = words.size();
  const int32_t format = FormatOf(words);
  if (Word(words, 2).empty()) return rc::kThirdArgumentInvalid;
  if (format < 0) return rc::kFourthArgumentInvalid;
  // Leaving the target out is accepted at this point, but a target that is written and empty is an
  // error.
  if (n > 4 && Word(words, 4).empty()) return rc::kInvalidOption;
  // Holds for a warm link too: it needs no target, but one named with a table format must exist.
  if ((format == kXlTable || format == kCsv) && n > 4 && !shell.FindItemOf<CShellTable>(Word(words, 4)))
    return rc::kFifthArgumentInvalid;
  // One of the two link letters has to be given, in either case; there is no default.
  const OptionEntry* link = FindOption(options, L"WwHh");
  if (!link) return rc::kMissingOption;
  const int mode = (link->m_cLetter == L'H' || link->m_cLetter == L'h') ? 1 : 0;
  // A hot link without a target gets past the tests above and is refused by Advise itself, so it
  // ends as kDdeAdviseFailed.
  return conv.Advise(Word(words, 2), format, n > 4 ? Word(words, 4) : std::wstring(), mode)
             ? 0
             : Failed(shell, conv, rc::kDdeAdviseFailed);
}

// A STOPADVISE of an item that no loop spells as it does stops none: the
// log names the loops on the item spelled otherwise, which stand.
void LogLoopsSpelledOtherwise(CShell& shell, std::span<const CommandWord> words, const CShellDDEConv& conv) {
  // The caller has already found no exact match, so a name equal without regard to case differs in
  // case alone. With entry 0 on "Cell" in CSV, STOPADVISE cell logs "Cell in CSV (0)".
  const std::wstring& item = Word(words, 2);
  std::wstring loops;
  CDdeConvView::SAdvise advise;
  for (int32_t n = 0; conv.GetAdvise(n, advise); ++n)
    if (EqualNoCase(advise.m_strItem, item))
      loops += (loops.empty() ? L"" : L", ") + advise.m_strItem + L" in " + DdeFormatName(advise.m_nFormat) + L" (" +
               std::to_wstring(n) + L")";
  if (!loops.empty())
    shell.LogLine(L"DDECONV " + Word(words, 0) + L" STOPADVISE " + item +
                  L": no advise loop is spelled so, none stopped; these stand: " + loops);
}

int32_t StopAdviseCommand(CShell& shell, std::span<const CommandWord> words, std::span<const OptionEntry>,
                          CShellDDEConv& conv) {
  const std::wstring& item = Word(words, 2);
  // Must run before StopAdvise, while the entries still stand. It affects the log alone:
  // StopAdvise counts an unknown name as success, so the statement still returns 0. An empty name
  // stops all loops and needs no hint.
  if (!item.empty() && conv.FindAdvise(item) < 0) LogLoopsSpelledOtherwise(shell, words, conv);
  return conv.StopAdvise(item) ? 0 : Failed(shell, conv, rc::kDdeStopAdviseFailed);
}

int32_t ExecuteCommand(CShell& shell, std::span<const CommandWord> words, std::span<const OptionEntry>,
                       CShellDDEConv& conv) {
  if (Word(words, 2).empty()) return rc::kThirdArgumentInvalid;
  return conv.Execute(Word(words, 2)) ? 0 : Failed(shell, conv, rc::kDdeExecuteFailed);
}

using DdeConvSubCommands =
    CSubCommandTable<int32_t (*)(CShell&, std::span<const CommandWord>, std::span<const OptionEntry>, CShellDDEConv&)>;

// The order of the entries is the index order that DdeConvCommands promises, and Select's index
// picks the handler from the same table. Being a local static, the table is built at its first
// use.
const DdeConvSubCommands& DdeConvSubCommandTable() {
  static const DdeConvSubCommands table({{L"POKE", PokeCommand, 3},
                                         {L"REQUEST", RequestCommand, 3},
                                         {L"ADVISE", AdviseCommand, 2},
                                         {L"STOPADVISE", StopAdviseCommand},
                                         {L"EXECUTE", ExecuteCommand, 1, 1}},
                                        kHardSubCommandCodes);
  return table;
}

}  // namespace

const CSubCommandKeywords& DdeConvCommands() { return DdeConvSubCommandTable(); }

std::span<const wchar_t* const> DdeConvCommandWords() { return DdeConvSubCommandTable().Words(); }

int32_t CShellDDEConv::RunCommand(CShell& shell, std::span<const CommandWord> words,
                                  std::span<const OptionEntry> options) {
  int32_t index = -1;
  // A nonzero code means no subcommand was chosen, so the index must not be used before this test
  // has passed.
  if (const int code = DdeConvSubCommandTable().Select(words, false, index)) return code;
  return DdeConvSubCommandTable().Handler(index)(shell, words, options, *this);
}
