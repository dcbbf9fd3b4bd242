#pragma once

#include "shell/core/shell_messages.h"

class CShell;

namespace dialogs {

// Stores what a control handed to its shell, in the shell's own thread:
// the variable's text, or the TABLE item's rows under its lock (for at most
// 100 ms). 0, or kItemLocked when another shell keeps the table; a missing
// table is no error.
int StoreControlValue(CShell& shell, const shell_msg::SControlValue& value);

}  // namespace dialogs
