#pragma once

#include <span>

#include "shell/core/keyword_table.h"

// The sub-keyword tables whose index becomes a command's mode. Built on first
// use, read-only afterwards.

// TABLE, FILE, ... DCOM: index i is item type code i + 2 (NEW).
const KeywordTable& ItemTypeKeywords();
// The item types, then SHELL, MACROCODE, SPUCODE, SOUNDFILE, CLASS (LIST).
const KeywordTable& ListKindKeywords();
// LOOP, MAIN, MENU, DESKTOP, EXIT, RUN, LOGFILE, BEEP, DEBUG, NOMAIN (MSG, MESSAGE).
const KeywordTable& MessageKindKeywords();
// MACROCODE, SPUCODE, SOUNDFILE, SOURCECODE (LOAD, UNLOAD).
const KeywordTable& SourceKindKeywords();

// The words of those tables in index order, for the lists macros can ask for.
std::span<const wchar_t* const> ItemTypeWords();
std::span<const wchar_t* const> ListKindWords();
std::span<const wchar_t* const> MessageKindWords();
std::span<const wchar_t* const> SourceKindWords();
