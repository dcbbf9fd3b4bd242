#pragma once

#include <span>

#include "shell/language/command_options.h"
#include "shell/items/sub_command_table.h"
#include "shell/language/command_words.h"

class CShell;
class CShellWave;

// The SET command of WAVE items: word 0 the item's name, word 1 the
// sub-command (COPY, PLAY, RECORD, STOP, DEVICE, SIGNAL, ENVELOPE, FILTER,
// AMOD, FMOD, END; abbreviations allowed), then its arguments. Returns the
// statement's return code.
int SetWaveCommand(CShell* shell, std::span<const CommandWord> words, std::span<const OptionEntry> options,
                   CShellWave* item);

// The sub-commands above, in index order.
const CSubCommandKeywords& WaveCommands();
std::span<const wchar_t* const> WaveCommandWords();
