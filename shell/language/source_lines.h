#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/core/named_list.h"
#include "shell/core/shell_log.h"

// The decoded text of a source file (by its byte order mark), or none with
// the reason logged.
std::optional<std::wstring> ReadSourceFile(const std::wstring& path, CShellLog& log);

// The non-empty first-column texts of a table, each followed by a newline;
// none ("code table is empty") when there is none.
std::optional<std::wstring> ReadSourceTable(CShellLog& log, const std::vector<std::wstring>& rows);

// The lines of a source text (keys; an empty line is one blank). A backquote
// that is not escaped joins the next line; a placeholder line keeps the
// numbering, so a joined line has the number of its last physical line.
// None for no lines or a text ending in an unfinished escape.
std::unique_ptr<NamedList> SplitSourceLines(std::wstring_view text);

// The zero-terminated lines of a prepared library (the text behind the
// marker) up to the first empty one, numbered 1, 2, 3 ...
void LoadPreparedLines(std::wstring_view text, CShellLog& log, NamedList& codeLines);

// The marker at the start of a prepared library.
inline constexpr std::wstring_view kLibraryMarker = L"ZEQBCL";
