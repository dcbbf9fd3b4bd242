#pragma once

#include <string_view>

// True when the text may name a variable or an item: a letter or "_" first,
// then only letters, digits and "_#:". Letters beyond ASCII are those the C
// library's wide letter test takes, the first character's as the others'.
bool IsValidName(std::wstring_view text);

// The position of the first character that ends a name inside macro text (a
// blank, an operator or bracket character, a quote, a macro text marker);
// the text's length when there is none. "_" and ":" end a name here although
// names may hold them.
size_t FindNameEnd(std::wstring_view text);
