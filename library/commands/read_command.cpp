/*
 * Turns the words of a READ statement into variable values. GetSource fills an SSource with the
 * text and the index of the first template word; the words from there on are served by
 * ParseReadTemplate, which cuts the text, or by ReadArgumentWords, which binds a macro's own
 * arguments. An error while fetching the source returns before a template variable or #READ
 * changes. Option N bypasses the template, and option D has to clear the variables before values
 * are assigned.
 */
#include <string>

#include "items/file/shell_file.h"
#include "items/table/shell_table.h"
#include "library/commands/cell_message.h"
#include "library/commands/read_commands.h"
#include "library/commands/read_template.h"
#include "library/interpreter/frame.h"
#include "library/interpreter/interpreter.h"
#include "shell/core/key_compare.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell.h"
#include "shell/items/item_lock_guard.h"
#include "shell/language/text_trim.h"
#include "shell/values/number_parser.h"

namespace {

enum : int32_t { kRead = 0, kReadVar = 1, kReadStr = 2, kReadTab = 3, kParseCell = 4 };

// Hard codes and their soft twins (option S).
struct SCode {
  int32_t m_nHard;
  int32_t m_nSoft;
  int32_t Get(bool bSoft) const { return bSoft ? m_nSoft : m_nHard; }
};
constexpr SCode kTooFewArguments{2, 351};
constexpr SCode kBadFirstArgument{64, 363};
constexpr SCode kBadSecondArgument{65, 364};
constexpr SCode kNoSuchField{57, 389};
constexpr SCode kReadFailed{455, 316};

// Where the template starts and what it cuts.
struct SSource {
  std::wstring m_strText;
  // Index into argv. It stays 1 when one word names the source, and becomes 2 or 3 when an entry
  // or a field name comes before the template.
  size_t m_nTemplate = 1;
};

int32_t ReadFileLine(CShell& shell, std::span<CommandWord> argv, bool bSoft, SSource& source) {
  auto* pFile = shell.FindItemOf<CShellFile>(argv[0].m_strText);
  if (!pFile) return kBadFirstArgument.Get(bSoft);
  // Held only while the line is read; the template is applied after the guard has released the
  // item.
  CItemLockGuard lock(&shell, pFile);
  return pFile->ReadTextLine(source.m_strText) ? 0 : kReadFailed.Get(bSoft);
}

// Relies on at least two words in argv. Option C reads a field's description, option F one cell,
// and without them the whole row is read; C wins when both are given.
int32_t ReadTableText(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                      bool bSoft, SSource& source) {
  const auto* pTable = shell.FindItemOf<CShellTable>(argv[0].m_strText);
  if (!pTable) return kBadFirstArgument.Get(bSoft);
  if (HasOption(options, L"Cc")) {
    const int32_t nField = pTable->FindField(argv[1].m_strText);
    if (nField < 0 || !pTable->GetFieldFormatText(nField, source.m_strText)) return kNoSuchField.Get(bSoft);
    source.m_nTemplate = 2;
    return 0;
  }
  int32_t nEntry = 0;
  // An entry number equal to the count is accepted although no row belongs to it. In a table of
  // two entries, 2 yields an empty text and code 0, while 3 is refused.
  if (!ParseInteger(argv[1].m_strText, nEntry) || nEntry < 0 || nEntry > pTable->GetEntryCount())
    return kBadSecondArgument.Get(bSoft);
  int32_t nRow = -1;
  const bool bRow = pTable->EntryToRow(nRow, nEntry);
  if (HasOption(options, L"Ff")) {
    // Table, entry, field and at least one template word. The check also keeps the later
    // subspan(3) from yielding an empty template.
    if (argc < 4) return kTooFewArguments.Get(bSoft);
    const int32_t nField = pTable->FindField(argv[2].m_strText);
    if (nField < 0 || !bRow || !pTable->GetCellText(nRow, nField, source.m_strText)) return kNoSuchField.Get(bSoft);
    source.m_nTemplate = 3;
    return 0;
  }
  // Without a row the text stays empty, so the template assigns nothing and #READ becomes 0.
  if (bRow) pTable->GetRowText(nRow, source.m_strText);
  source.m_nTemplate = 2;
  return 0;
}

int32_t GetSource(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                  int32_t mode, bool bSoft, SSource& source) {
  switch (mode) {
    case kRead: return ReadFileLine(shell, argv, bSoft, source);
    case kReadVar: source.m_strText = shell.GetVariable(argv[0].m_strText); return 0;
    case kReadStr: source.m_strText = argv[0].m_strText; return 0;
    // Stands for kReadTab: ReadCommand deals with kParseCell before it comes here.
    default: return ReadTableText(shell, argc, argv, options, bSoft, source);
  }
}

SReadTemplateOptions ReadTemplateOptions(std::span<const OptionEntry> options) {
  SReadTemplateOptions parse;
  parse.m_bTrim = !HasOption(options, L"Tt");
  if (const OptionEntry* pEscape = FindOption(options, L"Ee")) {
    parse.m_bEscape = true;
    // Only the first character of the option's value counts; without a value the default escape
    // character stays.
    if (!pEscape->m_strValue.empty()) parse.m_cEscape = pEscape->m_strValue[0];
  }
  return parse;
}

// A macro's header names are bound by reading its #ARGV. That text is the
// argument words joined, and words holding blanks lose their bounds in it;
// so while #ARGV still holds the current frame's words and the template
// names only variables, the words themselves are bound: one each, the last
// name takes the rest. False when the source is another text.
bool ReadArgumentWords(CShell& shell, std::wstring_view name, const std::wstring& text,
                       std::span<const CommandWord> names, bool bTrim, int32_t& nAssigned) {
  CFrame* pFrame = GetTopFrame(shell);
  if (!pFrame || name.size() != 5 || CompareNoCase(name.data(), L"#ARGV", 5) != 0) return false;
  std::span<const CommandWord> words = pFrame->GetArguments();
  // A macro may have given #ARGV another text since the call; then the words no longer match it
  // and the text has to be cut instead.
  if (JoinArgumentWords(words) != text) return false;
  // A quoted word is a separator, which can only be looked for in the text.
  for (const CommandWord& word : names)
    if (word.IsQuoted()) return false;
  nAssigned = 0;
  for (size_t i = 0; i < names.size() && i < words.size(); ++i) {
    // With the arguments "a b", "c" and "d" and the names x and y, x gets "a b" and y gets c and d
    // joined. Cutting the text at blanks would give x only "a".
    std::wstring value = i + 1 == names.size() ? JoinArgumentWords(words.subspan(i)) : words[i].m_strText;
    if (bTrim) TrimBlanks(value);
    if (!value.empty()) shell.SetVariable(names[i].m_strText, value);
    // Empty values count without being set, the same rule ParseReadTemplate follows, so #READ does
    // not depend on the route taken.
    ++nAssigned;
  }
  return true;
}

}  // namespace

