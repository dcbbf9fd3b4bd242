#pragma once

#include <span>

#include "shell/items/sub_command_table.h"

// The SET command of DDECONV items: POKE, REQUEST, ADVISE, STOPADVISE and
// EXECUTE, in index order.
const CSubCommandKeywords& DdeConvCommands();
std::span<const wchar_t* const> DdeConvCommandWords();
