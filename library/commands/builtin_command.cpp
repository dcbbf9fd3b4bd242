/*
 * Runs one built-in command as its table entry describes and settles the value it yields.
 * CallHandler takes out the options, checks the word count, resolves a sub-keyword into the mode
 * and calls the handler. InvokeBuiltinCommand then chooses the value by the return code.
 */
#include "library/commands/builtin_command.h"

#include <vector>

#include "library/commands/extract_options.h"
#include "shell/core/keyword_table.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell.h"
#include "shell/values/number_text.h"

namespace {

int32_t CallHandler(CShell& shell, const SBuiltinCommand& command, std::span<CommandWord> words, std::wstring& value) {
  int32_t argc = static_cast<int32_t>(words.size());
  std::vector<OptionEntry> options;
  if (command.m_bOptions) ExtractOptions(argc, words, options);
  // Checked after the options are extracted, so they do not count as arguments.
  if (argc < command.m_nMinArgs) return rc::kTooFewArguments;
  int32_t nMode = command.m_nMode;
  if (command.m_pSubKeywords) {
    nMode = argc > 0 ? command.m_pSubKeywords->Lookup(words[0].m_strText, true) : -1;
    if (nMode < 0 && argc == 0) return rc::kFirstArgumentInvalid;
    if (nMode < 0) {
      const std::wstring what = std::wstring(L"a sub-command of ") + command.m_pszName;
      return shell.SetReturnReason(rc::kFirstArgumentInvalid, WordShouldBe(words[0].m_strText, what));
    }
  }
  return command.m_pfnHandler(shell, argc, words.first(argc), options, nMode, value);
}

}  // namespace

int32_t InvokeBuiltinCommand(CShell& shell, const SBuiltinCommand& command, std::span<CommandWord> words,
                             std::wstring& value, bool& bSoft) {
  value.clear();
  int32_t nCode = CallHandler(shell, command, words, value);
  bSoft = IsSoftRC(nCode);
  const wchar_t* pszResultVar = command.m_pszResultVar;
  // Success prefers the result variable; failure prefers the default text, then the code as text
  // if a result variable is named. Otherwise the handler's own value stays.
  if (nCode == 0) {
    if (pszResultVar) value = std::wstring_view(pszResultVar) == L"RC" ? L"0" : shell.GetVariable(pszResultVar);
  } else if (command.m_pszDefault) {
    value = command.m_pszDefault;
  } else if (pszResultVar) {
    value = FormatNumber(nCode);
  }
  return nCode;
}
