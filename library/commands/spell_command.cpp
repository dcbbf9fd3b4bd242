/*
 * Gathers the arguments of SPELL as texts, read from the shell's variables when V is given, and
 * hands them in order to SpellValues, whose code it returns.
 */
#include "library/commands/spell_command.h"

#include <vector>

#include "library/commands/spell_values.h"
#include "shell/core/shell.h"

int32_t SpellCommand(CShell& shell, int32_t, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                     int32_t, std::wstring& result) {
  SSpellOptions spell = ReadSpellOptions(options);
  std::vector<std::wstring> texts;
  for (const CommandWord& word : argv)
    texts.push_back(spell.m_bVariables ? shell.GetVariable(word.m_strText) : word.m_strText);
  return SpellValues(texts, spell, result);
}
