#pragma once

#include "library/commands/builtin_command.h"

// LOAD SOUNDFILE (argument 0 the kind word): attaches a segment table (D),
// selects a loaded sound file (I or S) or loads one; it becomes the
// shell's current sound file.
int32_t LoadSoundfileCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv,
                             std::span<const OptionEntry> options);
// SEGMENT: an address range as "start end length" in samples.
int32_t SegmentCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                       int32_t mode, std::wstring& result);
// SFTRUNCATE: crops the current sound file to a range; its new frame count.
int32_t SftruncateCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv,
                          std::span<const OptionEntry> options, int32_t mode, std::wstring& result);
