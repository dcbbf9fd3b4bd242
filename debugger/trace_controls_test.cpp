/*
 * Tests the trace window's logic without a window: keys to command numbers, control states, the
 * meaning of messages, and the calls that commands and updates make. Control numbers are mostly
 * written as plain literals, so a changed constant in trace_ctrl shows up as a failure.
 * StateByControl spreads the runs of states into a map for lookup, and CRecordingTarget stands in
 * for the debugger, noting each call as text to compare.
 */
#include "debugger/trace_controls.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "debugger/trace_command_target.h"
#include "debugger/trace_keys.h"
#include "debugger/trace_views.h"
#include "shell/core/shell_messages.h"

namespace {

// Modifier bits lie above the key code and are ORed onto it, so kCtrl | 'R' is 0x10052.
constexpr uint32_t kCtrl = 0x10000, kShift = 0x20000;

// A result of 0 means that the key has no command. Modifiers must match exactly: 0x7A gives 73 and
// with kCtrl 74, but with kShift nothing, and kCtrl | 'R' loses its command once kShift is added.
// The digits 1 to 8 reach the view selectors 50 to 57, which is why 9 and 0 give nothing.
TEST(TraceKeysTest, KeysStandForTheirCommands) {
  struct SCase {
    uint32_t nKey;
    int nCommand;
  };
  const SCase kCases[] = {
      {0x74, 70},         {kCtrl | 'R', 70},  {0x77, 72},         {kCtrl | 'S', 72},         {0x7A, 73},
      {kCtrl | 'I', 73},  {kCtrl | 0x7A, 74}, {kCtrl | 'O', 74},  {kCtrl | '1', 50},         {kCtrl | '8', 57},
      {kCtrl | 'A', 63},  {kCtrl | '9', 0},   {kCtrl | '0', 0},   {'R', 0},                  {kShift | 0x74, 0},
      {kShift | 0x7A, 0}, {kCtrl | 'D', 0},   {0x1B, 0},          {kCtrl | kShift | 'R', 0}, {0, 0},
  };
  for (const SCase& c : kCases) EXPECT_EQ(TraceKeyCommand(c.nKey), c.nCommand) << std::hex << c.nKey;
}

// The state of each control number from the list of runs.
std::map<int, int> StateByControl(const std::vector<STraceControlState>& states) {
  std::map<int, int> byControl;
  // Both ends of a run are included. If two runs held the same number, the later one would win, as
  // it would when the states are set in list order.
  for (const STraceControlState& run : states)
    for (int n = run.m_nFirst; n <= run.m_nLast; ++n) byControl[n] = run.m_nState;
  return byControl;
}

// Looking up a number that no run covers yields 0, which is none of the three states, so a control
// dropped from the list fails its check too.
TEST(TraceControlsTest, StoppedInTheItemView) {
  std::map<int, int> states = StateByControl(TraceControlStates(3, kItemView, true, false));
  EXPECT_EQ(states[50], kControlEnabled);
  // 58 shares the run of the view selectors and is enabled with them, although RunTraceCommand
  // does not take it as a command.
  EXPECT_EQ(states[58], kControlEnabled);
  EXPECT_EQ(states[81], kControlEnabled);
  // The source is shown here, yet the breakpoint buttons stay hidden, because they also need the
  // breakpoint view.
  EXPECT_EQ(states[61], kControlHidden);
  EXPECT_EQ(states[92], kControlHidden);
  EXPECT_EQ(states[70], kControlEnabled);
  EXPECT_EQ(states[71], kControlDisabled);  // break: already stopped
  EXPECT_EQ(states[73], kControlEnabled);
  EXPECT_EQ(states[78], kControlEnabled);
  EXPECT_EQ(states[14], kControlDisabled);  // no labels
  EXPECT_EQ(states[7], kControlHidden);
  EXPECT_EQ(states[8], kControlEnabled);
  EXPECT_EQ(states[9], kControlHidden);
  EXPECT_EQ(states[11], kControlHidden);
  EXPECT_EQ(states[1], kControlEnabled);
  EXPECT_EQ(states[22], kControlEnabled);
}

// Disabled and hidden are told apart: the current view's own list (7) stays shown but disabled,
// while the lists and buttons of other views are hidden. Label list 14 is disabled even though it
// has rows, since it needs a stopped debugger as well.
TEST(TraceControlsTest, RunningDisablesAllButBreakAndTheSource) {
  std::map<int, int> states = StateByControl(TraceControlStates(1, kLocalView, true, true));
  EXPECT_EQ(states[71], kControlEnabled);
  EXPECT_EQ(states[1], kControlEnabled);
  for (int n : {5, 7, 12, 13, 14, 16, 50, 70, 72, 74, 78}) EXPECT_EQ(states[n], kControlDisabled) << n;
  for (int n : {8, 9, 10, 11, 60, 80, 90}) EXPECT_EQ(states[n], kControlHidden) << n;
}

// Only the buttons depend on the shown source; the breakpoint list (10) follows the view alone.
// The last check is the counterpart of the item view test: stopped and with rows, the label list
// is enabled.
TEST(TraceControlsTest, BreakpointButtonsNeedAShownSource) {
  EXPECT_EQ(StateByControl(TraceControlStates(3, kBreakpointView, true, true))[62], kControlEnabled);
  EXPECT_EQ(StateByControl(TraceControlStates(3, kBreakpointView, false, true))[62], kControlHidden);
  EXPECT_EQ(StateByControl(TraceControlStates(3, kBreakpointView, true, true))[10], kControlEnabled);
  EXPECT_EQ(StateByControl(TraceControlStates(3, kSoundfileView, true, true))[94], kControlEnabled);
  EXPECT_EQ(StateByControl(TraceControlStates(3, kSoundfileView, true, true))[14], kControlEnabled);
}

// The cases pair up to show what each argument changes. A command means kBreak in state 1 and
// kCommand in state 3, an update in state 1 counts only from the source editor, and a close of the
// other dialog in state 3 depends on bFloating. States 0, 2 and 4 answer nothing.
TEST(TraceControlsTest, MessagesByStateAndDialog) {
  using A = TraceMessageAction;
  using namespace shell_msg;
  struct SCase {
    int nState;
    bool bMain;
    uint32_t nMessage;
    int nControl;
    bool bFloating;
    A action;
  };
  const SCase kCases[] = {
      {1, true, kClose, 0, false, A::kSwitchOff},     {1, true, kCommand, 70, false, A::kBreak},
      {1, true, kKey, 0x74, false, A::kBreak},        {1, true, kUpdate, 1, false, A::kTakeBreakpoints},
      {1, true, kUpdate, 5, false, A::kNothing},      {1, false, kClose, 0, true, A::kNothing},
      {3, false, kClose, 0, true, A::kFloatingOff},   {3, false, kClose, 0, false, A::kSwitchOff},
      {3, false, kCommand, 70, false, A::kNothing},   {3, true, kClose, 0, false, A::kSwitchOff},
      {3, true, kUpdate, 5, false, A::kUpdate},       {3, true, kCommand, 72, false, A::kCommand},
      {3, true, kKey, 0x77, false, A::kCommand},      {2, true, kCommand, 70, false, A::kNothing},
      {4, true, kClose, 0, false, A::kNothing},       {0, true, kClose, 0, false, A::kNothing},
  };
  // std::hex comes after the state and the dialog flag, so only the message number is printed in
  // hexadecimal.
  for (const SCase& c : kCases)
    EXPECT_EQ(ClassifyTraceMessage(c.nState, c.bMain, c.nMessage, c.nControl, c.bFloating), c.action)
        << "state " << c.nState << " main " << c.bMain << " message " << std::hex << c.nMessage;
}

// Records each call as a word.
class CRecordingTarget : public CTraceCommandTarget {
 public:
  // Kept in call order, so a comparison of the whole vector also catches extra, missing or swapped
  // calls.
  std::vector<std::wstring> m_calls;

