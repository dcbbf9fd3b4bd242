#pragma once

#include <span>

class CShell;
class CShellWave;
struct CommandWord;
struct OptionEntry;

// The sequence sub-commands of SET WAVE.
enum SequenceSubCommand { kSequenceSignal, kSequenceEnvelope, kSequenceFilter, kSequenceAmod, kSequenceFmod, kSequenceEnd };

// A return code: 63 when the item holds no sequence.
int SetWaveSequenceCommand(CShell& shell, int subCommand, std::span<const CommandWord> words,
                           std::span<const OptionEntry> options, CShellWave& item);
