#include "app/master_dialog.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCoreApplication>
#include <QListView>
#include <QWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "items/table/shell_table.h"
#include "library/commands/item_kinds.h"
#include "platform/files/error_text.h"
#include "platform/files/failing_file_calls_test_support.h"
#include "platform/memory/allocation_count.h"
#include "platform/memory/allocation_probe.h"
#include "platform/messages/message_box.h"
#include "platform/sync/thread_refusal_test_support.h"
#include "platform/text/utf8.h"
#include "platform/ui/event_loop_test_support.h"
#include "shell/core/shell.h"
#include "shell/core/shell_env.h"
#include "shell/core/shell_messages.h"
#include "shell/core/shell_services.h"

namespace {

using namespace std::chrono_literals;

// Stands in for a master macro that sits in MSG LOOP and notes each "#MSG" it
// takes, until told to end.
class MessageLoopMacro : public CShellServices {
 public:
  MessageLoopMacro() { ItemKinds(); }  // a dropped-files table gets its kind's name
  bool HasFrame(CShell&) override { return !m_bEnd; }
  bool RunNextStatement(CShell& shell) override {
    // A statement whose answer memory refused, so that it escapes it.
    if (m_bRefuseNext.exchange(false)) throw std::bad_alloc();
    if (m_bWaiting) {
      {
        std::lock_guard lock(m_mutex);
        m_messages.push_back(shell.GetVariable(L"#MSG"));
      }
      m_noted.notify_all();
    }
    m_bWaiting = true;
    shell.SetRunState(CShell::kWaiting);
    return true;
  }
  bool PopFrame(CShell&) override { return false; }
  CItem* MakeFileNameTable(CShell& shell, const std::vector<std::wstring>&) override {
    return new CShellTable(&shell, 1, 0u, 0, 0);
  }

  // Every message noted until the given one, which is left out.
  std::vector<std::wstring> WaitForMessage(const std::wstring& last) {
    std::unique_lock lock(m_mutex);
    m_noted.wait_for(lock, 30s, [&] { return std::find(m_messages.begin(), m_messages.end(), last) != m_messages.end(); });
    std::vector<std::wstring> seen(m_messages.begin(), std::find(m_messages.begin(), m_messages.end(), last));
    m_messages.clear();
    return seen;
  }
  std::atomic<bool> m_bEnd{false};
  std::atomic<bool> m_bRefuseNext{false};

 private:
  bool m_bWaiting = false;
  std::mutex m_mutex;
  std::condition_variable m_noted;
  std::vector<std::wstring> m_messages;
};

// Hands the window a request as its GUI thread would.
void Ask(MasterDialog& dialog, master_window::Request request) {
  platform::TypedRequest<master_window::Request> typed(std::move(request));
  dialog.OnRequest(typed);
}

// A headless master window with a master shell in MSG LOOP.
class MasterRun {
 public:
  MasterRun() : dialog(L"") {
    auto env = std::make_unique<CShellEnv>(dialog.GetHandle(), &macro);
    master = env->CreateShell(nullptr, nullptr);
    env->SetGlobalVariable(L"MASTER", master->GetName());
    dialog.SetEnvironment(std::move(env));
    dialog.SetStarted(true);
  }
  ~MasterRun() {
    macro.m_bEnd = true;
    dialog.SetEnvironment(nullptr);  // ends the master shell before the macro goes
  }

  // Ends the master shell, whose result is none (0), and closes the
  // window; the program's exit status.
  int End() {
    macro.m_bEnd = true;
    master->PostMessage(nullptr, shell_msg::kExit, 0);
    master->WaitForEnd();
    dialog.OnClose();
    return dialog.GetExitStatus();
  }

  void Log(const std::wstring& line) { Ask(dialog, master_window::SLogLine{line}); }
  void Control(master_window::Request request) { Ask(dialog, std::move(request)); }
  void AddPopup(std::wstring title, std::vector<std::wstring> items) {
    Control(master_window::SAddPopup{std::move(title), std::move(items)});
  }
  void OpenLogFile(const std::string& path) { Control(master_window::SLogFile{std::wstring(path.begin(), path.end())}); }
  // The master shell notes a message of its own after those under test, so
  // that the test knows every earlier one has arrived.
  std::vector<std::wstring> MessagesSeen() {
    master->PostMessage(nullptr, shell_msg::kRestore, 0);
    return macro.WaitForMessage(L"MAIN MAIN RESTORE 0");
  }

