#include "shell/core/shell_env.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "shell/core/shell.h"
#include "shell/core/shell_port_relay.h"
#include "shell/core/shell_env_hooks.h"
#include "shell/core/shell_services.h"
#include "shell/core/shell_test_support.h"
#include "shell/items/fake_item_test_support.h"
#include "shell/language/macro_code.h"
#include "shell/values/sp_in.h"
#include "shell/values/sp_out.h"

namespace {

constexpr platform::WindowHandle kMaster = 77;

class TrackedItem : public CFakeSharedItem {
 public:
  TrackedItem(CShell* shell, std::atomic<int>* deleted) : CFakeSharedItem(shell, CShell::kTable), m_pDeleted(deleted) {}
  ~TrackedItem() override { ++*m_pDeleted; }

 private:
  std::atomic<int>* m_pDeleted;
};

// Command lines of a tiny stand-in interpreter: LOOP and POLL are MSG LOOP
// (waiting, not waiting), ADD makes a table, NOTE records "#MSG" and
// "SAY text" the text. "CALL a;b;..." runs a macro of those statements (in
// one shell at a time); its statement HOLD waits until the test lets go,
// HOLD LOCKED the same under the environment's lock (as a macro source's
// load that waits for another program's lock). FINISH ends the macros and
// the shell as EXIT 0 does (FINISH HOLD then holds); LATE posts "SAY late"
// to the shell and notes the answer; "WRITE path" writes the file and
// notes "written".
class ScriptServices : public CShellServices {
 public:
  ScriptServices() {
    RegisterTestItemKinds();
    m_valueItem.m_bOwnsInputs = true;
  }

  bool HasFrame(CShell&) override { return m_bFrame; }
  bool RunNextStatement(CShell& shell) override {
    if (m_statements.empty()) return false;
    std::wstring statement = m_statements.front();
    m_statements.pop_front();
    RunCommandLine(shell, statement);
    return true;
  }
  bool PopFrame(CShell&) override {
    m_bFrame = false;
    return false;
  }

  void RunCommandLine(CShell& shell, const std::wstring& text) override {
    if (text.starts_with(L"CALL ")) {
      std::wstringstream statements(text.substr(5));
      for (std::wstring statement; std::getline(statements, statement, L';');) m_statements.push_back(statement);
      m_bFrame = true;
    } else if (text == L"HOLD") {
      Hold();
    } else if (text == L"HOLD LOCKED") {
      platform::CriticalSectionLock lock(shell.GetEnvironment()->GetLock());
      Hold();
    } else if (text.starts_with(L"WRITE ")) {
      std::ofstream(std::filesystem::path(text.substr(6))) << "written";
      Note(L"written");
    } else if (text.starts_with(L"SAY ")) {
      Note(text.substr(4));
    } else if (text == L"LOOP") {
      shell.SetRunState(CShell::kWaiting);
      m_looping.Set();
    } else if (text == L"POLL") {
      shell.SetRunState(CShell::kPolling);
    } else if (text == L"ADDV") {
      shell.AddItem(L"v", &m_valueItem, 0);
    } else if (text == L"ADD") {
      shell.AddItem(L"t", new TrackedItem(&shell, &m_nDeleted), 0);
    } else if (text == L"NOTE") {
      Note(shell.GetVariable(L"#MSG"));
    } else if (text == L"FINISH") {
      shell.Finish();
    } else if (text == L"FINISH HOLD") {
      shell.Finish();
      Hold();
    } else if (text == L"LATE") {
      Note(std::to_wstring(shell.PostCommand(L"SAY late")));
    }
  }
  // The oldest notes not taken yet, as many as there are once `count` are
  // there or 30 s have passed.
  std::vector<std::wstring> TakeNotes(size_t count) {
    std::unique_lock lock(m_mutex);
    m_noted.wait_for(lock, std::chrono::seconds(30), [&] { return m_notes.size() >= count; });
    std::vector<std::wstring> notes(m_notes.begin(), m_notes.begin() + std::min(count, m_notes.size()));
    m_notes.erase(m_notes.begin(), m_notes.begin() + notes.size());
    return notes;
  }
  size_t NotesLeft() {
    std::lock_guard lock(m_mutex);
    return m_notes.size();
  }
  std::wstring NextNote() {
    std::vector<std::wstring> notes = TakeNotes(1);
    return notes.empty() ? L"(none)" : notes.front();
  }

