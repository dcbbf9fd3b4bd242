#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "shell/language/command_options.h"

// The work of SPELL once its arguments are texts: each text is read as an
// integer and written out in words.

struct SSpellOptions {
  bool m_bVariables = false;     // V: the arguments name variables (the caller reads them)
  bool m_bStrict = false;        // S: soft codes
  bool m_bSkipBelowTwo = false;  // T: values below 2 are left out
  bool m_bZeroAsNo = false;      // Z: 0 is written "no"
  bool m_bWithNumber = false;    // N: "%d (%s)"
  bool m_bTrailingBlank = false; // A: one blank after the whole result
};

// The option letters V, S, T, Z, N and A, in either case.
SSpellOptions ReadSpellOptions(std::span<const OptionEntry> options);

// Spells each text in turn into the result, one blank between arguments (a
// skipped first argument still leaves its blank). Returns 0, or the code of
// the first text that is no integer (64 + its index for the first thirty,
// with S the soft twins of the first eight, else 4) or that is negative
// (481, with S 482); the result is then incomplete.
int32_t SpellValues(std::span<const std::wstring> texts, const SSpellOptions& options, std::wstring& result);
