#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dialogs {

// The entries of a list given as one text: cut at each delimiter (empty
// pieces skipped), or, with a blank delimiter, split into the shell's words
// (quoted words stay whole, at most 256).
std::vector<std::wstring> SplitListText(std::wstring_view text, wchar_t delimiter);

}  // namespace dialogs