  std::atomic<int> m_nDeleted = 0;
  CFakeItem m_valueItem{CShell::kValue};
  platform::Event m_looping{platform::Event::Reset::kAuto};  // set by each LOOP
  platform::Event m_held, m_goOn;                             // HOLD's

 private:
  void Hold() {
    m_held.Set();
    m_goOn.Wait();
  }
  void Note(const std::wstring& text) {
    std::lock_guard lock(m_mutex);
    m_notes.push_back(text);
    m_noted.notify_one();
  }

  bool m_bFrame = false;
  std::deque<std::wstring> m_statements;
  std::mutex m_mutex;
  std::vector<std::wstring> m_notes;
  std::condition_variable m_noted;
};

TEST(ShellThread, RunsCommandLinesServesMessageLoopsAndEndsCleanly) {
  RecordingWindowRouter router;
  ScriptServices services;
  CShellEnv env(kMaster, &services);
  CShell* shell = env.CreateShell(nullptr, nullptr);
  ASSERT_NE(shell, nullptr);
  EXPECT_EQ(shell->GetVariable(L"SHELL"), shell->GetName());

  EXPECT_EQ(shell->PostCommand(L"ADD"), 0);
  // MSG LOOP: the next message becomes "#MSG"; a RUN is then a text, not run.
  shell->PostCommand(L"LOOP");
  shell->PostMessage(nullptr, 0x100A, 102);
  shell->PostCommand(L"NOTE");
  EXPECT_EQ(services.NextNote(), L"MAIN MAIN POPUP 102");
  shell->PostCommand(L"LOOP");
  shell->PostCommand(L"ignored", shell);
  shell->PostCommand(L"NOTE");
  EXPECT_EQ(services.NextNote(), L"SHELL " + shell->GetName() + L" RUN ignored");
  // Polling on an empty queue gives an empty "#MSG" at once.
  shell->PostCommand(L"POLL");
  shell->PostCommand(L"NOTE");
  EXPECT_EQ(services.NextNote(), L"");

  EXPECT_EQ(shell->PostCommand(L""), 14);
  EXPECT_FALSE(env.DeleteShell(shell));  // still running
  EXPECT_FALSE(env.DeleteShell(nullptr));
  shell->PostMessage(nullptr, 0x1001, 0);
  shell->WaitForEnd();
  EXPECT_TRUE(shell->IsEnded());
  EXPECT_EQ(services.m_nDeleted, 1);  // the ending shell deleted its item
  EXPECT_EQ(router.Count<master_window::SClose>(), 1u);
  EXPECT_EQ(shell->PostMessage(nullptr, 0x1005, 0), 0);
  EXPECT_EQ(shell->PostCommand(L"NOTE"), 15);
  EXPECT_TRUE(router.LogLines().empty());  // no warning about items left
  EXPECT_TRUE(env.DeleteShell(nullptr));
  EXPECT_EQ(env.GetShellCount(), 0);
}

TEST(ShellThread, CommandsPostedWhileAMacroRunsRunAfterItInOrder) {
  // Each statement lets one message in: enough for the posts before the
  // macro goes on. A macro's MSG LOOP takes the oldest as its text; what no
  // macro reads runs once the macro has ended, other texts stay queued.
  struct Case {
    const wchar_t* macro;
    bool bLoopTakesFirst;
  } cases[] = {
      {L"CALL HOLD;-;-;-", false},
      {L"CALL HOLD;LOOP;NOTE;-", true},
  };
  for (const Case& c : cases) {
    RecordingWindowRouter router;
    ScriptServices services;
    CShellEnv env(kMaster, &services);
    CShell* shell = env.CreateShell(nullptr, nullptr);
    shell->PostCommand(c.macro);
    services.m_held.Wait();
    shell->PostCommand(L"SAY one");
    shell->PostMessage(nullptr, 0x100A, 5);
    shell->PostCommand(L"SAY two");
    shell->PostCommand(L"SAY three");
    services.m_goOn.Set();
    shell->PostCommand(L"SAY four");
    shell->PostCommand(L"LOOP");
    shell->PostCommand(L"NOTE");
    const std::wstring first = c.bLoopTakesFirst ? L"SHELL " + shell->GetName() + L" RUN SAY one" : L"one";
    EXPECT_EQ(services.TakeNotes(5),
              (std::vector<std::wstring>{first, L"two", L"three", L"four", L"MAIN MAIN POPUP 5"}))
        << c.macro;
    shell->PostMessage(nullptr, 0x1001, 0);
    shell->WaitForEnd();
  }
}

TEST(ShellThread, CommandsPostedBeforeTheMacrosFinishRunBeforeTheShellEnds) {
  // The first post is taken into the queue before FINISH, the second just
  // after it, the third is still in the thread's queue: all three run, in
  // order; what is posted from then on is refused and never runs, and so
  // is the rest of the macro.
  RecordingWindowRouter router;
  ScriptServices services;
  CShellEnv env(kMaster, &services);
  CShell* shell = env.CreateShell(nullptr, nullptr);
  shell->PostCommand(L"CALL HOLD;FINISH;SAY after FINISH");
  services.m_held.Wait();
  shell->PostCommand(L"SAY one");
  shell->PostCommand(L"LATE");
  shell->PostCommand(L"SAY two");
  services.m_goOn.Set();
  shell->WaitForEnd();
  EXPECT_EQ(services.TakeNotes(3), (std::vector<std::wstring>{L"one", L"15", L"two"}));
  EXPECT_EQ(services.NotesLeft(), 0u);
  EXPECT_EQ(shell->PostCommand(L"SAY three"), 15);
}

TEST(ShellThread, PortNotificationsReachTheValueItemThatOwnsTheInput) {
  RecordingWindowRouter router;
  ScriptServices services;
  CShellEnv env(kMaster, &services);
  CShell* shell = env.CreateShell(nullptr, nullptr);
  shell->PostCommand(L"ADDV");
  {
    CSPOut out;
    CShellPortRelay relay(*shell);
    CSPIn in;
    ASSERT_TRUE(in.SetOwner(&relay));
    ASSERT_TRUE(in.Connect(&out));
    shell->PostCommand(L"LOOP");
    out.Lock();
    out.Unlock(true);
    shell->PostCommand(L"NOTE");
    EXPECT_EQ(services.NextNote(), L"VALUE v DATA 0");
    shell->PostCommand(L"LOOP");
    ASSERT_TRUE(out.SetSynchronous(true));
    shell->PostCommand(L"NOTE");
    EXPECT_EQ(services.NextNote(), L"VALUE v SYNC 1");
    out.SetSynchronous(false);
  }
  shell->PostMessage(nullptr, 0x1001, 0);
  shell->WaitForEnd();
}

TEST(ShellThread, DestroyingARunningShellWakesAndEndsIt) {
  RecordingWindowRouter router;
  ScriptServices services;
  CShellEnv env(kMaster, &services);
  auto shell = std::make_unique<CShell>(&env, &services);
  shell->Resume();
  shell->PostCommand(L"LOOP");  // now waiting for a message
  shell.reset();
  EXPECT_EQ(router.Count<master_window::SClose>(), 1u);
}

TEST(ShellThread, DestroyingTheEnvironmentEndsShellsStillRunning) {
  RecordingWindowRouter router;
  ScriptServices services;
  auto env = std::make_unique<CShellEnv>(kMaster, &services);
  CShell* shell = env->CreateShell(nullptr, nullptr);
  shell->PostCommand(L"ADD");
  shell->PostCommand(L"LOOP");
  services.m_looping.Wait();
  ASSERT_EQ(shell->GetRunState(), CShell::kWaiting);
  env.reset();  // must not leave the thread running over freed objects
  EXPECT_EQ(services.m_nDeleted, 1);
  EXPECT_EQ(router.Count<master_window::SClose>(), 1u);
}

// The end by a signal: every shell is told to end without a wait for it,
// here one held in a statement; its macro goes no further, the shell ends
// in its own thread and says so, and no shell is made after.
TEST(ShellThread, StoppingTheShellsEndsThemWithoutWaitingForThem) {
  RecordingWindowRouter router;
  ScriptServices services;
  CShellEnv env(kMaster, &services);
  CShell* shell = env.CreateShell(nullptr, nullptr);
  shell->PostCommand(L"ADD");
  shell->PostCommand(L"CALL HOLD;SAY after");
  services.m_held.Wait();
  env.StopShells();
  EXPECT_EQ(env.CreateShell(nullptr, nullptr), nullptr);
  EXPECT_FALSE(shell->IsEnded());
  EXPECT_FALSE(env.DeleteShell(nullptr));
  services.m_goOn.Set();
  shell->WaitForEnd();
  EXPECT_EQ(router.Count<master_window::SClose>(), 1u);
  EXPECT_EQ(services.m_nDeleted, 1);
  EXPECT_EQ(services.NotesLeft(), 0u);  // nothing said after the HOLD
  EXPECT_TRUE(env.DeleteShell(nullptr));
}

// The end by a signal wakes the waits only once every shell is told, and
// before it takes the environment's lock, which a wait may hold: the
// statement whose wait it ends is the macro's last, and the one behind it,
// which would write a file, never runs.
TEST(ShellThread, AWaitThatTheEndWakesIsTheMacrosLastStatement) {
  RecordingWindowRouter router;
  ScriptServices services;
  CShellEnv env(kMaster, &services);
  const std::filesystem::path out =
      std::filesystem::temp_directory_path() / ("zeq-end-" + std::to_string(::getpid()) + ".txt");
  std::ofstream(out) << "before";
  CShell* shell = env.CreateShell(nullptr, nullptr);
  shell->PostCommand(L"CALL HOLD LOCKED;WRITE " + out.wstring());
  services.m_held.Wait();
  env.StopShells([&] {
    services.m_goOn.Set();
    // Until the shell has gone on: to its end, or to the statement behind.
    for (int i = 0; i < 3000 && !shell->IsEnded() && services.NotesLeft() == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  });
  shell->WaitForEnd();
  EXPECT_EQ(services.NotesLeft(), 0u);
  std::stringstream text;
  text << std::ifstream(out).rdbuf();
  EXPECT_EQ(text.str(), "before");
  std::filesystem::remove(out);
}

// A shell inside EXIT 0 runs the command lines posted before it only when
// it is not told to end meanwhile: by its own Stop or by the environment's.
TEST(ShellThread, AShellToldToEndInsideExitRunsNoCommandLeft) {
  for (bool bByEnvironment : {false, true}) {
    RecordingWindowRouter router;
    ScriptServices services;
    CShellEnv env(kMaster, &services);
    int frame = 0;
    CShell* shell = env.CreateShell(&frame, nullptr);  // held: both posts are taken
    shell->PostCommand(L"CALL FINISH HOLD");
    shell->PostCommand(L"SAY left");
    shell->Resume();
    services.m_held.Wait();
    if (bByEnvironment)
      env.StopShells();
    else
      shell->Stop();
    services.m_goOn.Set();
    shell->WaitForEnd();
    EXPECT_EQ(services.NotesLeft(), 0u) << bByEnvironment;
  }
}

TEST(ShellThread, ChildShellsKnowTheirParent) {
  RecordingWindowRouter router;
  ScriptServices services;
  CShellEnv env(kMaster, &services);
  CShell* parent = env.CreateShell(nullptr, nullptr);
  int frame = 0;
  CShell* child = env.CreateShell(&frame, parent);  // held until its frame is ready
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->GetName().size(), 9u);
  EXPECT_NE(child->GetName(), parent->GetName());
  EXPECT_EQ(child->GetVariable(L"SHELL"), child->GetName() + L" " + parent->GetName());
  EXPECT_EQ(parent->GetVariable(L"#SHELL"), child->GetName());
  EXPECT_EQ(env.FindShell(child->GetName()), child);
  EXPECT_EQ(env.FindShell(L""), parent);
  EXPECT_EQ(env.GetNextShell(parent), child);
  EXPECT_EQ(env.GetNextShell(child), nullptr);

  // A shell that never ran still ends when deleted; the environment's end
  // deletes ended shells only, so both are told to exit first.
  child->PostMessage(nullptr, 0x1001, 0);
  child->Resume();
  parent->PostMessage(nullptr, 0x1001, 0);
  child->WaitForEnd();
  parent->WaitForEnd();
  EXPECT_TRUE(env.DeleteShell(child));
  EXPECT_EQ(env.GetShellCount(), 1);
}

TEST(ShellThread, MessagesNameASenderThatHasEndedSince) {
  RecordingWindowRouter router;
  ScriptServices services;
  CShellEnv env(kMaster, &services);
  int frame = 0;
  CShell* reader = env.CreateShell(&frame, nullptr);  // held: reads nothing yet
  CShell* sender = env.CreateShell(&frame, reader);
  const std::wstring name = sender->GetName();
  reader->PostCommand(L"LOOP");
  reader->PostCommand(L"hello", sender);
  reader->PostCommand(L"NOTE");
  reader->PostCommand(L"LOOP");
  reader->PostTrace(*sender, false);
  reader->PostCommand(L"NOTE");
  // The sender ends and leaves the registry before its messages are read.
  sender->PostMessage(nullptr, 0x1001, 0);
  sender->Resume();
  sender->WaitForEnd();
  ASSERT_TRUE(env.DeleteShell(sender));
  reader->Resume();
  EXPECT_EQ(services.NextNote(), L"SHELL " + name + L" RUN hello");
  EXPECT_EQ(services.NextNote(), L"SHELL " + name + L" DEBUG");
  reader->PostMessage(nullptr, 0x1001, 0);
  reader->WaitForEnd();
}

TEST(ShellEnv, ListsAndGlobals) {
  CShellEnv env(kMaster);
  std::wstring title;
  EXPECT_EQ(env.GetList(1, &title), &env.GetMacroSources());
  EXPECT_EQ(title, L"Shell Macros");
  EXPECT_EQ(env.GetList(2, &title), &env.GetSpuSources());
  EXPECT_EQ(title, L"Signal Processing Units");
  EXPECT_NE(env.GetList(3, &title), nullptr);
  EXPECT_EQ(title, L"Soundfiles");
  EXPECT_EQ(env.GetList(4, &title), nullptr);
  EXPECT_EQ(title, L"<< list 4 not defined >>");

  CMacroCode section(CMacroCode::kMacro, nullptr);
  env.GetMacroSources().Add(L"Main", &section, 0);
  EXPECT_EQ(env.FindMacro(L"MAIN"), &section);
  EXPECT_EQ(env.GetMacroName(&section), L"Main");
  EXPECT_EQ(env.FindSpu(L"Main"), nullptr);
  env.GetMacroSources().RemoveAll();
  EXPECT_FALSE(env.LoadSourceFile(L"/nowhere/zeq.lib", true));  // no loader yet

  env.SetGlobalVariable(L"ROOT", L"/opt/zeq");
  std::wstring root;
  EXPECT_TRUE(env.GetGlobalVariable(L"root", &root));
  EXPECT_EQ(root, L"/opt/zeq");
  env.SetGlobalVariable(L"ROOT", L"");
  EXPECT_FALSE(env.GetGlobalVariable(L"ROOT"));
}

// Sound files and devices as plain records.
class FakeAudio : public CShellEnvHooks {
 public:
  struct SFile {
    std::wstring path;
    uint32_t mode;
    int32_t channels;
    double rate;
    int32_t offset;
    bool inUse = false;
  };
  struct SDevice {
    bool input;
    bool inUse = false;
    bool stopped = false;
  };