int32_t ReadCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                    int32_t mode, std::wstring&) {
  if (mode == kParseCell) {
    const int32_t code = ParseCellMessage(shell, argv);
    // Set on success only; after an error #READ keeps its former value.
    if (code == 0) shell.SetVariable(L"#READ", L"0");
    return code;
  }
  const bool bSoft = HasOption(options, L"Ss");
  SSource source;
  if (const int32_t code = GetSource(shell, argc, argv, options, mode, bSoft, source)) return code;
  const std::span<const CommandWord> words = argv.subspan(source.m_nTemplate);
  if (HasOption(options, L"Nn")) {
    if (words.empty()) return kTooFewArguments.Get(bSoft);
    if (words.size() > 1) return rc::kTooManyArguments;
    // The source is stored whole: neither trimmed nor skipped when empty, unlike template values.
    shell.SetVariable(words[0].m_strText, source.m_strText);
    shell.SetVariable(L"#READ", L"1");
    return 0;
  }
  // Parsing leaves unreached variables and those with empty values alone, so clearing first is
  // what empties them. The source text is already copied, so a variable that is both source and
  // target can still be read.
  if (HasOption(options, L"Dd"))
    for (const CommandWord& word : words)
      if (!word.IsQuoted()) shell.SetVariable(word.m_strText, L"");
  const SReadTemplateOptions parse = ReadTemplateOptions(options);
  int32_t nAssigned = 0;
  // Escapes have to be resolved in the text, so option E rules out binding the argument words
  // directly.
  if (mode != kReadVar || parse.m_bEscape ||
      !ReadArgumentWords(shell, argv[0].m_strText, source.m_strText, words, parse.m_bTrim, nAssigned))
    nAssigned = ParseReadTemplate(shell, source.m_strText, words, parse);
  shell.SetVariable(L"#READ", std::to_wstring(nAssigned));
  return 0;
}
