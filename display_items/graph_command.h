#pragma once

#include <cstdint>
#include <span>

#include "platform/messages/window_messages.h"

class CShell;
struct CommandWord;
struct OptionEntry;

// SET graph keyword ...: the GRAPH item command on the graph window. Word 0
// is the item, word 1 the keyword; a return code.
int32_t SetGraphCommand(CShell& shell, std::span<const CommandWord> words, std::span<const OptionEntry> options,
                        platform::WindowHandle hGraph);

// The command's keywords in table order.
std::span<const wchar_t* const> GraphCommandWords();
