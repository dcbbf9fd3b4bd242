/*
 * Runs small macros in a real interpreter and checks where the debugger stops, what it writes and
 * which states it shows. A fake trace window stands in for the user: at each stop it notes the
 * position and takes the next action from the test's script, or continues when none is left. The
 * script is shared through a global pointer, because the window is made by a factory function deep
 * in the run. So a test fills m_script, calls Run, then reads the recorded stops, rows and states
 * from m_script.
 */
#include "debugger/shell_debugger.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "debugger/debugger_factory.h"
#include "debugger/debugger_links.h"
#include "debugger/trace_window.h"
#include "library/interpreter/frame.h"
#include "library/interpreter/interpreter_test_support.h"
#include "platform/messages/message_box.h"
#include "shell/items/shell_instance.h"
#include "shell/language/macro_code.h"

namespace {

using Action = std::function<void(CShellDebugger&)>;

// What a test's trace window does and sees: the actions it takes at each
// stop, in turn (continue once they are used up), the stops as
// "macro:line", the output rows and the states shown.
struct SScript {
  // Copied into the debugger by Attach, so they have to be set before the run.
  CShellDebugger::SOptions m_options;
  std::deque<Action> m_actions;
  std::vector<std::wstring> m_stops;
  std::vector<std::wstring> m_output;
  // The same rows as m_output, but one entry for each ShowOutput call, which tells when they were
  // flushed.
  std::vector<std::vector<std::wstring>> m_batches;
  std::vector<int32_t> m_states;
  // False makes Attach fail, which keeps the debugger off.
  bool m_bAttach = true;
  bool m_bDetached = false;
  // What the script's variable asks as output line limit, what was shown.
  std::optional<int32_t> m_nAskedLimit;
  // Gains an entry only when the debugger writes a limit to the window, so an unchanged limit adds
  // nothing.
  std::vector<int32_t> m_shownLimits;
};

// Set by the test fixture before a window can be made. Each window binds its own reference, so it
// does not need this pointer again after its construction.
SScript* g_pScript = nullptr;

// Replaces the dialog and its messages: all commands come from ShowPosition, from inside the
// debugger's own call, and none from HandleMessage.
class FakeTraceWindow : public ITraceWindow {
 public:
  explicit FakeTraceWindow(CShell& shell) : m_shell(shell), m_script(*g_pScript) {}

  bool Attach(CShellDebugger& debugger) override {
    // Hands over the options here because the fixture installs no link that reads settings.
    debugger.Options() = m_script.m_options;
    return m_script.m_bAttach;
  }
  void Show(CShellDebugger&) override {}
  void Detach(CShellDebugger&) override { m_script.m_bDetached = true; }
  CShellInstance* GetDebugObject() override { return m_shell.FindItemOf<CShellInstance>(L"iDebugObject"); }
  void ShowState(CShellDebugger&, int32_t nState) override { m_script.m_states.push_back(nState); }
  // The debugger also calls this when a stack row is chosen or debug mode starts. Such calls
  // record no stop and use up no action: m_bActing covers those made by an action, the state check
  // those outside a stop.
  void ShowPosition(CShellDebugger& debugger) override {
    if (m_bActing || debugger.GetState() != IMacroDebugger::kStopped) return;
    const CFrame* pFrame = debugger.GetCurrentFrame();
    CShellEnv& env = *m_shell.GetEnvironment();
    {
      // The lock covers just the name lookup and is released before the action, which may run
      // macro statements of its own.
      platform::CriticalSectionLock lock(env.GetLock());
      m_script.m_stops.push_back(env.GetMacroName(pFrame->GetSection()) + L":" +
                                 std::to_wstring(pFrame->GetLine() + 1));
    }
    m_bActing = true;
    if (m_script.m_actions.empty()) {
      // Leaves the stopped state at once, so BreakLoop finds nothing to wait for and the run does
      // not hang.
      debugger.Continue();
    } else {
      Action action = std::move(m_script.m_actions.front());
      // Taken off the queue before it runs, so the next stop finds the next action.
      m_script.m_actions.pop_front();
      action(debugger);
    }
    m_bActing = false;
  }
  void ShowOutput(const std::vector<std::wstring>& rows) override {
    m_script.m_output.insert(m_script.m_output.end(), rows.begin(), rows.end());
    m_script.m_batches.emplace_back(rows.begin(), rows.end());
  }
  std::optional<int32_t> ReadOutputLineLimit() override { return m_script.m_nAskedLimit; }
  void ShowOutputLineLimit(int32_t nLimit) override { m_script.m_shownLimits.push_back(nLimit); }
  bool HandleMessage(CShellDebugger&, CItem&, const platform::ThreadMessage&) override { return false; }

