/*
 * Holds the keyword tables of the MENU command and hands each one out as a span over a static
 * array, valid for the whole run. Macros know the words by position, so moving or inserting one
 * renumbers those after it.
 */
#include "display_items/menu_command_words.h"

#include "shell/core/keyword_table.h"

namespace {

// DELPOPUP and DELETEPOPUP have positions of their own, 4 and 5.
const wchar_t* const kMenuCommandWords[] = {L"TITLE",       L"LAYOUT",      L"ADDPOPUP", L"SETPOPUP", L"DELPOPUP",
                                            L"DELETEPOPUP", L"CONTEXTMENU", L"FOCUS",    nullptr};
const wchar_t* const kMenuControlCommandWords[] = {L"TITLE", L"BITMAP", L"FOCUS", L"INPUT", nullptr};
// Positions run from 0 for STATIC to 12 for TREEVIEW.
const wchar_t* const kMenuControlTypeWords[] = {L"STATIC",      L"BUTTON",   L"CHECKBOX", L"EDIT", L"COMBOBOX",
                                                L"LISTBOX",     L"SLIDER",   L"PROGRESS", L"SPIN", L"GROUPBOX",
                                                L"RADIOBUTTON", L"LISTVIEW", L"TREEVIEW", nullptr};

}  // namespace

std::span<const wchar_t* const> MenuCommandWords() { return ListWords(kMenuCommandWords); }
std::span<const wchar_t* const> MenuControlCommandWords() { return ListWords(kMenuControlCommandWords); }
std::span<const wchar_t* const> MenuControlTypeWords() { return ListWords(kMenuControlTypeWords); }
