#pragma once

#include <cstdint>
#include <span>

#include "shell/language/command_options.h"
#include "shell/language/command_words.h"

class CShell;

// The DELETE command: word 0 is the command word, the others name items of
// the shell. Option S asks for the soft codes, u lifts each item's
// protection first. 0 when every item went; otherwise the code of the last
// refusal, or 379 (380) "no such item" when only names were missing.
int32_t DeleteCommand(CShell& shell, std::span<const CommandWord> words, std::span<const OptionEntry> options);
