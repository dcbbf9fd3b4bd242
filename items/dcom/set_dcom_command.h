#pragma once

#include <span>

#include "shell/items/sub_command_table.h"

// The SET command of DCOM items: INVOKEMETHOD, SETDATA and GETDATA, in index
// order.
const CSubCommandKeywords& DcomCommands();
std::span<const wchar_t* const> DcomCommandWords();