  void ApplyOutputLineLimit() override { Note(L"limit"); }
  void Continue() override { Note(L"continue"); }
  void StepOver() override { Note(L"over"); }
  void StepInto() override { Note(L"into"); }
  void StepOut() override { Note(L"out"); }
  void ExitMacro() override { Note(L"exit"); }
  void SelectView(int nView) override { Note(L"view " + std::to_wstring(nView)); }
  void EditSelectedVariable() override { Note(L"edit"); }
  void ShowSelectedItem() override { Note(L"item"); }
  void ShowSelectedSource() override { Note(L"source"); }
  void ToggleSelectedWatch(uint32_t nBits) override { Note(L"watch " + std::to_wstring(nBits)); }
  void ToggleSelectedBreakpoint() override { Note(L"toggle"); }
  void DeleteBreakpoints(bool bAll) override { Note(bAll ? L"delete all" : L"delete"); }
  void GoToSelectedBreakpoint() override { Note(L"go to"); }
  void TakeBreakpointsFromTags() override { Note(L"tags"); }
  void UnloadSelectedSoundfile() override { Note(L"unload"); }
  // Both texts are noted, so that a method paired with the wrong message is caught.
  void CallWithSelectedSoundfile(const wchar_t* pszMethod, const wchar_t* pszNone) override {
    Note(std::wstring(pszMethod) + L" / " + pszNone);
  }
  void LoadSoundfile() override { Note(L"load"); }
  void SelectStackRow() override { Note(L"stack"); }
  void ReadOption(int nControl) override { Note(L"option " + std::to_wstring(nControl)); }
  void ChooseSection() override { Note(L"section"); }
  void ChooseLabel() override { Note(L"label"); }

