/*
 * Keeps the breakpoints in one flat vector, searched from the front by exact file name and line.
 * The operations take the mutex, while Locate relies on its caller holding it. Refresh is the way
 * from the list to a source: it copies one file's flag words out, has PlaceBreakpoints move and
 * merge them, writes them back into the file's places and then rewrites the source's line flags.
 */
#include "debugger/breakpoint_list.h"

#include <algorithm>
#include <string>

#include "debugger/breakpoint_placement.h"
#include "debugger/statement_lines.h"
#include "shell/core/key_compare.h"

namespace bf = breakpoint_flags;

CBreakpointList g_BreakpointList;

namespace {

bool IsAt(const SBreakpoint& breakpoint, std::wstring_view file, int32_t nLine) {
  return breakpoint.GetLine() == nLine && EqualExact(breakpoint.m_strFile, file);
}

}  // namespace

// The caller already holds the mutex, which one thread cannot take twice. The iterator is good
// only until the list next changes.
CBreakpointList::Entries::iterator CBreakpointList::Locate(std::wstring_view file, int32_t nLine) {
  if (!bf::IsValidLine(nLine)) return m_entries.end();
  return std::ranges::find_if(m_entries, [&](const SBreakpoint& b) { return IsAt(b, file, nLine); });
}

CBreakpointList::Entries::const_iterator CBreakpointList::Locate(std::wstring_view file, int32_t nLine) const {
  if (!bf::IsValidLine(nLine)) return m_entries.end();
  return std::ranges::find_if(m_entries, [&](const SBreakpoint& b) { return IsAt(b, file, nLine); });
}

bool CBreakpointList::Add(std::wstring_view file, int32_t nLine) {
  std::lock_guard lock(m_mutex);
  if (file.empty() || !bf::IsValidLine(nLine) || Locate(file, nLine) != m_entries.end()) return false;
  m_entries.push_back({std::wstring(file), bf::Make(nLine, true)});
  return true;
}

bool CBreakpointList::Remove(std::wstring_view file, int32_t nLine) {
  std::lock_guard lock(m_mutex);
  auto it = Locate(file, nLine);
  if (it == m_entries.end()) return false;
  m_entries.erase(it);
  return true;
}

void CBreakpointList::RemoveAll() {
  std::lock_guard lock(m_mutex);
  m_entries.clear();
}

bool CBreakpointList::Toggle(std::wstring_view file, int32_t nLine) {
  std::lock_guard lock(m_mutex);
  auto it = Locate(file, nLine);
  if (it == m_entries.end()) return false;
  // Flips the one bit and leaves the line alone: 0x30004 becomes 0x10004, and 0x30004 again the
  // next time.
  it->m_nFlags ^= bf::kEnabled;
  return true;
}

bool CBreakpointList::SetEnabled(std::wstring_view file, int32_t nLine, bool bEnabled) {
  std::lock_guard lock(m_mutex);
  auto it = Locate(file, nLine);
  if (it == m_entries.end()) return false;
  it->m_nFlags = bEnabled ? it->m_nFlags | bf::kEnabled : it->m_nFlags & ~bf::kEnabled;
  return true;
}

std::optional<SBreakpoint> CBreakpointList::Find(std::wstring_view file, int32_t nLine) const {
  std::lock_guard lock(m_mutex);
  auto it = Locate(file, nLine);
  if (it == m_entries.end()) return std::nullopt;
  return *it;
}

// Hands out copies, so the caller can walk them after the lock is released.
std::vector<SBreakpoint> CBreakpointList::GetAll() const {
  std::lock_guard lock(m_mutex);
  return m_entries;
}

std::vector<SBreakpoint> CBreakpointList::GetFile(std::wstring_view file) const {
  std::lock_guard lock(m_mutex);
  std::vector<SBreakpoint> found;
  for (const SBreakpoint& breakpoint : m_entries)
    if (EqualExact(breakpoint.m_strFile, file)) found.push_back(breakpoint);
  return found;
}

