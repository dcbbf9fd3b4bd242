#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "shell/language/command_options.h"
#include "shell/language/command_words.h"

inline constexpr size_t kMaxOptionEntries = 256;

// Takes the option letters out of the plain words: "/" letter, optionally
// "=" value (the value runs to the word's end). "/-" ends option processing
// for the whole statement. Words left empty by a "/" are removed and argc is
// lowered; quoted words are never examined. Fills options (at most 256
// entries, later ones are dropped) and returns their number.
int32_t ExtractOptions(int32_t& argc, std::span<CommandWord> argv, std::vector<OptionEntry>& options);
