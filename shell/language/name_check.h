#pragma once

#include <string>
#include <string_view>

// True when the name may name an item: not empty, not beginning with a
// digit or a character below 33, none of + - _ = \ " , tab blank : ' $ / ( [ ] ) < >,
// and unless wildcards are allowed no * or ? and no dot at the end.
bool IsValidItemName(std::wstring_view name, bool bWildcards);

// The identifier kind that also allows dots and underscores.
inline constexpr int kIdentifierDotted = 4;

// True when every character is a letter or digit (for kIdentifierDotted also
// "." and "_") and the first is no digit. With bRepair, bad characters become
// x and the result is true. An empty text is no identifier.
bool CheckIdentifier(std::wstring& text, int nKind, bool bRepair);
