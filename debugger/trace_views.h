#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/core/named_list.h"
#include "shell/items/lock_owner.h"
#include "shell/language/line_flags.h"

class CFrame;
class CMacroCode;
class CShell;
class CShellEnv;
class CShellTable;
class VariableTable;

// The lists of the trace window, built from the state of a shell as rows of
// column texts in the order the window shows them. The debugger writes
// them into the TABLE items the window's lists display.
using TraceRows = std::vector<std::vector<std::wstring>>;

// The views of the variables/items pane, by the debugger's view number.
enum TraceView : int {
  kLocalView = 0, kMemberView = 1, kShellView = 2, kGlobalView = 3,
  kItemView = 4, kSourceView = 5, kBreakpointView = 6, kSoundfileView = 7,
};
inline constexpr int kTraceViewCount = 8;

// The view's title, or null for a number outside 0 to 7.
const wchar_t* TraceViewTitle(int nView);
// "%s (%d)": the pane's caption over a view of that many rows.
std::wstring TraceViewCaption(int nView, size_t nRows);

// Views 0 to 3: prefix and name, value; by name.
TraceRows VariableRows(VariableTable& variables, std::wstring_view prefix);

// "SMDE" with "-" for each of an item's watch bits (IMacroDebugger's
// kWatchCommand, kWatchMessage, kWatchDeletion, kWatchFailure) that is off.
std::wstring WatchBitsText(uint32_t nBits);
// "Table" ... "IP" for the item type codes 2 to 12; empty for any other.
const wchar_t* ItemTypeWord(int nType);

// View 4: every item but numeric temporaries and the hidden names: name,
// watch bits, type word, description; by name, then type.
TraceRows ItemRows(CShell& shell, std::span<const std::wstring> hidden,
                   const std::function<uint32_t(std::wstring_view)>& watchBits);

// View 5: each loaded macro or class (name, "Class" or "Macro", source
// path), then each SPU (name, "SPU", path); by name, then kind.
TraceRows SourceRows(CShellEnv& env);

struct STraceBreakpoint {
  std::wstring m_strFile;
  int32_t m_nLine = 0;  // index from 0
  bool m_bEnabled = false;
};
// View 6: line number (index + 1), "ON" or "off", file; by line, then file.
TraceRows BreakpointRows(std::span<const STraceBreakpoint> breakpoints);

// View 7: each sound file with a file object: rate, channels, access, file
// type, sample format, name; by rate.
TraceRows SoundfileRows(CShellEnv& env);

// The stack list: "%s (%d)" with each frame's macro name and line number,
// from the top frame down.
TraceRows StackRows(CShellEnv& env, const CFrame* pTop);

// The labels list of a section: its labels, then its members as "public_",
// "protected_" or "private_" and the name; each with its source line
// (index from 0); sorted by text, case-insensitively.
struct STraceLabel {
  std::wstring m_strText;
  int32_t m_nLine = 0;
  bool operator==(const STraceLabel&) const = default;
};
std::vector<STraceLabel> SectionLabels(const CMacroCode& section);

// A source line as the source editor shows it: each tab outside an
// apostrophe-quoted text becomes the blanks up to the next multiple of 4.
std::wstring ExpandSourceTabs(std::wstring_view line);

// The source editor's rows: one per loaded line (its key), tagged when the
// line's flag word (which the breakpoint list keeps) carries an enabled
// breakpoint (bit 17).
struct SSourceEditorRows {
  TraceRows m_rows;
  std::vector<bool> m_tagged;
};
SSourceEditorRows SourceEditorRows(const NamedList& lines, const CLineFlags& lineFlags);

// Empties the table under its lock (taken for the owner, the debugger's
// shell) and fills it with
// the rows: cell k of a row into field slot k; the rows marked in pTagged
// are tagged.
void FillTraceTable(LockOwner owner, CShellTable& table, const TraceRows& rows, const std::vector<bool>* pTagged = nullptr);