  int ParseSampleFormatName(const std::wstring& name) override { return name == L"PCM16" ? 2 : 0; }
  uint32_t ParseSoundfileTypeWord(const std::wstring& word) override {
    return word == L"WAVE" || word == L"wave" ? 0x300u : word == L"QM5" ? 0x200u : 0u;
  }
  void* CreateSoundfile(const std::wstring& path, uint32_t mode, int32_t channels, double rate,
                        std::wstring&) override {
    if (path.starts_with(L"/readonly")) return nullptr;
    return new SFile{path, mode, channels, rate, 0};
  }
  void* OpenSoundfile(const std::wstring& path, uint32_t mode, int32_t channels, double rate, int32_t offset,
                      int* code, std::wstring& problem) override {
    if (path.starts_with(L"/missing")) {
      *code = 46;
      return nullptr;
    }
    if (path.starts_with(L"/corrupt")) {
      problem = L"RIFF header: no WAVE form";
      return nullptr;
    }
    return new SFile{path, mode, channels, rate, offset};
  }
  std::wstring GetSoundfilePath(void* file) override { return static_cast<SFile*>(file)->path; }
  bool CloseSoundfile(void* file, int* pCode) override {
    *pCode = 0;
    return !static_cast<SFile*>(file)->inUse;
  }
  bool GetSoundfileInfo(void* file, SSoundfileInfo& info) override {
    auto* f = static_cast<SFile*>(file);
    info = {f->rate, f->channels, 1000, static_cast<int>(f->mode & 0xFF), f->mode & 0xF00, f->mode & 0xF000};
    info.m_nMissingBytes = f->path.starts_with(L"/cut") ? 96 : 0;
    info.m_nFramesHeld = f->path.starts_with(L"/long") ? 3000000000 : info.m_nFrames;
    return true;
  }
  std::wstring GetSampleFormatName(int code) override { return code == 2 ? L"PCM16" : L""; }
  std::wstring GetSoundfileTypeWord(uint32_t type) override { return type == 0x100 ? L"Binary" : L""; }
  void DeleteSoundfile(void* file) override { delete static_cast<SFile*>(file); }

