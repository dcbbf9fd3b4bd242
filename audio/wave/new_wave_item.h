#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "shell/language/command_options.h"
#include "shell/language/command_words.h"

class CShell;
class CShellWave;

// NEW WAVE (argument 0 the type word, 1 the name): an item without a
// stream, a range of the current sound file with a channel list, or (V) a
// copy range of another WAVE item. 0 and the item, or the code.
int32_t CreateNewWave(CShell& shell, int32_t argc, std::span<const CommandWord> argv,
                      std::span<const OptionEntry> options, std::unique_ptr<CShellWave>& item);
