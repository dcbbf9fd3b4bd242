#include "shell/core/font_family_names.h"

#include <algorithm>

namespace {
std::vector<std::wstring> g_names;
}  // namespace

const std::vector<std::wstring>& FontFamilyNames() { return g_names; }

void SetFontFamilyNames(std::vector<std::wstring> enumerated) {
  std::erase_if(enumerated, [](const std::wstring& name) { return !name.empty() && name[0] == L'@'; });
  std::sort(enumerated.begin(), enumerated.end());
  enumerated.erase(std::unique(enumerated.begin(), enumerated.end()), enumerated.end());
  g_names = std::move(enumerated);
}