  void* CreateDeviceNameList(bool input, int) override { return input ? &m_inputNames : &m_outputNames; }
  void* CreateDevice(void* names) override {
    ++m_nDevices;
    return new SDevice{names == &m_inputNames};
  }
  bool IsDeviceInUse(void* device) override { return static_cast<SDevice*>(device)->inUse; }
  void StopDevice(void* device) override { static_cast<SDevice*>(device)->stopped = true; }
  void DeleteDevice(void* device) override {
    --m_nDevices;
    delete static_cast<SDevice*>(device);
  }

  int m_inputNames = 0, m_outputNames = 0;
  int m_nDevices = 0;
};

TEST(ShellEnv, LoadSoundfileWords) {
  RecordingWindowRouter router;
  FakeAudio audio;
  CShellEnv env(kMaster, nullptr, &audio);
  const std::vector<OptionEntry> create = {{L'c', L""}}, readOnly = {{L'R', L""}}, none;
  // The word at fault: the argument refused, or the path when the file is.
  struct Case {
    std::vector<std::wstring> words;
    const std::vector<OptionEntry>* options;
    int code;
    uint32_t mode;
    std::wstring fault;
  } cases[] = {
      {{L"/a.wav", L"0.5", L"1", L"PCM16", L"0"}, &none, 65, 0, L"0.5"},
      {{L"/a.wav", L"8000", L"1 2", L"PCM16", L"0"}, &none, 66, 0, L"1 2"},
      {{L"/a.wav", L"8000", L"0", L"PCM16", L"0"}, &none, 66, 0, L"0"},
      {{L"/a.wav", L"8000", L"1", L"ADPCM", L"0"}, &none, 67, 0, L"ADPCM"},
      {{L"/a.wav", L"8000", L"1", L"PCM16", L"-1"}, &none, 68, 0, L"-1"},
      {{L"/a.wav", L"8000", L"1", L"PCM16", L"AIFF"}, &create, 68, 0, L"AIFF"},
      {{L"/a.wav"}, &create, 2, 0, L""},
      {{L"/readonly/a.wav", L"8000", L"1", L"PCM16", L"WAVE"}, &create, 56, 0, L"/readonly/a.wav"},
      {{L"/missing.wav"}, &none, 46, 0, L"/missing.wav"},
      {{L"/corrupt.wav"}, &none, 247, 0, L"/corrupt.wav"},
      {{L"/c.wav", L"8000", L"2", L"PCM16", L"wave"}, &create, 0, 0x302, L""},
      {{L"/q.sf", L"8000", L"2", L"PCM16", L"QM5"}, &create, 0, 0x202, L""},
      {{L"/raw.pcm", L"16000", L"1", L"PCM16", L"44"}, &readOnly, 0, 0x1102, L""},
      {{L"/own.wav"}, &none, 0, 0x3000, L""},
      {{L"/cut.wav"}, &readOnly, 0, 0x1000, L""},
      {{L"/long.wav"}, &readOnly, 0, 0x1000, L""},
  };
  for (const Case& c : cases) {
    SNamedNode* node = nullptr;
    std::wstring fault;
    EXPECT_EQ(env.LoadSoundfile(c.words, *c.options, &node, nullptr, &fault), c.code) << c.words[0];
    EXPECT_EQ(fault, c.fault) << c.words[0];
    if (c.code != 0) continue;
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(static_cast<FakeAudio::SFile*>(node->m_pValue)->mode, c.mode) << c.words[0];
  }
  // Only the refusal whose code cannot tell the cause has a log line, and
  // the files that load though they are cut short or too long.
  EXPECT_EQ(router.LogLines(),
            (std::vector<std::wstring>{
                L"'corrupt.wav' is not a sound file: RIFF header: no WAVE form",
                L"'cut.wav' is cut short (bytes missing: 96): read as the 1000 frames it holds",
                L"'long.wav' holds 3000000000 frames: read as its first 1000, those past them are out of reach"}));
  // A loaded file is given back whatever the other words say.
  SNamedNode* first = env.FindSoundfile(L"/c.wav");
  SNamedNode* again = nullptr;
  EXPECT_EQ(env.LoadSoundfile(std::vector<std::wstring>{L"/c.wav", L"x", L"y", L"z", L"w"}, create, &again), 0);
  EXPECT_EQ(again, first);

  static_cast<FakeAudio::SFile*>(first->m_pValue)->inUse = true;
  EXPECT_EQ(env.UnloadSoundfile(L"/c.wav"), 0);
  static_cast<FakeAudio::SFile*>(first->m_pValue)->inUse = false;
  EXPECT_EQ(env.UnloadSoundfile(L"/c.wav"), 1);
  EXPECT_EQ(env.FindSoundfile(L"/c.wav"), nullptr);
  EXPECT_EQ(env.UnloadSoundfile(L"/c.wav"), 0);
}

TEST(ShellEnv, CurrentSoundfileVariables) {
  FakeAudio audio;
  CShellEnv env(kMaster, nullptr, &audio);
  CShell shell(&env, nullptr);
  SNamedNode* node = nullptr;
  ASSERT_EQ(env.LoadSoundfile(std::vector<std::wstring>{L"/raw.pcm", L"22050", L"2", L"PCM16", L"0"},
                              std::vector<OptionEntry>{{L'r', L""}}, &node),
            0);
  int code = 0;
  shell.SetVariable(L"CSF", L"/raw.pcm");
  ASSERT_TRUE(shell.LockCurrentSoundfile(&code));
  EXPECT_EQ(shell.GetCurrentSoundfile(), node->m_pValue);
  EXPECT_EQ(shell.GetVariable(L"CSFH"), L"22050 2 1000 PCM16 Binary Read");
  EXPECT_EQ(shell.UnlockCurrentSoundfile(7), 7);
  EXPECT_EQ(shell.GetCurrentSoundfile(), nullptr);

  shell.SetVariable(L"CSF", L"/other.wav");
  EXPECT_FALSE(shell.LockCurrentSoundfile(&code));
  EXPECT_EQ(code, 108);
  EXPECT_EQ(shell.GetVariable(L"CSF"), L"");
  EXPECT_EQ(shell.GetVariable(L"CSFH"), L"");
}

TEST(ShellEnv, OneOutputDeviceAtATimeUnlessStillInUse) {
  FakeAudio audio;
  {
    CShellEnv env(kMaster, nullptr, &audio);
    env.InitAudioDevices(0);
    EXPECT_EQ(env.GetDeviceNameList(true), &audio.m_inputNames);
    env.AcquireAudioDevice(false);
    env.AcquireAudioDevice(true);
    env.AcquireAudioDevice(true);
    EXPECT_EQ(env.GetDeviceCount(), 3);
    env.AcquireAudioDevice(false);  // replaces the first output device
    EXPECT_EQ(env.GetDeviceCount(), 3);
    // A device that still plays is kept next to the new one.
    auto* playing = static_cast<FakeAudio::SDevice*>(env.AcquireAudioDevice(false));
    playing->inUse = true;
    env.AcquireAudioDevice(false);
    EXPECT_EQ(env.GetDeviceCount(), 4);
    EXPECT_FALSE(playing->stopped);
    env.ReleaseAudioDevice(playing);
    EXPECT_EQ(env.GetDeviceCount(), 3);
  }
  EXPECT_EQ(audio.m_nDevices, 0);  // the environment's end deletes the rest
}

}  // namespace