  MessageLoopMacro macro;
  MasterDialog dialog;
  CShell* master = nullptr;
};

class MasterDialogTest : public ::testing::Test, public MasterRun {};

TEST_F(MasterDialogTest, LogKeepsLast500LinesWhileTheLogFileKeepsAll) {
  std::string path = testing::TempDir() + "zeq_master_log_" + std::to_string(getpid()) + ".txt";
  OpenLogFile(path);
  for (int i = 0; i < 501; ++i) Log(L"line " + std::to_wstring(i));
  Control(master_window::SLogFile{});  // closes the file

  EXPECT_EQ(dialog.GetWidget()->findChild<QListView*>(), nullptr);  // headless: no list to show them
  auto lines = dialog.GetLogLines();
  ASSERT_EQ(lines.size(), 500u);
  EXPECT_EQ(lines.front(), L"line 1");
  EXPECT_EQ(lines.back(), L"line 500");
  std::ifstream file(path);
  int count = 0;
  for (std::string line; std::getline(file, line);) ++count;
  EXPECT_EQ(count, 501);
  std::remove(path.c_str());
}

// The file takes lines a frame at a time, not only when it is closed.
TEST_F(MasterDialogTest, LogFileHoldsTheLinesWithinAFrame) {
  std::string path = testing::TempDir() + "zeq_master_log_frame_" + std::to_string(getpid()) + ".txt";
  OpenLogFile(path);
  Log(L"one");
  Log(L"two");
  auto fileText = [&] {
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), {});
  };
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (fileText() != "one\ntwo\n" && std::chrono::steady_clock::now() < deadline)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
  EXPECT_EQ(fileText(), "one\ntwo\n");
  Control(master_window::SLogFile{});
  std::remove(path.c_str());
}

// A line that a thread waits for (one that names a file kept beside a text
// file) is in the log file when the window answers, behind the lines
// before it, with no frame's wait; a posted line waits for its frame.
TEST_F(MasterDialogTest, AWaitedLineIsInTheLogFileWhenTheWindowAnswers) {
  std::string path = testing::TempDir() + "zeq_master_log_wait_" + std::to_string(getpid()) + ".txt";
  OpenLogFile(path);
  auto fileText = [&] {
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), {});
  };
  Log(L"posted");
  EXPECT_EQ(fileText(), "");
  platform::TypedRequest<master_window::Request> waited(master_window::SLogLine{L"waited", true, true});
  dialog.OnRequest(waited);
  EXPECT_TRUE(std::get<master_window::SLogLine>(waited.m_payload).m_bWritten);
  EXPECT_EQ(fileText(), "posted\nwaited\n");
  Control(master_window::SLogFile{});
  std::remove(path.c_str());
}

// Where memory cannot hold the timer of a frame, the lines go to the log
// file at once, not at some later line's frame.
TEST(MasterLogFile, TakesTheLinesAtOnceWhereMemoryRefusesTheFrame) {
  const std::string path = testing::TempDir() + "zeq_master_log_now_" + std::to_string(getpid()) + ".txt";
  MasterRun run;
  run.OpenLogFile(path);
  platform::RefuseAllocations(platform::EAllocationSite::kTimer, 1);
  run.Log(L"one");
  std::ifstream file(path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "one\n");
  EXPECT_EQ(run.dialog.GetLogLines(), std::vector<std::wstring>{L"one"});
  run.Control(master_window::SLogFile{});
  std::remove(path.c_str());
}

