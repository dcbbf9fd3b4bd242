#pragma once

#include <span>
#include <string_view>

#include "shell/language/command_words.h"

// Look-up of a word in a null-terminated list of texts. Modes: 0
// case-insensitive, 1 case-sensitive, 2 the text lower-cased (the list holds
// lower-case entries), 3 the text upper-cased. An empty text or a mode above
// 3 gives -1.
enum : int { kMatchNoCase = 0, kMatchCase = 1, kMatchLower = 2, kMatchUpper = 3 };

// The entry equal to the text, or -1.
int FindStringExact(std::wstring_view text, const wchar_t* const* ppszList, int nMode);
// The first entry whose first n characters equal the text's first n (n below
// 1: the text's length), or -1.
int FindStringInList(std::wstring_view text, const wchar_t* const* ppszList, int nMode, int n);
// The first entry that begins with the text; else the text as an integer i
// when 0 <= i < the number of entries; else -1.
int FindKeywordIndex(std::wstring_view text, const wchar_t* const* ppszList, int nMode);
// As FindKeywordIndex over the texts of the words.
int FindWordIndex(std::wstring_view text, std::span<const CommandWord> words, int nMode);
