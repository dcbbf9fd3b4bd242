#pragma once

#include <cstdint>
#include <span>

#include "platform/messages/window_messages.h"

class CShell;
struct CommandWord;
struct OptionEntry;

// SET display keyword ...: the DISPLAY item command on the display window.
// Word 0 is the item, word 1 the keyword or a window state; a return code.
int32_t SetDisplayCommand(CShell& shell, std::span<const CommandWord> words, std::span<const OptionEntry> options,
                          platform::WindowHandle hDisplay);

// The command's keywords in table order.
std::span<const wchar_t* const> DisplayCommandWords();