// Headless, the log needs no Qt window: one is made only when a request
// needs it, and only once.
// A log file that cannot be opened or written is named once, on standard
// error (headless), with the reason, and a run whose macro ended 0 ends 1;
// the lines still reach the window's log.
TEST(MasterLogFile, OneThatCannotTakeTheLogIsNamedOnceAndTheRunEnds1) {
  const std::string folder = testing::TempDir() + "zeq_master_log_" + std::to_string(getpid());
  struct SCase {
    std::string path;
    std::string said;  // on standard error
    int nStatus;
  };
  // A FIFO that no program reads is refused at once, not waited for.
  const std::string fifo = folder + ".fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const SCase cases[] = {
      {folder + "/nodir/x.log",
       "zeq: log file '" + folder +
           "/nodir/x.log' cannot be opened (it lies in a folder that does not exist): No such file or directory\n",
       1},
      {fifo, "zeq: log file '" + fifo + "' cannot be opened (it is a FIFO): No such device or address\n", 1},
      {"/dev/full", "zeq: log file '/dev/full' could not be written: No space left on device\n", 1},
      {folder + ".txt", "", 0},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.path);
    MasterRun run;
    testing::internal::CaptureStderr();
    run.OpenLogFile(c.path);
    run.Log(L"one");
    run.Log(L"two");
    const int nStatus = run.End();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said);
    EXPECT_EQ(nStatus, c.nStatus);
    EXPECT_EQ(run.dialog.GetLogLines(), (std::vector<std::wstring>{L"one", L"two"}));
  }
  std::ifstream written(folder + ".txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), "one\ntwo\n");
  std::remove((folder + ".txt").c_str());
  std::remove(fifo.c_str());
}

