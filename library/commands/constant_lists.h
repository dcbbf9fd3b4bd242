#pragma once

#include <span>

#include "shell/core/keyword_table.h"

// The keyword lists of the language that macros can ask for by kind.

// How a kind's words are found: a static list, or a list of the program.
enum class EConstantSource { kWords, kFonts, kBitmaps, kButtons, kCommands };

struct SConstantKind {
  const wchar_t* m_pszName;
  EConstantSource m_eSource;
  std::span<const wchar_t* const> m_words;  // for kWords
};

// The kinds in index order (LOAD, NEW, ... COMMANDS).
std::span<const SConstantKind> ConstantKinds();
// Their names as a keyword table.
const KeywordTable& ConstantKindKeywords();

// NOWINDOW HIDDEN VISIBLE ENABLED (WindowModeWords): window modes, indexed by
// visibility number.
const KeywordTable& WindowModeKeywords();
// MINIMIZED RESTORED MAXIMIZED SHOW: show styles, indexed by show state.
const KeywordTable& WindowStyleKeywords();
