/*
 * Looks up a command's options by a set of accepted letters.
 */
#include "shell/language/command_options.h"

// The order of the options decides, not that of the letters. Without a match, index keeps its old
// value.
const OptionEntry* FindOptionIndex(std::span<const OptionEntry> options, std::wstring_view letters, int& index) {
  for (const OptionEntry& option : options) {
    const size_t nAt = letters.find(option.m_cLetter);
    // An entry with letter 0 never matches, even if the set contains a null character.
    if (option.m_cLetter != 0 && nAt != std::wstring_view::npos) {
      index = static_cast<int>(nAt);
      return &option;
    }
  }
  return nullptr;
}

const OptionEntry* FindOption(std::span<const OptionEntry> options, std::wstring_view letters) {
  int index = 0;
  return FindOptionIndex(options, letters, index);
}

bool HasOption(std::span<const OptionEntry> options, std::wstring_view letters) {
  return FindOption(options, letters) != nullptr;
}
