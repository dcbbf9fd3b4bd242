/*
 * Prepares the contents of window requests from a command's words and options or from a table; the
 * sending is left to the callback or the caller.
 */
#include "display_items/window_proxy.h"

#include "items/table/shell_table.h"
#include "shell/language/command_options.h"
#include "shell/language/command_words.h"
#include "shell/values/number_parser.h"

namespace {

// 0 for the first letter pair, 1 for the second, -1 for none.
int32_t StateFromOptions(std::span<const OptionEntry> options, std::wstring_view letters) {
  int nIndex = 0;
  // Each letter takes two places, one per case, so in "DdEe" the e has index 3 and gives state 1.
  return FindOptionIndex(options, letters, nIndex) ? nIndex / 2 : -1;
}

}  // namespace

void CWindowProxy::ForEachItemState(std::span<const CommandWord> words, std::span<const OptionEntry> options,
                                    const std::function<void(int32_t, int32_t, int32_t)>& send) {
  const int32_t nEnable = StateFromOptions(options, L"DdEe");
  const int32_t nCheck = StateFromOptions(options, L"UuCc");
  if (nEnable < 0 && nCheck < 0) return;
  for (const CommandWord& word : words) {
    int32_t nItem = 0;
    // A word that is not an integer is skipped and the words after it are still sent.
    if (ParseInteger(word.m_strText, nItem)) send(nItem, nEnable, nCheck);
  }
}

std::vector<std::wstring> CWindowProxy::TextsOf(std::span<const CommandWord> words) {
  std::vector<std::wstring> texts;
  texts.reserve(words.size());
  for (const CommandWord& word : words) texts.push_back(word.m_strText);
  return texts;
}

std::vector<std::wstring> CWindowProxy::FirstColumnOf(const CShellTable& table) {
  std::vector<std::wstring> texts;
  std::wstring text;
  // row starts at -1 because NextEntry moves it on before each read.
  for (int32_t row = -1; table.NextEntry(row);) {
    if (!table.GetCellText(row, 0, text)) break;
    texts.push_back(text);
  }
  return texts;
}
