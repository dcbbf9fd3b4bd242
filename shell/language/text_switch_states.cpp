/*
 * Pure lookups over the states of a switch, one giving the next run's action and one the printable
 * name; neither touches a file.
 */
#include "shell/language/text_switch_states.h"

namespace text_switch_internal {

ESwitchAction ActionFor(ESwitchState state, bool bRowByTheRule) {
  switch (state) {
    case ESwitchState::kUntouched:
    case ESwitchState::kCopying:
    case ESwitchState::kEnded:
    case ESwitchState::kReplaced:
      return ESwitchAction::kTakeAsIs;
    case ESwitchState::kCopied:
    case ESwitchState::kMarked:
    case ESwitchState::kReserving:
      return ESwitchAction::kSettle;
    case ESwitchState::kSettled:
    case ESwitchState::kRewriting:
      return ESwitchAction::kRewrite;
    // Both are undone, though kMended is no longer a fresh change.
    case ESwitchState::kChangedUnbegun:
    case ESwitchState::kMended:
      return ESwitchAction::kUndo;
    case ESwitchState::kChangedBegun:
    case ESwitchState::kKeptKilled:
      return ESwitchAction::kKeep;
    // The only state for which bRowByTheRule counts; elsewhere it is ignored.
    case ESwitchState::kNoRoom:
      // Rows by the rule read as written only in the switched file.
      return bRowByTheRule ? ESwitchAction::kStayPending : ESwitchAction::kUndo;
  }
  // Every enumerator returns above, so only a value outside the enum gets here.
  return ESwitchAction::kTakeAsIs;
}

std::string_view StateName(ESwitchState state) {
  // Indexed by enumerator value, so the order must follow ESwitchState: kMended is 11 and finds
  // "mended".
  constexpr std::string_view kNames[] = {"untouched", "copying", "copied", "marked", "reserving",
                                         "settled", "rewriting", "ended", "changed, unbegun", "changed, begun",
                                         "kept, killed", "mended", "replaced", "no room"};
  // The view points into a string literal, so it outlives the local array.
  return kNames[static_cast<size_t>(state)];
}

}  // namespace text_switch_internal
