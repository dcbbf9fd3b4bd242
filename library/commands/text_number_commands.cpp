#include <string>

#include "library/commands/text_commands.h"
#include "shell/core/return_codes.h"
#include "shell/language/format_arguments.h"
#include "shell/values/number_parser.h"
#include "shell/values/number_text.h"

namespace {

enum : int32_t { kInt = 0, kNum = 1, kIntCheck = 2, kNumCheck = 3 };

}  // namespace

int32_t FormatCommand(CShell&, int32_t, std::span<CommandWord> argv, std::span<const OptionEntry>, int32_t,
                      std::wstring& result) {
  int code = 0;
  // The format comes from the macro: the formatter interprets it itself and
  // caps widths, so no outside text ever reaches printf.
  if (FormatArguments(argv.subspan(1), argv[0].m_strText.c_str(), result, code)) return 0;
  return code ? code : rc::kNotExecuted;
}

int32_t NumberCommand(CShell&, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry>, int32_t mode,
                      std::wstring& result) {
  const bool bCheck = mode == kIntCheck || mode == kNumCheck;
  result.clear();
  if (argc < 1) return rc::kNotAnExpression;
  double dValue = 0;
  if (!ParseNumber(JoinCommandWords(argv, true), dValue)) return bCheck ? rc::kNotAnExpression : rc::kNumberExpected;
  if (mode == kNum || mode == kNumCheck) {
    result = FormatNumber(dValue);
    return 0;
  }
  int code = 0;
  FormatArguments({}, L"%d", result, code, true, dValue);  // one value under a fixed format cannot fail
  return 0;
}
