#pragma once

#include <span>

// The keywords of the MENU command in the order macros know them by; each
// list is followed by a null, so that data() makes a keyword table.

// SET menu TITLE ... FOCUS: the dialog's own commands.
std::span<const wchar_t* const> MenuCommandWords();
// SET menu n TITLE | BITMAP | FOCUS | INPUT: a control's commands.
std::span<const wchar_t* const> MenuControlCommandWords();
// SET menu n STATIC ... TREEVIEW: the control types.
std::span<const wchar_t* const> MenuControlTypeWords();
