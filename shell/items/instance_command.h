#pragma once

#include <span>

#include "shell/language/command_options.h"
#include "shell/language/command_words.h"

class CShell;
class CShellInstance;

// LOCK, UNLOCK and TRYLOCK [ms] of an INSTANCE item (words[0] its name);
// option S gives the soft twins of the lock codes.
int SetInstanceCommand(CShell* shell, std::span<const CommandWord> words, std::span<const OptionEntry> options,
                       CShellInstance* pInstance);
// LOCK UNLOCK TRYLOCK: the sub-commands in index order.
std::span<const wchar_t* const> InstanceCommandWords();
