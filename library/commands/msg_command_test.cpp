/*
 * Checks MSG through RunCommand, with fakes in place of the desktop, the master window's message
 * queue and the services that run command lines. The fakes record what reaches them, and the tests
 * compare those records with the return code and the value of the outcome. Shells made by NewShell
 * work in threads of their own, so records they write are locked, and a test waits or polls before
 * it reads what another shell did. The fixture ends its shells before the fakes they use go away.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "items/table/shell_table.h"
#include "library/commands/command_test_support.h"
#include "library/commands/desktop_access.h"
#include "shell/core/window_state.h"
#include "platform/messages/window_messages.h"
#include "shell/core/master_window_requests.h"
#include "platform/sync/event.h"
#include "shell/core/recording_debugger_test_support.h"
#include "shell/core/shell_env.h"
#include "shell/core/shell_services.h"

namespace {

// An arbitrary handle given to the environment; the router keeps requests only when they are
// addressed to it.
constexpr platform::WindowHandle kMaster = 91;

// Records the requests posted to the master window, but for the close a
// shell's end asks for.
class ControlRouter : public platform::WindowMessageRouter {
 public:
  // The router is installed for the whole process, so the destructor has to take it out again
  // before the object is gone.
  ControlRouter() { platform::SetWindowMessageRouter(this); }
  ~ControlRouter() override { platform::SetWindowMessageRouter(nullptr); }
  bool PostRequest(platform::WindowHandle hWnd, std::unique_ptr<platform::WindowRequest> request) override {
    std::lock_guard lock(m_mutex);
    // Null when the request carries another payload type; such requests are dropped but still
    // reported as posted.
    auto* payload = platform::TypedRequest<master_window::Request>::From(*request);
    if (hWnd == kMaster && payload && !std::holds_alternative<master_window::SClose>(*payload))
      m_requests.push_back(std::move(*payload));
    return true;
  }
  // Empties the list as it returns it, so each case sees just the requests of its own command.
  std::vector<master_window::Request> Take() {
    std::lock_guard lock(m_mutex);
    return std::exchange(m_requests, {});
  }

 private:
  std::mutex m_mutex;
  std::vector<master_window::Request> m_requests;
};

class FakeWindow : public CWindowStateAccess {
 public:
  bool IsWindow() const override { return true; }
  bool IsEnabled() const override { return true; }
  bool IsVisible() const override { return true; }
  SWindowPlacement GetPlacement() const override { return m_placement; }
  void SetPlacement(const SWindowPlacement& placement) override { m_placement = placement; }
  std::wstring GetText() const override { return m_strTitle; }
  bool IsForeground() const override { return false; }

  // The last four numbers are left, top, right and bottom. MAIN reports position and size instead,
  // so this window reads as 10 20 300 200.
  SWindowPlacement m_placement{kShowNormal, 10, 20, 310, 220};
  std::wstring m_strTitle = L"Zeq master";
};

class FakeDesktop : public CDesktopAccess {
 public:
  // Clearing m_bWindow plays a desktop that is there but has no master window.
  CWindowStateAccess* GetMasterWindowState() override { return m_bWindow ? &m_window : nullptr; }
  void SetMasterWindowTitle(const std::wstring& title) override { m_window.m_strTitle = title; }
  bool GetVirtualScreen(std::array<int32_t, 5>& values) override {
    // The five values differ and one is negative, so a swapped or unsigned field would show in the
    // DESKTOP answer.
    values = {3840, 1080, -1920, 0, 2};
    return true;
  }
  // Sounds and tones are written as text into one list, so a case can compare the kind of call and
  // its arguments at once.
  void PlaySystemSound(int32_t nSound) override { m_sounds.push_back(L"sound " + std::to_wstring(nSound)); }
  void PlayTone(int32_t nFrequency, int32_t nMs) override {
    m_sounds.push_back(L"tone " + std::to_wstring(nFrequency) + L" " + std::to_wstring(nMs));
  }

  FakeWindow m_window;
  bool m_bWindow = true;
  std::vector<std::wstring> m_sounds;
};

// Command lines that shells receive, and "LOOP",
// which makes the shell take its next message into "#MSG".
class RecordingServices : public CShellServices {
 public:
  void RunCommandLine(CShell& shell, const std::wstring& text) override {
    // LOOP returns before the recording, so it does not count among the lines a test waits for.
    if (text == L"LOOP") {
      shell.SetRunState(CShell::kWaiting);
      return;
    }
    std::lock_guard lock(m_mutex);
    m_lines.push_back(text);
    m_changed.notify_all();
  }
  // Blocks without a time limit until at least nCount lines have come in, then returns a copy and
  // leaves the record as it is.
  std::vector<std::wstring> WaitForLines(size_t nCount) {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_lines.size() >= nCount; });
    return m_lines;
  }


 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<std::wstring> m_lines;
};

class MsgCommandTest : public ::testing::Test {
 protected:
  MsgCommandTest() { SetDesktopAccess(&m_desktop); }
  ~MsgCommandTest() override {
    // The desktop pointer is cleared first, since m_desktop dies with the fixture. Each shell is
    // then sent a message and waited for while the environment, services and router still exist. A
    // shell deleted by a test must therefore be erased from m_shells before this runs.
    SetDesktopAccess(nullptr);
    for (CShell* pShell : m_shells) {
      pShell->PostMessage(nullptr, 0x1001, 0);
      pShell->WaitForEnd();
    }
  }
  CShell& NewShell() {
    m_shells.push_back(m_env.CreateShell(nullptr, nullptr));
    return *m_shells.back();
  }
  SCommandOutcome Msg(CShell& shell, std::initializer_list<std::wstring> words) {
    return RunCommand(shell, L"MSG", words);
  }

  // The order matters: members are destroyed in reverse, so the router, the debugger scope and the
  // services outlive the environment that uses them.
  ControlRouter m_router;
  CRecordingDebuggerScope m_debuggerScope;
  RecordingServices m_services;
  CShellEnv m_env{kMaster, &m_services};
  FakeDesktop m_desktop;
  std::vector<CShell*> m_shells;
};

TEST_F(MsgCommandTest, MainReportsTheWindowAndPostsModeAndStyle) {
  CShell& shell = NewShell();
  const std::wstring state = L"ENABLED SHOW 10 20 300 200 Zeq master";
  struct Case {
    std::initializer_list<std::wstring> words;
    int32_t nCode;
    int32_t nMode, nStyle;  // -1: nothing posted
  };
  // The posted numbers are keyword indexes plus one, with 0 for a part that was not given: "hid"
  // has index 1 and posts mode 2, MAXIMIZED has index 2 and posts style 3. An unknown style is
  // ignored and the command still succeeds, but an unknown mode fails with 65.
  const Case cases[] = {
      {{L"MAIN"}, 0, -1, -1},
      {{L"MAIN", L"*", L"MAXIMIZED"}, 0, 0, 3},
      {{L"MAIN", L"hid"}, 0, 2, 0},
      {{L"MAIN", L"VISIBLE", L"MINIMIZED"}, 0, 3, 1},
      {{L"MAIN", L"*", L"sideways"}, 0, -1, -1},
      {{L"MAIN", L"sideways"}, 65, -1, -1},
  };
  for (const Case& c : cases) {
    SCommandOutcome outcome = Msg(shell, c.words);
    EXPECT_EQ(outcome.m_nCode, c.nCode);
    // The window text is the same in all successful cases because the show requests are merely
    // recorded and do not alter the fake window.
    EXPECT_EQ(outcome.m_strValue, c.nCode ? L"*" : state);
    std::vector<master_window::Request> posted = m_router.Take();
    if (c.nMode < 0) {
      EXPECT_TRUE(posted.empty());
    } else {
      ASSERT_EQ(posted.size(), 1u);
      const auto* show = std::get_if<master_window::SShow>(&posted[0]);
      ASSERT_NE(show, nullptr);
      EXPECT_EQ(show->m_nMode, c.nMode);
      EXPECT_EQ(show->m_nStyle, c.nStyle);
    }
  }
  // With no window both words read NOWINDOW, the four numbers are -1, and the text ends in a blank
  // because the title after it is empty.
  m_desktop.m_bWindow = false;
  EXPECT_EQ(Msg(shell, {L"MAIN"}).m_strValue, L"NOWINDOW NOWINDOW -1 -1 -1 -1 ");
}

TEST_F(MsgCommandTest, MainMovesAndTitlesTheWindow) {
  CShell& shell = NewShell();
  // Width -1 and the word x are skipped: only positive sizes count.
  SCommandOutcome outcome = Msg(shell, {L"MAIN", L"*", L"*", L"5", L"6", L"-1", L"x", L"Analysis"});
  EXPECT_EQ(outcome.m_nCode, 0);
  EXPECT_EQ(outcome.m_strValue, L"ENABLED SHOW 5 6 300 200 Analysis");
  // The new left edge 5 plus the kept width 300 gives 305.
  EXPECT_EQ(m_desktop.m_window.m_placement.m_nRight, 305);
}

TEST_F(MsgCommandTest, MenuDefinesPopupsAndShowsOrRemovesTheMenuBar) {
  CShell& shell = NewShell();
  auto* pTable = new CShellTable(&shell, 1, 0, 0, 0);
  ASSERT_TRUE(shell.AddItem(L"items", pTable, CShell::kTable));
  int32_t row = 0;
  // The first column of these two rows supplies the entries of the popup that MENU/A/T builds.
  EXPECT_TRUE(pTable->AppendRows(row, 2));
  EXPECT_TRUE(pTable->SetCellText(0, 0, L"Load", nullptr));
  EXPECT_TRUE(pTable->SetCellText(1, 0, L"Save", nullptr));

  struct Case {
    std::initializer_list<std::wstring> words;
    int32_t nCode;
    master_window::Request posted;  // checked when something is posted
  };
  // The failing cases are no option at all (6), a popup with a title but no entry (2) and a table
  // name the shell does not know (66).
  const Case cases[] = {
      {{L"MENU"}, 6, {}},
      {{L"MENU/S"}, 0, master_window::SMenuBar{true}},
      {{L"MENU/D"}, 0, master_window::SMenuBar{false}},
      {{L"MENU/A", L"File"}, 2, {}},
      {{L"MENU/A", L"File", L"Open", L"Close"}, 0, master_window::SAddPopup{L"File", {L"Open", L"Close"}}},
      {{L"MENU/A/T", L"Data", L"items"}, 0, master_window::SAddPopup{L"Data", {L"Load", L"Save"}}},
      {{L"MENU/A/T", L"Data", L"none"}, 66, {}},
  };
  for (const Case& c : cases) {
    SCommandOutcome outcome = Msg(shell, c.words);
    EXPECT_EQ(outcome.m_nCode, c.nCode) << *c.words.begin();
    EXPECT_EQ(outcome.m_strValue, c.nCode ? L"*" : L"");
    std::vector<master_window::Request> posted = m_router.Take();
    // A failing command must leave the master window alone, so nothing may have been posted.
    ASSERT_EQ(posted.size(), c.nCode ? 0u : 1u);
    if (c.nCode) continue;
    // Comparing the alternatives first matters, because std::get below throws when the expected
    // request holds another type.
    ASSERT_EQ(posted[0].index(), c.posted.index());
    if (const auto* bar = std::get_if<master_window::SMenuBar>(&posted[0])) {
      EXPECT_EQ(bar->m_bShow, std::get<master_window::SMenuBar>(c.posted).m_bShow);
    }
    if (const auto* popup = std::get_if<master_window::SAddPopup>(&posted[0])) {
      EXPECT_EQ(popup->m_strTitle, std::get<master_window::SAddPopup>(c.posted).m_strTitle);
      EXPECT_EQ(popup->m_items, std::get<master_window::SAddPopup>(c.posted).m_items);
    }
  }
}

TEST_F(MsgCommandTest, LogFileAndNoMainArePostedToTheMasterWindow) {
  CShell& shell = NewShell();
  EXPECT_EQ(Msg(shell, {L"LOGFILE", L"logs\\run.log"}).m_nCode, 0);
  EXPECT_EQ(Msg(shell, {L"LOGFILE", L"*"}).m_nCode, 0);
  EXPECT_EQ(Msg(shell, {L"NOMAIN"}).m_nCode, 0);
  std::vector<master_window::Request> posted = m_router.Take();
  // The requests arrive in the order of the three commands, so each can be checked by its
  // position.
  ASSERT_EQ(posted.size(), 3u);
  ASSERT_TRUE(std::holds_alternative<master_window::SLogFile>(posted[0]));
  EXPECT_EQ(std::get<master_window::SLogFile>(posted[0]).m_strPath, L"logs/run.log");
  ASSERT_TRUE(std::holds_alternative<master_window::SLogFile>(posted[1]));
  EXPECT_EQ(std::get<master_window::SLogFile>(posted[1]).m_strPath, L"");  // closes the file
  EXPECT_TRUE(std::holds_alternative<master_window::SHide>(posted[2]));
}

TEST_F(MsgCommandTest, DesktopAndBeepGoThroughTheDesktop) {
  CShell& shell = NewShell();
  EXPECT_EQ(Msg(shell, {L"DESKTOP"}).m_strValue, L"3840 1080 -1920 0 2");
  struct Case {
    std::initializer_list<std::wstring> words;
    const wchar_t* pszSound;
  };
  // Upper-case letters choose a sound by their place in SAEHQO, counted from 0: H gives 3 and O
  // gives 5. S stands at 0 and so leaves the choice to the arguments, where x is no number and the
  // frequency stays 1000. Lower-case h is no match, and one number alone is too few for a tone;
  // both end in sound -1.
  const Case cases[] = {
      {{L"BEEP/H"}, L"sound 3"},
      {{L"BEEP/O"}, L"sound 5"},
      {{L"BEEP/h"}, L"sound -1"},
      {{L"BEEP", L"440", L"200"}, L"tone 440 200"},
      {{L"BEEP/S", L"x", L"250"}, L"tone 1000 250"},
      {{L"BEEP", L"440"}, L"sound -1"},
  };
  for (const Case& c : cases) {
    m_desktop.m_sounds.clear();
    EXPECT_EQ(Msg(shell, c.words).m_nCode, 0);
    EXPECT_EQ(m_desktop.m_sounds, std::vector<std::wstring>{c.pszSound}) << *c.words.begin();
  }
  // With no desktop the command still succeeds, but its answer is empty.
  SetDesktopAccess(nullptr);
  EXPECT_EQ(Msg(shell, {L"DESKTOP"}).m_strValue, L"");
}

TEST_F(MsgCommandTest, ExitAndRunReachOtherShells) {
  CShell& first = NewShell();
  CShell& second = NewShell();
  CShell& third = NewShell();
  // The sender is left out of "*", so two of the three shells are counted.
  SCommandOutcome run = Msg(first, {L"RUN", L"*", L"WRITE", L"a", L"b"});
  EXPECT_EQ(run.m_nCode, 0);
  EXPECT_EQ(run.m_strValue, L"2");
  // The command only posts the lines, so the test has to wait until both shells have run them.
  EXPECT_EQ(m_services.WaitForLines(2), (std::vector<std::wstring>{L"WRITE a b", L"WRITE a b"}));
  EXPECT_EQ(Msg(first, {L"RUN", L"*"}).m_nCode, 2);

  SCommandOutcome missing = Msg(first, {L"EXIT", L"X00000000"});
  // The outcome shows "*" for the failed command, while the variable itself holds the count of 0.
  EXPECT_EQ(missing.m_nCode, 15);
  EXPECT_EQ(missing.m_strValue, L"*");
  EXPECT_EQ(first.GetVariable(L"#MSG"), L"0");

  EXPECT_EQ(Msg(first, {L"EXIT", second.GetName()}).m_strValue, L"1");
  // EXIT is posted, so the end must be awaited before the shell can be deleted.
  second.WaitForEnd();
  EXPECT_FALSE(third.IsEnded());
  // The user-interface thread removes an ended shell from the registry.
  ASSERT_TRUE(m_env.DeleteShell(&second));
  // Otherwise the fixture's destructor would send a message to a shell that no longer exists.
  std::erase(m_shells, &second);
  // Only the third shell is left besides the sender, so the count is now 1.
  EXPECT_EQ(Msg(first, {L"EXIT", L"*"}).m_strValue, L"1");
  third.WaitForEnd();
}

TEST_F(MsgCommandTest, LoopWaitsOrPolls) {
  // A shell without an environment is enough here, since LOOP touches nothing but the shell's own
  // run state.
  CShell shell{nullptr, nullptr};
  EXPECT_EQ(Msg(shell, {L"LOOP"}).m_nCode, 0);
  EXPECT_EQ(shell.GetRunState(), CShell::kWaiting);
  // The kind may be shortened and in lower case, or given by number as in the "0" below.
  EXPECT_EQ(Msg(shell, {L"lo/N"}).m_nCode, 0);
  EXPECT_EQ(shell.GetRunState(), CShell::kPolling);
  EXPECT_EQ(Msg(shell, {L"0"}).m_nCode, 0);
  EXPECT_EQ(shell.GetRunState(), CShell::kWaiting);
  EXPECT_EQ(Msg(shell, {L"WAIT"}).m_nCode, 64);
}

TEST_F(MsgCommandTest, DebugSwitchesErrorReportsAndTheDebugger) {
  CShell& shell = NewShell();
  struct Case {
    std::initializer_list<std::wstring> words;
    int32_t nCode;
  };
  // The second word of DEBUG is compared whole, so RT does not stand for RTERROR. None of these
  // lines makes a debugger, which keeps the record empty for the checks further down.
  const Case errors[] = {
      {{L"DEBUG"}, 2},
      {{L"DEBUG", L"RTERROR"}, 2},
      {{L"DEBUG", L"RTERROR", L"maybe"}, 66},
      {{L"DEBUG", L"INIT", L"X00000000"}, 66},
      {{L"DEBUG", L"RT"}, 65},
  };
  for (const Case& c : errors) EXPECT_EQ(Msg(shell, c.words).m_nCode, c.nCode);

  EXPECT_EQ(Msg(shell, {L"DEBUG", L"rterror", L"On"}).m_nCode, 0);
  EXPECT_TRUE(m_env.GetReportErrors());
  EXPECT_EQ(Msg(shell, {L"DEBUG", L"RTERROR", L"Off"}).m_nCode, 0);
  EXPECT_FALSE(m_env.GetReportErrors());

  // Without a debugger ON makes one, as INIT does, and tells it the macro.
  EXPECT_EQ(Msg(shell, {L"DEBUG", L"ON", L"main"}).m_nCode, 0);
  ASSERT_NE(shell.GetDebugger(), nullptr);
  EXPECT_EQ(CRecordingDebugger::Lines(), (std::vector<std::wstring>{L"state 1 main"}));
  EXPECT_EQ(Msg(shell, {L"DEBUG", L"STEP", L"here"}).m_nCode, 0);
  Msg(shell, {L"DEBUG", L"OFF"});
  Msg(shell, {L"DEBUG", L"NO"});
  // Debugging is forbidden now: ON only ends debug mode.
  Msg(shell, {L"DEBUG", L"ON"});
  // OFF, NO and the last ON each add one "state 0"; ON does so because NO has withdrawn the
  // permission by then.
  EXPECT_EQ(CRecordingDebugger::Lines(),
            (std::vector<std::wstring>{L"state 1 main", L"break", L"trace here", L"state 0", L"state 0", L"state 0"}));
  EXPECT_FALSE(shell.IsDebugAllowed());
  // Even a direct call is refused once debugging is forbidden.
  EXPECT_FALSE(shell.EnterDebugMode(true, nullptr));
}

TEST_F(MsgCommandTest, DebugInitMakesTheNamedShellEnterDebugMode) {
  CShell& shell = NewShell();
  CShell& target = NewShell();
  // Puts the target into the waiting state, so the trace message reaches a shell that is waiting
  // for its next message.
  target.PostCommand(L"LOOP");
  EXPECT_EQ(Msg(shell, {L"DEBUG/S", L"INIT", target.GetName()}).m_nCode, 0);
  // The target makes its debugger in its own thread and stops at once.
  const std::vector<std::wstring> expected{
      L"break", L"trace Trace-Message \"SHELL " + shell.GetName() + L" DEBUG\" received -> enter debug mode"};
  // Polls for at most 1000 times 10 ms, about ten seconds; if the lines do not come, the
  // comparison below fails instead of the test hanging.
  for (int i = 0; i < 1000 && CRecordingDebugger::Lines().size() < expected.size(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(CRecordingDebugger::Lines(), expected);
  EXPECT_NE(target.GetDebugger(), nullptr);
}

}  // namespace
