/*
 * Answers from the argument list of the top frame, as a count, a single text or a series of
 * variable assignments. In the last form each name may first get a default or an empty text, which
 * the next argument, if one is left, then overwrites.
 */
#include "library/commands/arg_command.h"

#include <string>

#include "library/interpreter/frame.h"
#include "library/interpreter/interpreter.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell.h"
#include "shell/values/number_parser.h"

namespace {
}  // namespace

int32_t ArgCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                   int32_t, std::wstring& result) {
  CFrame* pFrame = GetTopFrame(shell);
  if (!pFrame) return rc::kUnknownMacro;
  const std::vector<CommandWord>& arguments = pFrame->GetArguments();
  const auto nCount = static_cast<int32_t>(arguments.size());
  if (argc == 0) {
    result = std::to_wstring(nCount);
    return 0;
  }
  // Indexes start at 0; an unusable one leaves result as it was and still returns 0.
  if (argc == 1 && options.empty()) {
    int32_t nIndex = 0;
    if (ParseInteger(argv[0].m_strText, nIndex) && nIndex >= 0 && nIndex < nCount)
      result = arguments[nIndex].m_strText;
    return 0;
  }
  if (!HasOption(options, L"Vv")) return 0;
  int32_t nNext = 0;
  if (const OptionEntry* pStart = FindOption(options, L"Ii"))
    if (!ParseInteger(pStart->m_strValue, nNext) || nNext < 0) nNext = 0;
  const bool bPairs = HasOption(options, L"Ss");
  const bool bDelete = HasOption(options, L"Dd");
  int32_t nAssigned = 0;
  // With S, the words "a x b y" and the single argument "7" give a = 7 and b = y, and the result
  // is 1.
  for (int32_t i = 0; i < argc; i += bPairs ? 2 : 1) {
    const std::wstring& name = argv[i].m_strText;
    if (bPairs)
      shell.SetVariable(name, i + 1 < argc ? argv[i + 1].m_strText : std::wstring());
    else if (bDelete)
      shell.SetVariable(name, L"");
    if (nNext < nCount) {
      shell.SetVariable(name, arguments[nNext++].m_strText);
      ++nAssigned;
    }
  }
  result = std::to_wstring(nAssigned);
  return 0;
}