 private:
  CShell& m_shell;
  SScript& m_script;
  bool m_bActing = false;
};

// Breakpoints as (line from 1) of any file.
std::set<int32_t> g_breakpointLines;

// Installs the links and the factory for one test and takes them out again afterwards, since both
// are global. The trace window reaches the test through them.
class ShellDebuggerTest : public ::testing::Test {
 protected:
  ShellDebuggerTest() {
    g_pScript = &m_script;
    g_breakpointLines.clear();
    SDebuggerLinks links;
    links.m_isBreakpointLine = [](const SourceFile&, int32_t nLine) { return g_breakpointLines.contains(nLine + 1); };
    links.m_makeTraceWindow = [](CShell& shell) -> std::unique_ptr<ITraceWindow> {
      return std::make_unique<FakeTraceWindow>(shell);
    };
    SetDebuggerLinks(links);
    SetMacroDebuggerFactory(&MakeShellDebugger);
  }
  ~ShellDebuggerTest() override {
    SetMacroDebuggerFactory(nullptr);
    SetDebuggerLinks({});
    g_pScript = nullptr;
  }
  // Runs the macro "main" of the source; its log lines.
  std::vector<std::wstring> Run(const std::string& source) {
    // One fixture's log router at a time.
    m_pFixture.reset();
    // The factory has to be in place by now for the debugger to get the fake window.
    m_pFixture = std::make_unique<CInterpreterFixture>();
    EXPECT_TRUE(m_pFixture->Load(source));
    return m_pFixture->Run(L"main");
  }
  void Then(Action action) { m_script.m_actions.push_back(std::move(action)); }
  // Looks for a whole row, so a break message with an added text in brackets does not match its
  // shorter form.
  bool Output(const std::wstring& row) const {
    return std::find(m_script.m_output.begin(), m_script.m_output.end(), row) != m_script.m_output.end();
  }

