#pragma once

// The states a switch to UTF-8 can be found in by the next run, and what
// that run does with each: docs/text_switch_states.md, as code. Shared by
// the sources of the switch and its tests only.

#include <optional>
#include <string>
#include <string_view>

namespace text_switch_internal {

// The rows of the table, in its order, but those told as another (a
// rewritten region as rewriting, an undo cut short as the state it undoes).
enum class ESwitchState {
  kUntouched,
  kCopying,
  kCopied,
  kMarked,
  kReserving,
  kSettled,
  kRewriting,
  kEnded,
  kChangedUnbegun,
  kChangedBegun,
  kKeptKilled,
  kMended,
  kReplaced,
  kNoRoom,
};

// What the run does: uses the file as it is (what stands beside it goes);
// settles the region and rewrites it; rewrites it; undoes the switch (and
// where a row by the reading rule stands behind the old content of a file
// another program changed, switches the undone file again, as such rows
// read as written only in a switched file); keeps the file as found and
// finishes; stays pending, the file marked.
enum class ESwitchAction { kTakeAsIs, kSettle, kRewrite, kUndo, kKeep, kStayPending };

// The table's column of what the next run does. bRowByTheRule (asked only
// where the growth found no room): the mark stands and a row that reads as
// UTF-8 on its own by the reading rule behind the old content.
ESwitchAction ActionFor(ESwitchState state, bool bRowByTheRule = false);

// The name of the state in the table.
std::string_view StateName(ESwitchState state);

// The state of the file at fd (its path: nativePath), as the next run
// tells it; nullopt (errno set) when the files cannot be read.
std::optional<ESwitchState> TellSwitchState(int fd, const std::string& nativePath);

}  // namespace text_switch_internal
