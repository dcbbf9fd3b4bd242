#pragma once

#include <string_view>
#include <vector>

// For each line of a macro source, in order, whether it can hold a
// statement. A line cannot when, after blanks, it is empty or holds only
// comments ("/*" to "*/", which may span lines, or "//" to the line's end),
// begins with "!" or "]" (a preprocessor line) or "[" (a section header), or
// holds only labels ("name:") with at most a comment after them. Blanks,
// comments and backquote escapes are read as the preprocessor reads them.
std::vector<bool> FindStatementLines(const std::vector<std::wstring_view>& lines);
