#pragma once

#include "library/commands/builtin_command.h"

// SPELL: each argument (with V, the named variable's text) in English words.
int32_t SpellCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                     int32_t mode, std::wstring& result);
