/*
 * Cuts one text into list entries, either at a delimiter or, for a blank, by the command word
 * splitter.
 */
#include "dialogs/controls/list_text.h"

#include "shell/language/command_words.h"

namespace dialogs {

std::vector<std::wstring> SplitListText(std::wstring_view text, wchar_t delimiter) {
  std::vector<std::wstring> entries;
  if (delimiter == L' ') {
    std::vector<CommandWord> words;
    SplitCommandWords(text, words);
    for (CommandWord& word : words) entries.push_back(std::move(word.m_strText));
    return entries;
  }
  size_t start = 0;
  // With a;;b, start runs 0, 2, 3, 5; the empty piece at 2 is skipped.
  while (start <= text.size()) {
    size_t end = text.find(delimiter, start);
    if (end == std::wstring_view::npos) end = text.size();
    if (end > start) entries.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return entries;
}

}  // namespace dialogs