 private:
  void Note(std::wstring call) { m_calls.push_back(std::move(call)); }
};

// Each accepted number must give exactly two calls, the limit first. 10 and 61 lead to the same
// call, and the watch buttons show their bits: 84 is 1 << 3, or 8, and 85 is the full mask, 15.
TEST(TraceCommandsTest, CommandsReadTheLineLimitThenCallTheDebugger) {
  struct SCase {
    int nCommand;
    const wchar_t* pszCall;
  };
  const SCase kCases[] = {
      {7, L"edit"},         {8, L"item"},         {9, L"source"},        {10, L"toggle"},     {61, L"toggle"},
      {50, L"view 0"},      {57, L"view 7"},      {62, L"delete"},       {63, L"delete all"}, {64, L"go to"},
      {70, L"continue"},    {72, L"over"},        {73, L"into"},         {74, L"out"},        {78, L"exit"},
      {81, L"watch 1"},     {82, L"watch 2"},     {83, L"watch 4"},      {84, L"watch 8"},    {85, L"watch 15"},
      {91, L"unload"},      {94, L"load"},
      {92, L"DebuggerPlay / No soundfile selected for playing."},
      {93, L"DebuggerActivate / No soundfile selected for activating."},
  };
  for (const SCase& c : kCases) {
    // A fresh target for each case keeps the calls of earlier ones out of the comparison.
    CRecordingTarget target;
    EXPECT_TRUE(RunTraceCommand(target, c.nCommand));
    EXPECT_EQ(target.m_calls, (std::vector<std::wstring>{L"limit", c.pszCall})) << c.nCommand;
  }
  // These numbers lie mostly just outside the accepted ranges, such as 58 after the last view
  // selector and 80 and 86 around the watch buttons. 71 is the break button, which
  // ClassifyTraceMessage handles by state instead. Not even the line limit may be applied for
  // them.
  for (int nOther : {0, 1, 5, 11, 58, 60, 71, 75, 80, 86, 90, 95}) {
    CRecordingTarget target;
    EXPECT_FALSE(RunTraceCommand(target, nOther));
    EXPECT_TRUE(target.m_calls.empty()) << nOther;
  }
}

// One target collects the calls of the whole loop, so the expected list follows the order of the
// numbers. No "limit" appears, since updates do not apply it, and the refused numbers add nothing.
// 7 and 8 are refused here because they act as commands.
TEST(TraceCommandsTest, UpdatesOfListsAndSwitches) {
  CRecordingTarget target;
  for (int nControl : {1, 5, 12, 16, 18, 20, 22, 13, 14}) EXPECT_TRUE(RunTraceUpdate(target, nControl));
  for (int nControl : {3, 7, 8, 70}) EXPECT_FALSE(RunTraceUpdate(target, nControl));
  EXPECT_EQ(target.m_calls, (std::vector<std::wstring>{L"tags", L"stack", L"option 12", L"option 16", L"option 18",
                                                       L"option 20", L"option 22", L"section", L"label"}));
}

// The shell view's name keeps its first letter, and an empty name in a prefixed view comes back
// empty. Acceptance ignores case but needs the whole word, so "Ok" is refused.
TEST(TraceCommandsTest, VariableEditNamesAndAcceptance) {
  EXPECT_EQ(VariableNameInScope(kLocalView, L"#x"), L"x");
  EXPECT_EQ(VariableNameInScope(kMemberView, L"&m"), L"m");
  EXPECT_EQ(VariableNameInScope(kShellView, L"RC"), L"RC");
  EXPECT_EQ(VariableNameInScope(kGlobalView, L"@g"), L"g");
  EXPECT_EQ(VariableNameInScope(kLocalView, L""), L"");
  EXPECT_TRUE(IsVariableEditAccepted(L"Okay"));
  EXPECT_TRUE(IsVariableEditAccepted(L"OKAY"));
  EXPECT_FALSE(IsVariableEditAccepted(L"Cancel"));
  EXPECT_FALSE(IsVariableEditAccepted(L"Ok"));
  EXPECT_FALSE(IsVariableEditAccepted(L""));
}

}  // namespace
