/*
 * Builds a value item from optional words, falling back to defaults for bad settings instead of
 * failing. Only value words that SetFromArguments refuses make the command fail.
 */
#include "library/commands/new_value_item.h"

#include <memory>
#include <string>
#include <vector>

#include "items/value/shell_value.h"
#include "shell/items/argument_parsers.h"
#include "shell/values/number_parser.h"

namespace {

constexpr int32_t kDefaultInterval = 100;

}  // namespace

SNewItem CreateNewValue(CShell& shell, int32_t argc, std::span<CommandWord> argv,
                        std::span<const OptionEntry> options) {
  const bool on = argc > 2 && FindOnOffIndex(argv[2].m_strText) == 1;
  int32_t interval = kDefaultInterval;
  // The default is set again because a parsed number may be unusable: "0" or "-5" ends as 100.
  if (argc <= 3 || !ParseInteger(argv[3].m_strText, interval) || interval <= 0) interval = kDefaultInterval;
  int32_t timeout = 0;
  if (argc <= 4 || !ParseInteger(argv[4].m_strText, timeout) || timeout < 0) timeout = 0;
  auto value = std::make_unique<CShellValue>(&shell, on, interval, timeout, HasOption(options, L"Y"));
  int kind = 0;
  // Letters stand in pairs, so halving the index gives 0 for S, 1 for N, 2 for V and 3 for A.
  if (FindOptionIndex(options, L"SsNnVvAa", kind)) {
    std::vector<std::wstring> words;
    for (int32_t i = 5; i < argc; ++i) words.push_back(argv[static_cast<size_t>(i)].m_strText);
    if (int32_t code = value->SetFromArguments(words, kind / 2)) return {nullptr, code};
  }
  return {value.release(), 0};
}
