// Directory information of a FILE item and the directory listing of LIST
// items.

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "items/file/shell_file.h"
#include "platform/files/system_path.h"
#include "shell/language/wildcard_match.h"

namespace {

using Guard = platform::CriticalSectionLock;

bool HasWildcards(std::wstring_view name) { return name.find_first_of(L"*?") != std::wstring_view::npos; }

bool IsDotEntry(std::string_view name) { return name == "." || name == ".."; }

// The folder's entries whose names match the pattern, in name order.
std::vector<std::string> MatchingEntries(const std::string& folder, std::wstring_view pattern) {
  std::vector<std::string> names;
  // An empty folder stands for the root, since opendir fails on an empty name.
  DIR* search = opendir(folder.empty() ? "/" : folder.c_str());
  if (!search) return names;
  while (const struct dirent* entry = readdir(search)) {
    // Wildcards stand for names, not for the links to the folder and its parent.
    if (IsDotEntry(entry->d_name) && HasWildcards(pattern)) continue;
    if (WildcardMatch(pattern, platform::PathFromSystem(entry->d_name), true)) names.emplace_back(entry->d_name);
  }
  closedir(search);
  // readdir promises no order; sorting makes the first match that ReadFileInfo takes the same on
  // every call.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// The path parts are replaced even when the lookup fails; m_bPathValid tells whether they name a
// file that StatInfo could describe.
bool CShellFile::ReadFileInfo(std::wstring_view path) {
  Guard guard(m_guard);
  m_bPathValid = false;
  if (path.empty()) return false;
  SetPath(path);
  std::wstring name = m_strName + m_strExtension;
  if (HasWildcards(name)) {
    std::vector<std::string> found = MatchingEntries(NativePath(m_strDirectory), name);
    if (found.empty()) return false;
    // Wildcards in the name resolve to the first match, whose name then replaces the pattern in
    // the item.
    SetPath(m_strDirectory + L"/" + platform::PathFromSystem(found.front()));
  }
  if (m_strName.empty() && m_strExtension.empty() && m_strDirectory.empty()) return false;  // the root
  m_bPathValid = StatInfo(NativePath(MakePath()));
  return m_bPathValid;
}

// The mode comes from the low two bits that FindFirst stored: a directory search makes the type
// word 0x12, and 0x12 & 3 gives 2. stat follows links, so a link to a directory counts as one, and
// a dangling link matches neither mode.
bool CShellFile::MatchesFindMode(const std::string& nativePath, std::string_view entryName) const {
  struct stat status;
  if (stat(nativePath.c_str(), &status) != 0) return false;
  int mode = static_cast<int>(m_nType & 3);
  if (mode == kFindFiles) return !S_ISDIR(status.st_mode);
  return mode == kFindDirectories && S_ISDIR(status.st_mode) && !IsDotEntry(entryName);
}

void CShellFile::CloseSearch() {
  m_aFound.clear();
  m_nFoundNext = 0;
  m_bSearching = false;
}

bool CShellFile::FindFirst(std::wstring_view pattern, int mode) {
  Guard guard(m_guard);
  m_bPathValid = false;
  // A running search ends even when the new arguments are then refused.
  CloseSearch();
  if ((m_nType & kTypeMask) != kList || pattern.empty() || (mode != kFindFiles && mode != kFindDirectories))
    return false;
  m_nType = kList | static_cast<uint32_t>(mode);
  SetPath(pattern);
  std::string folder = NativePath(m_strDirectory);
  for (const std::string& name : MatchingEntries(folder, m_strName + m_strExtension))
    if (MatchesFindMode(folder + "/" + name, name)) m_aFound.push_back(platform::PathFromSystem(name));
  m_bSearching = true;
  // FindNext and ReadFileInfo lock m_guard again on this thread, so the lock must allow nesting.
  return FindNext();
}

bool CShellFile::FindNext() {
  Guard guard(m_guard);
  m_bPathValid = false;
  // The index advances before the entry is tried, so one that fails is not tried again.
  while (m_bSearching && m_nFoundNext < m_aFound.size()) {
    // An entry removed since the search started is passed over.
    if (TakeFoundFile(m_aFound[m_nFoundNext++])) return true;
  }
  CloseSearch();
  return false;
}

// The folder is read from the item's current path parts, so setting another path between two
// FindNext calls would send the search elsewhere.
bool CShellFile::TakeFoundFile(const std::wstring& entryName) {
  return ReadFileInfo(m_strDirectory + L"/" + entryName);
}
