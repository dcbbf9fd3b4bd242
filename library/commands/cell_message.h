#pragma once

#include <cstdint>
#include <span>

#include "shell/language/command_words.h"

class CShell;

// Splits the cell-editing message held by the variable argv[0]: four
// non-negative integers (the fourth a text length), that many characters of
// text, one more integer and the rest, into the variables argv[1] to
// argv[7]. 3 for other than eight words; 477 for an ill-formed message
// (the variables filled before the fault keep their values).
int32_t ParseCellMessage(CShell& shell, std::span<const CommandWord> argv);
