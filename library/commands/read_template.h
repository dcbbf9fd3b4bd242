#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "shell/language/command_words.h"

class CShell;

// How a source text is cut by a READ template.
struct SReadTemplateOptions {
  bool m_bTrim = true;        // strip white space from both ends of each value
  bool m_bEscape = false;     // the escape character makes the next source character literal
  wchar_t m_cEscape = L'`';
};

// Distributes the source over the template: plain words name variables,
// quoted words are separator texts (compared case-insensitively; an empty
// one is one blank). A variable before a separator takes the text up to it,
// a variable before another variable the next blank-separated word, the
// last variable the rest. Values that come out empty are not set but
// count. Variables the source does not reach keep their values. Returns the
// number of variables the source reached.
int32_t ParseReadTemplate(CShell& shell, std::wstring_view source, std::span<const CommandWord> words,
                          const SReadTemplateOptions& options);
