#pragma once

#include <cstdint>
#include <span>

#include "shell/items/sub_command_table.h"
#include "shell/language/command_options.h"
#include "shell/language/command_words.h"

class CShell;
class CShellDCOM;

// The SET command of DCOM items: INVOKEMETHOD, SETDATA and GETDATA, in index
// order.
using DcomSubCommands = CSubCommandTable<int32_t (*)(CShell&, std::span<const CommandWord>,
                                                     std::span<const OptionEntry>, CShellDCOM&)>;
const DcomSubCommands& DcomCommands();
std::span<const wchar_t* const> DcomCommandWords();
