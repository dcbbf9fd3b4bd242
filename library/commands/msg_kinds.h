#pragma once

#include "shell/core/master_window_requests.h"
#include <cstdint>
#include <span>
#include <string>

#include "shell/language/command_options.h"
#include "shell/language/command_words.h"

class CShell;

// The MSG kinds that concern the master window and the desktop. argv holds
// the kind's own word first; codes as the command returns them.

// Posts a request to the master window under the environment's lock; false
// when there is no master window.
bool PostToMasterWindow(CShell& shell, master_window::Request request);

int32_t MsgMain(CShell& shell, std::span<CommandWord> argv);
int32_t MsgMenu(CShell& shell, std::span<CommandWord> argv, std::span<const OptionEntry> options);
int32_t MsgDesktop(CShell& shell);
int32_t MsgBeep(std::span<CommandWord> argv, std::span<const OptionEntry> options);
