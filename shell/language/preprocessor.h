#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "shell/core/named_list.h"
#include "shell/core/shell_log.h"

// Turns source lines (keys of a NamedList, in order; a line's number is its
// 0-based position) into code lines: comments and indentation go, directive
// lines (!define, !if, !include, ...) are executed, lines of inactive
// branches are dropped. Each surviving line is appended to the output with
// its line number as flag word; include files append to the same output.
// Every diagnostic is one log line. True when no error was counted.
// pIncludeDirectory (may be none) is where include files are looked for
// when the name alone does not open; nDepth is 0 for the main file.
bool Preprocess(NamedList& lines, NamedList& output, NamedList& constants, NamedList& includes, int nDepth,
                const std::wstring* pIncludeDirectory, CShellLog& log);

// The message of a bad conditional expression.
class CPPExpressionError : public std::runtime_error {
 public:
  explicit CPPExpressionError(const wchar_t* pszText) : std::runtime_error("preprocessor expression"), m_pszText(pszText) {}
  const wchar_t* m_pszText;
};

// The value of a conditional expression over the constants: !, && and ||
// over "defined name", "defined(name)", true and false, with parentheses.
// Throws CPPExpressionError.
bool EvalPPExpression(std::wstring_view text, NamedList& constants);

// A letter or underscore followed by letters, digits and underscores.
bool IsValidSymbolName(std::wstring_view text);

// Limits of the preprocessor.
inline constexpr int kPPMaxLevels = 12;
inline constexpr int kPPMaxIncludeDepth = 43;
