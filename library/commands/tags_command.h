#pragma once

#include "library/commands/builtin_command.h"

// TAGS table reset [row list]: lists the tagged rows ("," between them), or
// tags the rows of the list and counts them; reset untags first (with a
// list) or afterwards (without).
int32_t TagsCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                    int32_t mode, std::wstring& result);
