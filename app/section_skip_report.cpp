#include "app/section_skip_report.h"

#include <cstdio>
#include <set>
#include <string>
#include <utility>

#include "platform/text/utf8.h"
#include "shell/language/source_registry.h"

namespace {

// Set before any shell runs, read only afterwards.
std::wstring g_reportedPath;

// A file that fails is loaded once more to log why: its headers are
// reported at the first load only. The loader's lock keeps the loads apart.
void ReportSkippedSection(const SourceFile& file, int32_t nLine, std::wstring_view text) {
  if (file.m_strName != g_reportedPath) return;
  static std::set<std::pair<int32_t, std::wstring>> s_reported;
  if (!s_reported.emplace(nLine, std::wstring(text)).second) return;
  std::fprintf(stderr, "file '%s', line %d: %s\n", platform::ToUtf8(file.m_strName).c_str(), nLine,
               platform::ToUtf8(text).c_str());
}

}  // namespace

void ReportSkippedSectionsOf(std::wstring path) {
  g_reportedPath = std::move(path);
  SetSectionSkippedHook(&ReportSkippedSection);
}
