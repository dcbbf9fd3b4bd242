#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "shell/core/return_codes.h"
#include "shell/language/command_options.h"
#include "shell/language/command_words.h"

class CGraphProxy;
class CShell;

// What every keyword of the GRAPH item command works on: the statement, the
// one proxy on the graph window for the whole statement, and the
// command-wide options.
struct SGraphCommandContext {
  CShell& m_shell;
  // Word 0 is the item, word 1 the keyword, words 2 onward its arguments.
  std::span<const CommandWord> m_words;
  std::span<const OptionEntry> m_options;
  CGraphProxy& m_proxy;
  // /P: colour arguments set the printing colours.
  bool m_bPrinter = false;
  // Set by a keyword whose success leaves the edits pending whatever /A says.
  bool m_bKeepPending = false;

  // The words after the keyword.
  std::span<const CommandWord> Arguments() const { return m_words.subspan(2); }
  // Argument n (0 for word 2), or null when the statement is shorter.
  const CommandWord* Argument(size_t n) const { return n + 2 < m_words.size() ? &m_words[n + 2] : nullptr; }
};

// A keyword's steps: 0 or a return code.
using GraphKeywordHandler = int32_t (*)(SGraphCommandContext&);

// The code that names word n of the statement ("third argument is invalid"
// for word 2), up to the thirtieth; beyond it the general invalid-argument
// code.
inline int32_t InvalidWordCode(size_t n) {
  const int32_t nCode = rc::kFirstArgumentInvalid + static_cast<int32_t>(n);
  return nCode <= rc::kThirtiethArgumentInvalid ? nCode : rc::kInvalidArgument;
}