// Every call the log file makes of the file layer refused in turn, with
// each error a user meets: the lines stay in the window's log, the file is
// named once with the reason, and the run ends 1.
TEST(MasterLogFile, ARefusedWriteAtAnyCallIsNamedAndTheRunEnds1) {
  const std::string folder = testing::TempDir() + "zeq_master_log_calls_" + std::to_string(getpid());
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  const std::string path = folder + "/x.log";
  const struct {
    const char* name;
    int error;
  } errors[] = {{"EACCES", EACCES}, {"ENOSPC", ENOSPC}, {"EDQUOT", EDQUOT}, {"EIO", EIO},
                {"a short write", CFailingFileCalls::kShortWrite}};
  for (const auto& e : errors) {
    int nRefused = 0;
    for (int64_t n = 0;; ++n) {
      SCOPED_TRACE(std::string(e.name) + " at call " + std::to_string(n));
      CFailingFileCalls calls;
      calls.ArmPath(folder, n, e.error);
      int nStatus = 0;
      std::string said;
      {
        MasterRun run;
        testing::internal::CaptureStderr();
        run.OpenLogFile(path);
        run.Log(L"one");
        run.Log(L"two");
        nStatus = run.End();
        said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(run.dialog.GetLogLines(), (std::vector<std::wstring>{L"one", L"two"}));
      }
      bool bFailed = false;
      const int64_t nCalls = calls.Disarm(&bFailed);
      std::remove(path.c_str());
      if (n >= nCalls) break;
      if (!bFailed) continue;
      ++nRefused;
      const std::string reason = std::strerror(e.error < 0 ? ENOSPC : e.error);
      EXPECT_EQ(nStatus, 1);
      EXPECT_TRUE(said.starts_with("zeq: log file '" + path + "' ")) << said;
      EXPECT_NE(said.find(": " + reason + "\n"), std::string::npos) << said;
      EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
    // The open and the close refuse each error; a write each of them.
    EXPECT_GE(nRefused, e.error < 0 ? 1 : 3) << e.name;
  }
  ::rmdir(folder.c_str());
}

// A log line whose text memory cannot hold is dropped, not the program;
// once memory allows one line says how many were, and the run that lost
// them ends 1.
TEST(MasterLogLines, ThoseMemoryCannotHoldAreDroppedAndCounted) {
  MasterRun run;
  platform::RefuseAllocations(platform::EAllocationSite::kWindowRequest, 3);
  run.Log(L"a");
  run.Log(L"b");  // still short when it would say so: the count waits
  run.Log(L"c");
  run.Log(L"d");
  EXPECT_EQ(run.dialog.GetLogLines(), (std::vector<std::wstring>{L"memory ran out: 2 log lines were dropped", L"c", L"d"}));
  testing::internal::CaptureStderr();
  EXPECT_EQ(run.End(), 1);
  // Told in the log or not, the end says it on standard error, once.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "zeq: 2 log lines could not be written for lack of memory\n");

  // A run whose last line was dropped still says so as its log ends.
  MasterRun last;
  last.Log(L"a");
  platform::RefuseAllocations(platform::EAllocationSite::kWindowRequest, 1);
  last.Log(L"b");
  EXPECT_EQ(last.End(), 1);
  EXPECT_EQ(last.dialog.GetLogLines(), (std::vector<std::wstring>{L"a", L"memory ran out: 1 log line was dropped"}));
}

// What memory refused a statement beyond its own answer is a log line lost
// as well: the shell goes on to take its messages, and the run ends 1.
TEST(MasterLogLines, WhatEscapesAStatementCountsAsALostLineAndTheRunEnds1) {
  MasterRun run;
  run.macro.m_bRefuseNext = true;
  run.MessagesSeen();
  EXPECT_FALSE(run.macro.m_bRefuseNext);
  testing::internal::CaptureStderr();
  EXPECT_EQ(run.End(), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "zeq: 1 log line could not be written for lack of memory\n");
}

// A log line that memory refuses anywhere on its way, in Qt too, is shown
// or counted as dropped, and leaves nothing half made behind: the log file
// takes what the log shows within a frame, and a timer the refusal left
// standing would fire meanwhile.
TEST(MasterLogLines, ARefusalAnywhereOnALinesWayLeavesTheLogWhole) {
  const std::string path = testing::TempDir() + "zeq_master_log_refused_" + std::to_string(getpid()) + ".txt";
  const std::wstring first = L"a line longer than a short string holds";
  for (int64_t n = 0;; ++n) {
    SCOPED_TRACE(n);
    MasterRun run;
    run.OpenLogFile(path);
    platform::TypedRequest<master_window::Request> request(master_window::SLogLine{first});
    g_nAllocationsBeforeRefusal = n;
    run.dialog.OnRequest(request);
    const bool bRefused = g_nAllocationsBeforeRefusal < 0;
    g_nAllocationsBeforeRefusal = -1;
    run.Log(L"b");
    const std::vector<std::wstring> lines = run.dialog.GetLogLines();
    const bool bShown = lines.front() == first;
    EXPECT_EQ(lines, (std::vector<std::wstring>{bShown ? first : L"memory ran out: 1 log line was dropped", L"b"}));
    std::string expected;
    for (const std::wstring& line : lines) expected += platform::ToUtf8(line) + "\n";
    EXPECT_TRUE(platform::RunEventLoopUntil(
        [&] {
          std::ifstream file(path);
          return std::string(std::istreambuf_iterator<char>(file), {}) == expected;
        }));
    EXPECT_EQ(run.End(), bShown ? 0 : 1);
    if (!bRefused) break;
  }
  std::remove(path.c_str());
}

TEST_F(MasterDialogTest, HeadlessWindowIsMadeWhenFirstAskedFor) {
  Log(L"a line");
  Control(master_window::SClearLog{});
  EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
  Control(master_window::SHide{});
  ASSERT_EQ(QApplication::topLevelWidgets().size(), 1);
  EXPECT_EQ(QApplication::topLevelWidgets().front(), dialog.GetWidget());
  EXPECT_FALSE(dialog.GetWidget()->isVisible());
  Control(master_window::SShow{});
  EXPECT_EQ(QApplication::topLevelWidgets().size(), 1);
  EXPECT_TRUE(dialog.GetWidget()->isVisible());
}

TEST_F(MasterDialogTest, ClearRequestWithoutTextEmptiesTheLog) {
  Log(L"a");
  Log(L"b");
  Control(master_window::SClearLog{});
  EXPECT_TRUE(dialog.GetLogLines().empty());
}

TEST(MasterLogList, ShowsTheLinesWithinAFrameWhenAsked) {
  MasterDialog dialog(L"", true);
  auto* list = dialog.GetWidget()->findChild<QListView*>();
  ASSERT_NE(list, nullptr);
  for (const wchar_t* line : {L"first", L"second"})
    Ask(dialog, master_window::SLogLine{line});
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (list->model()->rowCount() < 2 && std::chrono::steady_clock::now() < deadline)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
  ASSERT_EQ(list->model()->rowCount(), 2);
  EXPECT_EQ(list->model()->index(1, 0).data().toString(), "second");
  Ask(dialog, master_window::SClearLog{});
  EXPECT_EQ(list->model()->rowCount(), 0);
}

TEST_F(MasterDialogTest, MenuIdsSkipSeparatorsAndPostPopupAndItem) {
  AddPopup(L"File", {L"Open", L"Save", L"Quit"});
  AddPopup(L"Edit", {L"*", L"Copy", L"Paste"});
  Control(master_window::SMenuBar{true});
  ASSERT_TRUE(dialog.HasMenuBar());

  dialog.OnMenuCommand(1104);  // Edit > Paste
  dialog.OnMenuCommand(1101);  // File > Save
  dialog.OnMenuCommand(1105);  // no such item
  EXPECT_EQ(MessagesSeen(), (std::vector<std::wstring>{L"MAIN MAIN POPUP 101", L"MAIN MAIN POPUP 1"}));
}

TEST_F(MasterDialogTest, PopupDefinitionsAreDroppedWhenTitleOnlyOrMenuAttached) {
  AddPopup(L"Lonely", {});
  Control(master_window::SMenuBar{true});
  EXPECT_FALSE(dialog.HasMenuBar());  // nothing was defined

  AddPopup(L"File", {L"Open"});
  Control(master_window::SMenuBar{true});
  AddPopup(L"Late", {L"Item"});  // dropped: a menu bar is attached
  dialog.OnMenuCommand(1101);
  Control(master_window::SMenuBar{false});
  EXPECT_FALSE(dialog.HasMenuBar());
  dialog.OnMenuCommand(1100);  // no menu bar, no command
  EXPECT_TRUE(MessagesSeen().empty());
}

TEST_F(MasterDialogTest, SystemCommandsAreRelayedNotCarriedOut) {
  EXPECT_FALSE(dialog.OnSysCommand(platform::SC_MINIMIZE));
  dialog.OnCloseBox();
  EXPECT_EQ(MessagesSeen(), (std::vector<std::wstring>{L"MAIN MAIN MINIMIZE 0", L"MAIN MAIN CLOSE 0"}));
  EXPECT_FALSE(dialog.IsEnded());
}

TEST_F(MasterDialogTest, CloseBoxBeforeTheMasterShellStartedEndsTheProgram) {
  dialog.SetStarted(false);
  dialog.OnCloseBox();
  EXPECT_TRUE(dialog.IsEnded());
  EXPECT_EQ(dialog.GetResult(), 1);
}

TEST_F(MasterDialogTest, ClosesOnlyWhenNoShellIsLeft) {
  dialog.OnClose();
  EXPECT_FALSE(dialog.IsEnded());
  macro.m_bEnd = true;
  master->PostMessage(nullptr, shell_msg::kExit, 0);
  master->WaitForEnd();
  dialog.OnClose();
  EXPECT_TRUE(dialog.IsEnded());
  EXPECT_EQ(dialog.GetResult(), 1);
  EXPECT_EQ(dialog.GetEnvironment(), nullptr);
}

TEST_F(MasterDialogTest, DroppedFilesGoToTheMasterShell) {
  dialog.OnDropFiles({L"/tmp/a.wav"});
  auto seen = MessagesSeen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], L"MAIN MAIN DROPFILE T#0");
}

