/*
 * Keeps one shared list of font family names behind a mutex, filled directly or by a stored source
 * at the first read.
 */
#include "shell/core/font_family_names.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace {

std::mutex g_mutex;
std::function<std::vector<std::wstring>()> g_source;  // until the names are first read
std::vector<std::wstring> g_names;

void Keep(std::vector<std::wstring> enumerated) {
  std::erase_if(enumerated, [](const std::wstring& name) { return !name.empty() && name[0] == L'@'; });
  // std::unique drops only adjacent equals, so the sort has to come first.
  std::sort(enumerated.begin(), enumerated.end());
  enumerated.erase(std::unique(enumerated.begin(), enumerated.end()), enumerated.end());
  g_names = std::move(enumerated);
}

}  // namespace

const std::vector<std::wstring>& FontFamilyNames() {
  std::lock_guard lock(g_mutex);
  // The source is emptied before the call, so it runs once; it runs under the lock and must not
  // call these functions.
  if (g_source) Keep(std::exchange(g_source, nullptr)());
  return g_names;
}

void SetFontFamilyNames(std::vector<std::wstring> enumerated) {
  std::lock_guard lock(g_mutex);
  g_source = nullptr;
  Keep(std::move(enumerated));
}

void SetFontFamilySource(std::function<std::vector<std::wstring>()> enumerate) {
  std::lock_guard lock(g_mutex);
  g_source = std::move(enumerate);
}
