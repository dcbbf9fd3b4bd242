#pragma once

#include <span>

#include "shell/items/item.h"

class CShell;
class CShellWave;

// PLAY and RECORD of SET WAVE: start a transfer between the item's stream
// and the selected device. A return code.
int PlayOrRecordWave(CShell& shell, bool record, std::span<const CommandWord> words,
                     std::span<const OptionEntry> options, CShellWave& item);
// DEVICE: creates the device lists (option I) and selects input and output.
int SelectWaveDevices(CShell& shell, std::span<const CommandWord> words, std::span<const OptionEntry> options);