  // Declared before the fixture and so destroyed after it: a window that still lives at teardown
  // can write into the script. Assigning a new SScript between runs keeps the address, and the
  // reference stays good.
  SScript m_script;
  std::unique_ptr<CInterpreterFixture> m_pFixture;
};

// Line numbers below count from the section header of main (line 1).
const std::string kCalls =
    "[MACRO main]\n"         // 1
    "MSG DEBUG INIT /S\n"    // 2
    "#a := 1\n"              // 3
    "sub\n"                  // 4
    "#b := 2\n"              // 5
    "#c := 3\n"              // 6
    "WRITELOG b=$#b c=$#c\n"  // 7
    "EXIT 0\n"               // 8
    "[MACRO sub]\n"          // 9
    "#x := 1\n"              // 10
    "#y := 2\n"              // 11
    "EXIT\n";                // 12

// The first stop, at main:3, comes from the INIT statement, and each action then leads to the next
// one. Once the listed steps are used up the window continues to the end.
TEST_F(ShellDebuggerTest, StepsOverIntoAndOutOfCalls) {
  struct Case {
    const char* name;
    std::vector<void (CShellDebugger::*)()> steps;
    std::vector<std::wstring> stops;
  };
  const Case cases[] = {
      // Over the call: the next stop is after the callee returned.
      {"over", {&CShellDebugger::StepOver, &CShellDebugger::StepOver}, {L"main:3", L"main:4", L"main:5"}},
      {"into then out",
       {&CShellDebugger::StepOver, &CShellDebugger::StepInto, &CShellDebugger::StepOut},
       {L"main:3", L"main:4", L"sub:10", L"main:5"}},
      // Over the callee's last statement: the stop is in the caller.
      {"over the end",
       {&CShellDebugger::StepOver, &CShellDebugger::StepInto, &CShellDebugger::StepOver, &CShellDebugger::StepOver,
        &CShellDebugger::StepOver},
       {L"main:3", L"main:4", L"sub:10", L"sub:11", L"sub:12", L"main:5"}},
      {"continue", {&CShellDebugger::Continue}, {L"main:3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_script = SScript();
    // The step is captured by value because the lambda runs later, after this loop has ended.
    for (auto step : c.steps) Then([step](CShellDebugger& debugger) { (debugger.*step)(); });
    // The log is the same in each case: stepping must not alter what the macro computes.
    EXPECT_EQ(Run(kCalls), std::vector<std::wstring>{L"b=2 c=3"});
    EXPECT_EQ(m_script.m_stops, c.stops);
  }
}

TEST_F(ShellDebuggerTest, BreakpointsStopOnlyWhileRunning) {
  g_breakpointLines = {6, 11};
  Then([](CShellDebugger& debugger) { debugger.Continue(); });
  Run(kCalls);
  EXPECT_EQ(m_script.m_stops, (std::vector<std::wstring>{L"main:3", L"sub:11", L"main:6"}));
  // The row names the source file and gives the line counted from 1.
  EXPECT_TRUE(Output(L"BREAK: Breakpoint " + m_pFixture->Path() + L" (11)"));
}

// The name is given as SUB and matched without regard to case, while the message shows the macro's
// own spelling. The second call of sub runs through because the name was cleared at the first
// stop.
TEST_F(ShellDebuggerTest, BreaksAtTheStartOfANamedMacroOnce) {
  const std::string source =
      "[MACRO main]\n"
      "MSG DEBUG ON sub\n"  // no debugger yet: nothing
      "MSG DEBUG INIT /S\n"
      "MSG DEBUG ON SUB\n"
      "sub\n"
      "sub\n"
      "MSG DEBUG OFF\n"
      "#z := 1\n"
      "EXIT 0\n"
      "[MACRO sub]\n"
      "#x := 1\n"
      "EXIT\n";
  Run(source);
  EXPECT_EQ(m_script.m_stops, (std::vector<std::wstring>{L"main:4", L"sub:11"}));
  EXPECT_TRUE(Output(L"BREAK: Starting Macro sub"));
  // Turning debug mode off has to detach the window as well, not merely stop the breaks.
  EXPECT_TRUE(m_script.m_bDetached);
}

TEST_F(ShellDebuggerTest, ErrorsStopAsTheOptionsSay) {
  const std::string source =
      "[MACRO main]\n"
      "MSG DEBUG INIT /S\n"
      "#a := 1\n"
      "DELETE nothing /S\n"  // a warning
      "#b := 2\n"
      "DELETE nothing\n"  // an error
      "#c := 3\n"
      "EXIT 0\n";
  struct Case {
    bool bErr, bSoftErr;
    std::vector<std::wstring> stops;
  };
  const Case cases[] = {
      {false, false, {L"main:3"}},
      {false, true, {L"main:3", L"main:5"}},
      {true, false, {L"main:3", L"main:7"}},
      {true, true, {L"main:3", L"main:5", L"main:7"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bErr << c.bSoftErr);
    m_script = SScript();
    m_script.m_options.m_bErr = c.bErr;
    m_script.m_options.m_bSoftErr = c.bSoftErr;
    Run(source);
    EXPECT_EQ(m_script.m_stops, c.stops);
    // The error lines are written either way.
    const auto line = [&](const wchar_t* prefix) {
      return std::find_if(m_script.m_output.begin(), m_script.m_output.end(), [prefix](const std::wstring& row) {
               return row.starts_with(prefix);
             }) != m_script.m_output.end();
    };
    // The row carries the line of the failing statement itself, not that of the stop that may
    // follow.
    EXPECT_TRUE(line(L"Warning in main(4) : RC=380"));
    EXPECT_TRUE(line(L"Error in main(6) : RC=379"));
    EXPECT_EQ(Output(L"BREAK: Program check interruption"), c.bErr || c.bSoftErr);
  }
}

TEST_F(ShellDebuggerTest, WatchBitsStopAtTheirEvents) {
  const std::string source =
      "[MACRO main]\n"
      "NEW TABLE t 1\n"
      "NEW TABLE u 1\n"
      "MSG DEBUG INIT /S\n"
      "u LOCK\n"      // 5: u is not watched
      "t UNLOCK\n"    // 6: a command of t that fails
      "#a := 1\n"     // 7
      "t LOCK\n"      // 8
      "#b := 1\n"     // 9
      "t UNLOCK\n"    // 10
      "DELETE t\n"    // 11
      "#c := 1\n"     // 12
      "EXIT 0\n";
  struct Case {
    int nBits;
    std::vector<std::wstring> stops;
  };
  const Case cases[] = {
      {IMacroDebugger::kWatchCommand, {L"main:5", L"main:7", L"main:9", L"main:11"}},
      {IMacroDebugger::kWatchFailure, {L"main:5", L"main:7"}},
      {IMacroDebugger::kWatchDeletion, {L"main:5", L"main:12"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nBits);
    m_script = SScript();
    int nBits = c.nBits;
    Then([nBits](CShellDebugger& debugger) {
      // An unknown item is refused and leaves no watch behind.
      EXPECT_FALSE(debugger.ToggleWatch(L"nothing", nBits));
      EXPECT_TRUE(debugger.ToggleWatch(L"t", nBits));
      EXPECT_EQ(debugger.GetWatchBits(L"t"), nBits);
      debugger.Continue();
    });
    Run(source);
    EXPECT_EQ(m_script.m_stops, c.stops);
    EXPECT_TRUE(Output(L"BREAK: Watch Item t"));
  }
}

// Checks the two ways of toggling on one watch, then that a watch with all bits reports the item's
// deletion.
TEST_F(ShellDebuggerTest, WatchesToggleBitByBitOrAllAtOnce) {
  const std::string source =
      "[MACRO main]\n"
      "NEW TABLE t 1\n"
      "MSG DEBUG INIT /S\n"
      "DELETE t\n"
      "#a := 1\n"
      "EXIT 0\n";
  Then([](CShellDebugger& debugger) {
    struct Step {
      int nBits, nAfter;
    };
    // Pairs of bits asked for and bits left. Single bits flip, so 1, 2, 1 gives 1, 3, 2. All bits
    // fill up a partial watch, 2 or 8 becoming 15, and remove a full one. Asking for 0 is refused
    // and changes nothing.
    const Step steps[] = {{1, 1}, {2, 3}, {1, 2}, {15, 15}, {15, 0}, {4, 4}, {4, 0}, {8, 8}, {15, 15}, {0, 15}};
    for (const Step& step : steps) {
      debugger.ToggleWatch(L"t", step.nBits);
      // Asked as T though set as t: the lookup ignores case.
      EXPECT_EQ(debugger.GetWatchBits(L"T"), step.nAfter) << step.nBits;
    }
    debugger.StepOver();
  });
  Run(source);
  // The deletion stopped the macro; the watch of the gone item went with it.
  EXPECT_EQ(m_script.m_stops, (std::vector<std::wstring>{L"main:4", L"main:5"}));
  // The step alone would also stop at main:5. This row is written just by OnWatchEvent, so it
  // shows that the watch was triggered.
  EXPECT_TRUE(Output(L"BREAK: Watch Item t"));
}

// The callback does what could harm the stopped macro: it assigns #a, causes an error and returns
// a result. None of it may show in main afterwards.
TEST_F(ShellDebuggerTest, CallbacksLeaveTheInterruptedMacroAsItWas) {
  const std::string source =
      "[MACRO main]\n"
      "NEW INSTANCE iDebugObject dbg\n"
      "MSG DEBUG INIT /S\n"
      "#a := before\n"
      "WRITELOG a=$#a RESULT=$RESULT RC=$RC\n"
      "EXIT 0\n"
      "[CLASS dbg]\n"
      "private_DebuggerMessage:\n"
      "WRITELOG callback MAC=$#MAC THIS=$#THIS ARGV=$#ARGV\n"
      "#a := changed\n"
      "DELETE nothing\n"
      "EXIT 1 made\n"
      "public_Open:\n"
      "WRITELOG public methods are not called back\n"
      "EXIT\n";
  Then([](CShellDebugger& debugger) {
    CShell& shell = debugger.GetShell();
    // Gives RESULT a known value that the method's "EXIT 1 made" would otherwise replace.
    shell.SetVariable(L"RESULT", L"kept");
    const std::wstring code = shell.GetVariable(L"RC"), message = shell.GetVariable(L"EMSG");
    const std::wstring argument = L"hello";
    debugger.CallObjectMethod(L"DebuggerMessage", &argument);
    // Refused because the method is public; the next call is refused because there is no such
    // member. Neither writes a log line or changes the state.
    debugger.CallObjectMethod(L"Open", nullptr);
    debugger.CallObjectMethod(L"Missing", nullptr);
    EXPECT_EQ(shell.GetVariable(L"RESULT"), L"kept");
    EXPECT_EQ(shell.GetVariable(L"RC"), code);
    EXPECT_EQ(shell.GetVariable(L"EMSG"), message);
    EXPECT_EQ(debugger.GetState(), IMacroDebugger::kStopped);
    debugger.StepOver();
  });
  // One callback line for three calls, and #a still has its old value because the method has local
  // variables of its own.
  EXPECT_EQ(Run(source), (std::vector<std::wstring>{L"callback MAC=Debug THIS=iDebugObject ARGV=hello",
                                                    L"a=before RESULT=kept RC=0"}));
  EXPECT_EQ(m_script.m_stops, (std::vector<std::wstring>{L"main:4", L"main:5"}));
  // Running (2) and stopped (3) again around the callback.
  EXPECT_EQ(m_script.m_states, (std::vector<int32_t>{1, 3, 2, 3, 1, 3, 1}));
}

// The row for #a and the text "here" are both written between the stops at main:3 and main:5, so
// they share a batch exactly when rows are held back.
TEST_F(ShellDebuggerTest, TraceLinesWaitForTheNextStopUnlessShownWhileRunning) {
  const std::string source =
      "[MACRO main]\n"
      "MSG DEBUG INIT /S\n"
      "#a := one\n"
      "MSG DEBUG STEP here\n"
      "#b := two\n"
      "EXIT 0\n";
  for (bool bRun : {false, true}) {
    SCOPED_TRACE(bRun);
    m_script = SScript();
    m_script.m_options.m_bRun = bRun;
    Run(source);
    EXPECT_EQ(m_script.m_stops, (std::vector<std::wstring>{L"main:3", L"main:5"}));
    // The stop at main:5 comes before that line runs, so without bRun the row for #b shows that
    // rows are also flushed after the last stop.
    for (const wchar_t* row : {L"#a := one", L"here", L"#b := two"}) EXPECT_TRUE(Output(row)) << row;
    // Without bRun the rows of the run came in one batch, at the stop;
    // with it, each as it was written.
    const auto batch = std::find_if(m_script.m_batches.begin(), m_script.m_batches.end(), [](const auto& rows) {
      return std::find(rows.begin(), rows.end(), L"#a := one") != rows.end();
    });
    // Must hold before the batch is read below.
    ASSERT_NE(batch, m_script.m_batches.end());
    EXPECT_EQ(std::find(batch->begin(), batch->end(), L"here") != batch->end(), !bRun);
    EXPECT_EQ(batch->size() == 1, bRun);
  }
}

// Each statement shows its words, then what it assigns, whichever way it
// runs: a command compiled with the macro (EVAL, whose number is held for
// the assignment), plain text joined straight from the values.
TEST_F(ShellDebuggerTest, TheOutputShowsEachStatementWhole) {
  m_script.m_options.m_bRun = true;
  Run("[MACRO main]\n"
      "MSG DEBUG INIT /S\n"
      "#n := 3\n"
      "#x := EVAL $#n * 2\n"
      "#t := some $#x\n"
      "EXIT 0\n");
  const std::vector<std::wstring> expected = {L"3", L"#n := 3", L"EVAL 3 * 2", L"#x := 6", L"some 6", L"#t := some 6"};
  // After the line that tells how debug mode began.
  ASSERT_FALSE(m_script.m_output.empty());
  EXPECT_EQ(std::vector<std::wstring>(m_script.m_output.begin() + 1, m_script.m_output.end()), expected);
}

// A statement is echoed as it runs: its words one blank apart, a quoted
// word in its quotes (which keep blanks in it, or an empty word, and keep
// it from being read as an option or a name).
TEST_F(ShellDebuggerTest, TheOutputShowsTheWordsAsTheyRun) {
  struct Case {
    const char* statement;
    std::vector<std::wstring> rows;
  };
  const Case cases[] = {
      {"#s := SUBSTR 'hello world' 0 5", {L"SUBSTR 'hello world' 0 5", L"#s := hello"}},
      {"#z := FORMAT '%.2f' $(EVAL $#x / 7)", {L"FORMAT '%.2f' 0.8571428571428571", L"#z := 0.86"}},
      {"WRITELOG '' '$#x $#x'", {L"WRITELOG '' '6 6'"}},
      {"WRITELOG $#t", {L"WRITELOG p q"}},
      {"sub '/A' b", {L"sub '/A' b"}},
      {"#u := 'a b'c", {L"'a b' c", L"#u := a bc"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    m_script = SScript();
    m_script.m_options.m_bRun = true;
    // #x and #t are assigned before INIT, so their rows are not part of the output. The macro sub
    // is there for the case that calls it.
    Run(std::string("[MACRO main]\n#x := 6\n#t := 'p q'\nMSG DEBUG INIT /S\n") + c.statement +
        "\nEXIT 0\n[MACRO sub]\nEXIT\n");
    // After the line that tells how debug mode began.
    ASSERT_FALSE(m_script.m_output.empty());
    EXPECT_EQ(std::vector<std::wstring>(m_script.m_output.begin() + 1, m_script.m_output.end()), c.rows);
  }
}

TEST_F(ShellDebuggerTest, RetryInTheProgramCheckBoxStopsEvenWhereDebuggingIsForbidden) {
  // Answers the box with Retry, with no user and no real dialog.
  platform::SetMessageBoxPresenter([](const std::wstring&, const std::wstring&, uint32_t) { return platform::IDRETRY; });
  Then([](CShellDebugger& debugger) {
    EXPECT_FALSE(debugger.GetShell().IsDebugAllowed());  // allowed only for the moment
    debugger.Continue();
  });
  const std::string source =
      "[MACRO main]\n"
      "MSG DEBUG NO\n"
      "MSG DEBUG RTERROR On\n"
      "DELETE nothing\n"
      "#a := 1\n"
      "EXIT 0\n";
  Run(source);
  // The presenter is global and would answer the boxes of later tests too.
  platform::SetMessageBoxPresenter(nullptr);
  EXPECT_EQ(m_script.m_stops, std::vector<std::wstring>{L"main:5"});
  EXPECT_TRUE(std::any_of(m_script.m_output.begin(), m_script.m_output.end(), [](const std::wstring& row) {
    return row.starts_with(L"Program check interruption in line") && row.find(L"RC=379") != std::wstring::npos;
  }));
}

TEST_F(ShellDebuggerTest, WithoutTheDebugObjectNothingStops) {
  m_script.m_bAttach = false;
  g_breakpointLines = {5};
  EXPECT_EQ(Run(kCalls), std::vector<std::wstring>{L"b=2 c=3"});
  EXPECT_TRUE(m_script.m_stops.empty());
  EXPECT_TRUE(m_script.m_states.empty());
}

TEST_F(ShellDebuggerTest, EndingDebugModeStopsOnceMoreWithBEnd) {
  const std::string source =
      "[MACRO main]\n"
      "MSG DEBUG INIT /S\n"
      "#a := 1\n"
      "MSG DEBUG OFF\n"
      "#b := 2\n"
      "#c := 3\n"
      "EXIT 0\n";
  for (bool bEnd : {false, true}) {
    SCOPED_TRACE(bEnd);
    m_script = SScript();
    m_script.m_options.m_bEnd = bEnd;
    g_breakpointLines = {6};  // off: no longer seen
    Run(source);
    // The stop at the end stands at the statement that ended debug mode.
    const std::vector<std::wstring> stops = bEnd ? std::vector<std::wstring>{L"main:3", L"main:4"}
                                                 : std::vector<std::wstring>{L"main:3"};
    EXPECT_EQ(m_script.m_stops, stops);
    EXPECT_EQ(Output(L"BREAK: End Debug Mode"), bEnd);
    EXPECT_TRUE(m_script.m_bDetached);
  }
}

// Two steps lead into sub, whose caller main is then chosen as the current frame. Variables set
// and steps taken from there belong to main, not to the frame that is running.
TEST_F(ShellDebuggerTest, TheStackRowChoosesTheFrameWhoseVariablesChange) {
  Then([](CShellDebugger& debugger) { debugger.StepOver(); });
  Then([](CShellDebugger& debugger) { debugger.StepInto(); });
  Then([](CShellDebugger& debugger) {
    // There are two frames, sub in row 0 and main in row 1, so row 2 does not exist.
    EXPECT_FALSE(debugger.SelectStackRow(2));
    EXPECT_FALSE(debugger.SetVariable(1, L"m", L"x"));  // no instance
    // Makes the debugger show the position again, which the window ignores while an action is
    // running.
    EXPECT_TRUE(debugger.SelectStackRow(1));
    EXPECT_EQ(debugger.GetSelectedStackRow(), 1);
    EXPECT_TRUE(debugger.SetVariable(0, L"b", L"from the debugger"));
    // The name goes in without its "@"; the macro reads it as $@g.
    EXPECT_TRUE(debugger.SetVariable(3, L"g", L"global"));
    EXPECT_FALSE(debugger.SetVariable(4, L"g", L"nowhere"));
    // Stepping out of the chosen frame runs main to its end.
    debugger.StepOut();
  });
  const std::string source =
      "[MACRO main]\n"
      "MSG DEBUG INIT /S\n"
      "#a := 1\n"
      "sub\n"
      "WRITELOG b=$#b g=$@g\n"
      "EXIT 0\n"
      "[MACRO sub]\n"
      "#x := 1\n"
      "EXIT\n";
  EXPECT_EQ(Run(source), std::vector<std::wstring>{L"b=from the debugger g=global"});
  EXPECT_EQ(m_script.m_stops, (std::vector<std::wstring>{L"main:3", L"main:4", L"sub:8"}));
}

// Each run asks for the limit twice, when the debugger switches on and at the Continue of the
// first stop. The second time it is shown only if it changed or could not be read.
TEST_F(ShellDebuggerTest, TheOutputLineLimitComesFromTheScript) {
  struct Case {
    std::optional<int32_t> nAsked;
    std::vector<int32_t> shown;  // at switching on, then at a command
  };
  const Case cases[] = {
      {std::nullopt, {1000, 1000}},  // no integer: the limit is written back
      {250, {250}},                  // unchanged at the command: nothing shown
      {-3, {1}},                     // at least one line
  };
  for (const Case& c : cases) {
    m_script = SScript();
    m_script.m_nAskedLimit = c.nAsked;
    Run(kCalls);
    // For -3 the limit is raised to 1 at the start; at the command -3 is raised to 1 again, equals
    // the present limit and is not shown.
    EXPECT_EQ(m_script.m_shownLimits, c.shown);
  }
}

// Uses a debugger without a window, so no flush takes the rows away and the ring itself can be
// looked at.
TEST(ShellDebuggerOutput, KeepsTheNewestThousandRows) {
  CShell shell(nullptr, nullptr);
  CShellDebugger debugger(shell, nullptr);
  // Five rows more than the ring holds: 1000 to 1004 take the places of 0 to 4, which leaves 5 as
  // the oldest.
  for (int i = 0; i < 1005; ++i) debugger.Output(std::to_wstring(i));
  ASSERT_EQ(debugger.GetOutputRows().size(), CShellDebugger::kMaxOutputRows);
  EXPECT_EQ(debugger.GetOutputRows().front(), L"5");
  EXPECT_EQ(debugger.GetOutputRows().back(), L"1004");
  // Without a trace window it never switches on.
  EXPECT_FALSE(debugger.Activate(true));
  EXPECT_EQ(debugger.GetState(), IMacroDebugger::kOff);
}

}  // namespace