TEST(MasterCommand, DoubleQuotesBecomeApostrophes) {
  EXPECT_EQ(MasterDialog::BuildMasterCommand(L"\"my file.mac\" run \"a b\""),
            L"MASTERSHELL 'my file.mac' run 'a b'");
  EXPECT_EQ(MasterDialog::BuildMasterCommand(L""), L"MASTERSHELL ");
  EXPECT_EQ(MasterDialog::BuildMasterCommand(L"\"say `\"hi`\"\""), L"MASTERSHELL 'say `\"hi`\"'");
}

TEST(MasterStartUp, MissingLibraryEndsWithStartupFailed) {
  std::vector<std::wstring> logged;
  platform::SetMessageBoxLogSink([&](const std::wstring& line) { logged.push_back(line); });
  MasterDialog dialog(L"");
  EXPECT_FALSE(dialog.OnInitDialog());
  platform::SetMessageBoxLogSink(nullptr);
  EXPECT_EQ(dialog.GetResult(), 2);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find(L"Startup failed! Program terminated."), std::wstring::npos);
  std::wstring value;
  ASSERT_TRUE(dialog.GetEnvironment()->GetGlobalVariable(L"BUILD", &value));
  EXPECT_EQ(value, L"Unicode");
  ASSERT_TRUE(dialog.GetEnvironment()->GetGlobalVariable(L"OSVER", &value));
  EXPECT_EQ(value, L"0600");
}