void CBreakpointList::MatchRows(std::wstring_view file, const std::vector<bool>& tagged) {
  if (file.empty()) return;
  std::lock_guard lock(m_mutex);
  std::erase_if(m_entries, [&](const SBreakpoint& b) {
    const auto nLine = static_cast<size_t>(b.GetLine());
    return EqualExact(b.m_strFile, file) && nLine < tagged.size() && !tagged[nLine];
  });
  for (size_t nRow = 0; nRow < tagged.size() && bf::IsValidLine(static_cast<int32_t>(nRow)); ++nRow) {
    const auto nLine = static_cast<int32_t>(nRow);
    // A tagged row that has a breakpoint is left as it is, so a disabled one stays disabled.
    if (tagged[nRow] && Locate(file, nLine) == m_entries.end())
      m_entries.push_back({std::wstring(file), bf::Make(nLine, true)});
  }
}

bool CBreakpointList::Refresh(SourceFile& source) {
  if (!source.m_pLines) return false;
  const std::wstring_view file = source.m_strName;
  // These are views, not copies: the node texts must stay put until the statement lines are found.
  std::vector<std::wstring_view> texts;
  texts.reserve(static_cast<size_t>(source.m_pLines->GetCount()));
  for (const SNamedNode* pNode = source.m_pLines->GetHead(); pNode; pNode = pNode->m_pNext)
    texts.push_back(pNode->GetKey());
  const std::vector<bool> statementLines = FindStatementLines(texts);

  std::lock_guard lock(m_mutex);
  std::vector<uint32_t> flags;
  for (const SBreakpoint& breakpoint : m_entries)
    if (EqualExact(breakpoint.m_strFile, file)) flags.push_back(breakpoint.m_nFlags);
  // Merging shortens flags, so it may now hold fewer words than the file has entries in the list.
  const bool bChanged = PlaceBreakpoints(flags, statementLines);
  if (bChanged) {
    // The survivors keep their order, so they take the file's first places
    // in the list; the places left over go.
    size_t nNext = 0;
    size_t nKept = 0;
    // nKept is the write position and never passes k, so a move lands on a place already read.
    // With entries f, g, f and one survivor, f keeps place 0, g keeps place 1 and the third is cut
    // off.
    for (size_t k = 0; k < m_entries.size(); ++k) {
      SBreakpoint& breakpoint = m_entries[k];
      if (EqualExact(breakpoint.m_strFile, file)) {
        if (nNext == flags.size()) continue;
        breakpoint.m_nFlags = flags[nNext++];
      }
      // Skipped when both positions are equal, since moving a string onto itself may leave its
      // contents unspecified.
      if (nKept != k) m_entries[nKept] = std::move(breakpoint);
      ++nKept;
    }
    m_entries.resize(nKept);
  }

  // Built up from zeros, so a mark of an earlier refresh goes unless a breakpoint is still on its
  // line.
  std::vector<uint32_t> lineBits(source.m_lineFlags.GetCount(), 0);
  for (uint32_t nFlags : flags) {
    const auto nLine = static_cast<size_t>(bf::LineOf(nFlags));
    // A breakpoint beyond the source's lines has no word to mark and stays in the list only. The
    // mask drops the line number: 0x30004 gives 0x30000.
    if (nLine < lineBits.size()) lineBits[nLine] |= nFlags & bf::kStateBits;
  }
  // Still under the list's lock, so two refreshes of one source do not mix their words.
  for (size_t nLine = 0; nLine < lineBits.size(); ++nLine) source.m_lineFlags.Set(nLine, lineBits[nLine]);
  return bChanged;
}

void CBreakpointList::WithEntries(const std::function<void(std::vector<SBreakpoint>&)>& fn) {
  std::lock_guard lock(m_mutex);
  // The function must not call back into this list, whose mutex is held here, nor keep the
  // reference after it returns.
  fn(m_entries);
}
