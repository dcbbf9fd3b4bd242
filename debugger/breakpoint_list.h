#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "debugger/breakpoint.h"
#include "shell/language/source_code.h"

// The breakpoints of every source file, shared by all shells' debuggers,
// in the order they were set. One lock guards the list; every operation
// takes it for its whole run and takes no other lock under it, so it may be
// called with any other lock held. Lines are indexes from 0; a line beyond
// what a flag word holds (breakpoint.h) never has a breakpoint.
class CBreakpointList {
 public:
  // Appends an enabled breakpoint; false when the file has one on that
  // line already, or the name is empty or the line out of range.
  bool Add(std::wstring_view file, int32_t nLine);
  // False when there was none.
  bool Remove(std::wstring_view file, int32_t nLine);
  void RemoveAll();
  // Flips, or sets, whether the breakpoint is enabled; false when there is
  // none.
  bool Toggle(std::wstring_view file, int32_t nLine);
  bool SetEnabled(std::wstring_view file, int32_t nLine, bool bEnabled);

  // The breakpoint on that line of the file, or none.
  std::optional<SBreakpoint> Find(std::wstring_view file, int32_t nLine) const;
  // Every breakpoint, or those of one file, in list order.
  std::vector<SBreakpoint> GetAll() const;
  std::vector<SBreakpoint> GetFile(std::wstring_view file) const;

  // A source view's tagged rows become the file's breakpoints: a tagged row
  // without one gets an enabled one, an untagged row loses its one.
  // Breakpoints on rows beyond the view stay.
  void MatchRows(std::wstring_view file, const std::vector<bool>& tagged);

  // Moves and merges a loaded source's breakpoints over its lines (see
  // PlaceBreakpoints) and gives each line's flag word the state bits of its
  // breakpoint, clearing the others. True when any breakpoint moved or
  // merged. A source without lines (a prepared library) keeps its
  // breakpoints where they are.
  bool Refresh(SourceFile& file);

  // Runs the function with the entries under the list's lock, to read or
  // rebuild them whole (the settings file does, so that two debuggers
  // never interleave their reads and writes of it).
  void WithEntries(const std::function<void(std::vector<SBreakpoint>&)>& fn);

 private:
  using Entries = std::vector<SBreakpoint>;
  Entries::iterator Locate(std::wstring_view file, int32_t nLine);
  Entries::const_iterator Locate(std::wstring_view file, int32_t nLine) const;

  mutable std::mutex m_mutex;
  Entries m_entries;
};

// The process's breakpoints.
extern CBreakpointList g_BreakpointList;