// A master shell that gets no thread ends the start with 1, and standard
// error says why: no window may be there to show it.
TEST(MasterStartUp, AMasterShellWithoutAThreadEndsWith1AndSaysWhy) {
  MessageLoopMacro macro;
  MasterDialog dialog(L"");
  dialog.SetEnvironment(std::make_unique<CShellEnv>(dialog.GetHandle(), &macro));
  testing::internal::CaptureStderr();
  bool started = true;
  {
    CNoNewThreads noThreads;
    if (noThreads.Refusal() == 0) {
      testing::internal::GetCapturedStderr();
      GTEST_SKIP() << "threads start whatever stack they ask for";
    }
    started = dialog.StartMasterShell();
  }
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(started);
  EXPECT_EQ(dialog.GetResult(), 2);
  EXPECT_EQ(dialog.GetExitStatus(), 1);
  EXPECT_TRUE(said.starts_with("zeq: the master shell cannot start: cannot start a thread: ")) << said;
}

// The first command line a shell is given, as it reaches the shell.
class CFirstCommand : public CShellServices {
 public:
  void RunCommandLine(CShell&, const std::wstring& text) override {
    {
      std::lock_guard lock(m_mutex);
      m_command = text;
    }
    m_given.notify_all();
  }
  bool Given() {
    std::unique_lock lock(m_mutex);
    return m_given.wait_for(lock, 10s, [&] { return !m_command.empty(); });
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_given;
  std::wstring m_command;
};

// Memory refused anywhere in the master shell's start ends the start: with
// status 1 and a line, or by the refusal, which DoModal tells. A start that
// goes on has given the master shell its first command: a shell that never
// got it would wait for it without end.
TEST(MasterStartUp, MemoryRefusedWhileTheMasterShellStartsEndsTheStart) {
  for (int64_t n = 0;; ++n) {
    SCOPED_TRACE(n);
    CFirstCommand macro;
    MasterDialog dialog(L"");
    dialog.SetEnvironment(std::make_unique<CShellEnv>(dialog.GetHandle(), &macro));
    testing::internal::CaptureStderr();
    const int64_t nRefusedBefore = g_nCountdownRefusals;
    bool started = false, threw = false;
    g_nAllocationsBeforeRefusal = n;
    try {
      started = dialog.StartMasterShell();
    } catch (const std::bad_alloc&) {
      threw = true;
    }
    g_nAllocationsBeforeRefusal = -1;
    const std::string said = testing::internal::GetCapturedStderr();
    const bool refused = g_nCountdownRefusals != nRefusedBefore;
    if (started) {
      EXPECT_TRUE(macro.Given()) << "started, but the master shell never got its first command";
    } else if (!threw) {
      EXPECT_EQ(dialog.GetExitStatus(), 1);
      EXPECT_FALSE(said.empty());
    }
    if (!refused) break;
  }
}

// The master shell's first command as a macro of one statement that
// returns without EXIT, or as no macro at all; each command it is given
// is noted.
class CReturningMaster : public CShellServices {
 public:
  enum EFirst { kStartsNoMacro, kStatementRefused, kStatementEscapes, kReturns };
  explicit CReturningMaster(EFirst first) : m_first(first) {}
  void RunCommandLine(CShell&, const std::wstring& text) override {
    m_bFrame = m_first != kStartsNoMacro;
    std::lock_guard lock(m_mutex);
    m_commands.push_back(text);
    m_given.notify_all();
  }
  bool HasFrame(CShell&) override { return m_bFrame; }
  bool RunNextStatement(CShell& shell) override {
    if (m_bRan) return false;
    m_bRan = true;
    if (m_first == kStatementRefused) shell.SetReturnCode(1);
    if (m_first == kStatementEscapes) throw std::bad_alloc();
    return true;
  }
  bool PopFrame(CShell&) override {
    m_bFrame = false;
    return false;
  }
  bool Given(size_t count) {
    std::unique_lock lock(m_mutex);
    return m_given.wait_for(lock, 30s, [&] { return m_commands.size() >= count; });
  }

 private:
  const EFirst m_first;
  bool m_bFrame = false, m_bRan = false;  // the shell's thread only
  std::mutex m_mutex;
  std::condition_variable m_given;
  std::vector<std::wstring> m_commands;
};

// A master shell whose first command started no macro, or one memory
// refused a statement of, ends with the result 1 and one line on standard
// error that says why: nothing else would end it, nor the program. One
// whose macro returned without EXIT waits for the commands of menus and
// DDE until it is told to end.
TEST(MasterStartUp, TheFirstCommandEndsTheMasterShellOnlyWhereItFailed) {
  const struct {
    CReturningMaster::EFirst first;
    const char* said;  // empty: the shell waits
  } cases[] = {
      {CReturningMaster::kStartsNoMacro, "zeq: the master shell ends with 1: its first command started no macro"},
      {CReturningMaster::kStatementRefused,
       "zeq: the master shell ends with 1: memory refused a statement of its first command, whose macros ended "
       "without EXIT\n"},
      {CReturningMaster::kStatementEscapes,
       "zeq: the master shell ends with 1: memory refused a statement of its first command, whose macros ended "
       "without EXIT\n"},
      {CReturningMaster::kReturns, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    CReturningMaster macro(c.first);
    MasterDialog dialog(L"");
    dialog.SetEnvironment(std::make_unique<CShellEnv>(dialog.GetHandle(), &macro));
    testing::internal::CaptureStderr();
    ASSERT_TRUE(dialog.StartMasterShell());
    CShell* master = dialog.GetEnvironment()->FindShell(L"");
    ASSERT_NE(master, nullptr);
    if (*c.said == '\0') {
      // Alive: a later command runs; only an exit ends it, without a result.
      EXPECT_EQ(master->PostCommand(L"later"), 0);
      EXPECT_TRUE(macro.Given(2)) << "the master shell took no second command";
      master->PostMessage(nullptr, shell_msg::kExit, 0);
    }
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!master->IsEnded() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(master->IsEnded()) << "the master shell still waits";
    EXPECT_EQ(master->GetVariable(L"RESULT"), *c.said == '\0' ? L"" : L"1");
    EXPECT_TRUE(said.starts_with(c.said)) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), *c.said == '\0' ? 0 : 1) << said;
  }
}

}  // namespace

namespace {

// The window takes the requested mode and style as its own change: the
// master shell hears of none of them.
TEST_F(MasterDialogTest, ShowRequestAppliesModeAndStyleWithoutRelaying) {
  QWidget& window = *dialog.GetWidget();
  const struct {
    int32_t mode, style;
    bool visible, enabled, minimized, maximized;
  } cases[] = {
      {4, 3, true, true, false, true},    // ENABLED MAXIMIZED
      {3, 1, true, false, true, false},   // VISIBLE MINIMIZED
      {2, 0, false, false, true, false},  // HIDDEN: only hidden
      {4, 2, true, true, false, false},   // ENABLED RESTORED
      {0, 0, true, true, false, false},   // restore
  };
  for (const auto& c : cases) {
    Control(master_window::SShow{c.mode, c.style});
    const int request = c.mode * 16 + c.style;
    EXPECT_EQ(window.isVisible(), c.visible) << request;
    EXPECT_EQ(window.isEnabled(), c.enabled) << request;
    EXPECT_EQ(window.isMinimized(), c.minimized) << request;
    // A minimised window remembers that it was maximised.
    EXPECT_EQ(!window.isMinimized() && window.isMaximized(), c.maximized) << request;
  }
  EXPECT_TRUE(MessagesSeen().empty());
}

}  // namespace
