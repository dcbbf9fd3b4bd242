#include "shell/core/shell.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "platform/memory/allocation_probe.h"
#include "shell/core/return_codes.h"
#include "shell/core/recording_debugger_test_support.h"
#include "shell/core/shell_env.h"
#include "shell/core/shell_services.h"
#include "shell/core/shell_test_support.h"
#include "shell/items/fake_item_test_support.h"
#include "shell/items/shell_instance.h"
#include "shell/values/num_matrix.h"
#include "shell/values/sp_out.h"

namespace {

// Takes no text for a number: only kept numbers read.
constexpr VariableTable::TextNumberReader kNoNumberText = [](std::wstring_view, double&) { return false; };

// Stands in for frames and the executor.
class FakeServices : public CShellServices {
 public:
  VariableTable* GetLocalVariables(CShell&) override { return m_bFrame ? &m_locals : nullptr; }
  VariableTable* GetInstanceVariables(CShell&) override { return m_bFrame && m_bInstance ? &m_self : nullptr; }
  bool HasFrame(CShell&) override { return m_bFrame; }
  CItem* MakeTableFromMatrix(CShell& shell, const CNumMatrix&) override {
    return new CFakeSharedItem(&shell, CShell::kTable);
  }
  CItem* MakeFileNameTable(CShell& shell, const std::vector<std::wstring>& names) override {
    if (m_bOutOfMemory) throw std::bad_alloc();
    m_fileNames.push_back(names);
    return new CFakeSharedItem(&shell, CShell::kTable);
  }

  bool m_bFrame = false;
  bool m_bInstance = false;
  bool m_bOutOfMemory = false;  // making a table fails as a full memory would
  VariableTable m_locals, m_self;
  std::vector<std::vector<std::wstring>> m_fileNames;
};

// A shell whose thread never runs: its texts, variables and items are
// worked on from the test's thread.
class IdleShell : public ::testing::Test {
 protected:
  IdleShell() : m_env(5, &m_services), m_shell(&m_env, &m_services) {
    RegisterTestItemKinds();
    m_shell.SetName(L"X0000ABCD");
  }
  ~IdleShell() override {
    while (SItemNode* node = m_shell.GetItemTable().GetHead()) m_shell.DeleteItem(node);
  }

  std::wstring Text(uint32_t message, uintptr_t wParam, const void* sender,
                    std::optional<shell_msg::Payload> payload = std::nullopt) {
    platform::ThreadMessage msg{message, wParam, reinterpret_cast<intptr_t>(sender)};
    if (payload) msg.payload = std::make_unique<platform::TypedPayload<shell_msg::Payload>>(std::move(*payload));
    return m_shell.MakeMessageText(msg);
  }
  std::wstring Text(uint32_t message, shell_msg::Payload payload, const void* sender) {
    return Text(message, 0, sender, std::move(payload));
  }
  // An item that lives as long as the fixture, past the shell's last deletion.
  CFakeItem& Fake(int nType) { return *m_fakes.emplace_back(std::make_unique<CFakeItem>(nType)); }

  std::vector<std::unique_ptr<CFakeItem>> m_fakes;
  RecordingWindowRouter m_router;
  FakeServices m_services;
  CShellEnv m_env;
  CShell m_shell;
};

TEST_F(IdleShell, MessageTexts) {
  CFakeItem &menu = Fake(CShell::kMenu), &value = Fake(CShell::kValue), &display = Fake(CShell::kDisplay),
            &other = Fake(CShell::kMenu);
  CItem* ip = new CFakeSharedItem(&m_shell, CShell::kIp);
  m_shell.AddItem(L"m", &menu, 0);
  m_shell.AddItem(L"v", &value, 0);
  m_shell.AddItem(L"d", &display, 0);
  m_shell.AddItem(L"net", ip, 0);
  CItem* conv = new CFakeSharedItem(&m_shell, CShell::kDdeConv);
  m_shell.AddItem(L"conv", conv, 0);
  display.m_pReportsFor = &menu;

  struct Case {
    uint32_t message;
    uintptr_t wParam;
    const void* sender;
    std::wstring expected;
    std::optional<shell_msg::Payload> payload = std::nullopt;
  } cases[] = {
      {0x100A, 203, nullptr, L"MAIN MAIN POPUP 203"},
      {0x1018, 0, nullptr, L"MAIN MAIN CLOSE 0"},
      {0x1016, 0, nullptr, L"MAIN MAIN RESTORE 0"},
      {0x1005, 5, &menu, L"MENU m UPDATE 5"},
      {0x1006, 0xFFFFFFFF, &value, L"VALUE v COMMAND -1"},
      {0x1007, 0, &value, L"VALUE v VALUE a b", shell_msg::SText{L"a b"}},
      {0x1011, 0, &menu, L"MENU m CELLEDITEDTAB cell", shell_msg::SText{L"cell"}},
      {0x100D, 0, &menu, L"MENU m CANCEL -1", shell_msg::SKey{27}},
      {0x100D, 0, &menu, L"MENU m KEY 65652 CF5", shell_msg::SKey{0x74, true}},
      {0x100D, 0, &menu, L"MENU m KEY 131137 A", shell_msg::SKey{'A', false, true}},
      {0x1022, 0, &value, L"VALUE v WHEEL -7864311 -120 1 0 1 0", shell_msg::SWheel{-120, true, false, true, false}},
      {0x1022, 0, &value, L"VALUE v WHEEL 7864326 120 0 1 0 1", shell_msg::SWheel{120, false, true, false, true}},
      {0x1021, 4, &display, L"MENU m MSCOMMAND 4"},  // a dialog display reports for its MENU item
      {0x1013, 1, &value, L"VALUE v STOP 1"},
      {0x102D, 7, ip, L"IP net SEND 7"},
      {0x102F, 0, ip, L"IP net ERROR refused", shell_msg::SText{L"refused"}},
      {0x102B, 0, conv, L"DDECONV conv EXIT"},
      {0x102B, 0, ip, L""},  // only a DDECONV item's conversation ends
      {0x101C, 0, &m_shell, L"SHELL X0000ABCD DEBUG", shell_msg::STraceRequest{L"X0000ABCD", true}},
      {0x101C, 0, &other, L"SHELL X00000001 DEBUG", shell_msg::STraceRequest{L"X00000001"}},
      {0x1005, 1, &other, L""},  // not an item of this shell
      {0x102F, 0, &other, L"", shell_msg::SText{L"lost"}},
      {0x1003 - 3, 0, nullptr, L""},  // not a shell message
  };
  for (const Case& c : cases)
    EXPECT_EQ(Text(c.message, c.wParam, c.sender, c.payload), c.expected) << std::hex << c.message;

  EXPECT_EQ(Text(0x1001, 0, nullptr), L"");
  EXPECT_EQ(m_shell.GetRunState(), CShell::kExiting);
  EXPECT_EQ(m_shell.PostMessage(nullptr, 0x1005, 0), 0);  // an exiting shell takes no posts
  EXPECT_EQ(m_shell.PostCommand(L"x"), 15);
  // RUN is refused once exiting.
  EXPECT_EQ(Text(0x1002, shell_msg::SCommandLine{L"X0000ABCD", L"late"}, &m_shell), L"");
}

TEST_F(IdleShell, DroppedFilesBecomeATableItem) {
  CFakeItem& menu = Fake(CShell::kMenu);
  m_shell.AddItem(L"m", &menu, 0);
  const shell_msg::SDroppedFiles files{{L"/tmp/a.wav", L"/tmp/b c.wav"}};
  EXPECT_EQ(Text(0x102A, files, nullptr), L"MAIN MAIN DROPFILE T#0");
  EXPECT_EQ(Text(0x102A, files, &menu), L"MENU m DROPFILE T#1");
  EXPECT_NE(m_shell.FindItem(L"T#1", CShell::kTable), nullptr);
  EXPECT_EQ(m_services.m_fileNames, (std::vector<std::vector<std::wstring>>(2, files.m_paths)));
  EXPECT_EQ(Text(0x102A, 0, &menu), L"");  // no names, no table

  // Empty names are left out; posted names stay queued until the shell ends
  // and go with its queue.
  EXPECT_FALSE(m_shell.PostDroppedFiles({L"", L""}, &menu));
  EXPECT_TRUE(m_shell.PostDroppedFiles({L"", L"/tmp/a.wav"}, &menu));
}

// Runs out of memory on every message it is offered.
class CMessageFailingItem : public CFakeItem {
 public:
  CMessageFailingItem(int nType, bool bReports) : CFakeItem(nType), m_bReports(bReports) {}
  bool OnMessage(CShell&, const platform::ThreadMessage&) override { throw std::bad_alloc(); }
  bool ReportOutOfMemory(CShell&) override {
    ++m_nReported;
    return m_bReports;
  }
  const bool m_bReports;  // tells the macro as its error
  int m_nReported = 0;
};

// Between statements no statement's net is: an item that runs out of memory
// taking a socket's event reports it as its error, or the message is
// dropped, as one whose text cannot be made is; once memory allows, one line
// says how many were, and the shell goes on with the next message.
TEST_F(IdleShell, MemoryRunningOutWhileTakingAMessageEndsNothing) {
  const platform::ThreadId self = platform::CurrentThreadId();
  auto& reporting = static_cast<CMessageFailingItem&>(
      *m_fakes.emplace_back(std::make_unique<CMessageFailingItem>(CShell::kIp, true)));
  auto& silent = static_cast<CMessageFailingItem&>(
      *m_fakes.emplace_back(std::make_unique<CMessageFailingItem>(CShell::kWave, false)));
  CFakeItem& menu = Fake(CShell::kMenu);
  auto take = [&](uint32_t message, std::unique_ptr<platform::MessagePayload> payload = nullptr) {
    ASSERT_TRUE(platform::PostThreadMessage(self, message, 0, 0, std::move(payload)));
    m_shell.ReceiveMessage(false);
  };

  m_shell.AddItem(L"net", &reporting, 0);
  take(shell_msg::kSocketEvent);
  EXPECT_EQ(reporting.m_nReported, 1);
  m_shell.DeleteItem(m_shell.FindItemNode(L"net"));
  m_shell.AddItem(L"w", &silent, 0);
  take(shell_msg::kSocketEvent);
  EXPECT_EQ(silent.m_nReported, 1);
  m_shell.AddItem(L"m", &menu, 0);
  m_services.m_bOutOfMemory = true;
  take(shell_msg::kDropFile, std::make_unique<platform::TypedPayload<shell_msg::Payload>>(
                                 shell_msg::SDroppedFiles{{L"/tmp/a.wav"}}));
  m_services.m_bOutOfMemory = false;
  take(shell_msg::kDropFile, std::make_unique<platform::TypedPayload<shell_msg::Payload>>(
                                 shell_msg::SDroppedFiles{{L"/tmp/b.wav"}}));
  EXPECT_EQ(m_services.m_fileNames, (std::vector<std::vector<std::wstring>>{{L"/tmp/b.wav"}}));
  // A message for the macro (an ERROR, an ADVISEDATA) whose text memory
  // cannot hold, as a test has it.
  platform::RefuseAllocations(platform::EAllocationSite::kShellMessage, 1);
  take(shell_msg::kRestore);
  take(shell_msg::kMaximize);
  m_shell.TakeQueuedMessage();
  m_shell.TakeQueuedMessage();
  EXPECT_EQ(m_shell.GetVariable(L"#MSG"), L"MAIN MAIN MAXIMIZE 0");
  // Each drop told as the next message comes.
  ASSERT_TRUE(m_router.WaitForLines(3));
  EXPECT_EQ(m_router.LogLines(), std::vector<std::wstring>(3, L"memory ran out: 1 message was dropped"));
}

TEST_F(IdleShell, DebugKeysNeverReachARunningMacro) {
  CFakeItem& menu = Fake(CShell::kMenu);
  m_shell.AddItem(L"m", &menu, 0);
  constexpr shell_msg::SKey kCtrlD{'D', true}, kCtrlB{'B', true};
  EXPECT_NE(Text(0x100D, kCtrlD, &menu), L"");  // no frame runs: an ordinary key
  m_services.m_bFrame = true;
  EXPECT_EQ(Text(0x100D, kCtrlD, &menu), L"");
  // The second press asks for the debugger; without a factory there is none.
  EXPECT_EQ(Text(0x100D, kCtrlD, &menu), L"SHELL X0000ABCD DEBUG");
  EXPECT_EQ(m_shell.GetDebugger(), nullptr);
  EXPECT_EQ(Text(0x100D, kCtrlB, &menu), L"");
  EXPECT_EQ(Text(0x100D, kCtrlB, &menu), L"");  // Ctrl+B never opens it

  // With one, the second press makes it and stops the macro; from then on
  // the item's messages are reported to it.
  CRecordingDebuggerScope debuggerScope;
  EXPECT_EQ(Text(0x100D, kCtrlD, &menu), L"");
  EXPECT_EQ(Text(0x100D, shell_msg::SKey{'A'}, &menu), L"MENU m KEY 65 a");  // another key: counting starts again
  EXPECT_EQ(m_shell.GetDebugger(), nullptr);
  EXPECT_EQ(Text(0x100D, kCtrlD, &menu), L"");
  EXPECT_EQ(Text(0x100D, kCtrlD, &menu), L"SHELL X0000ABCD DEBUG");
  EXPECT_NE(m_shell.GetDebugger(), nullptr);
  EXPECT_EQ(Text(0x100D, shell_msg::SKey{'A'}, &menu), L"MENU m KEY 65 a");
  EXPECT_EQ(CRecordingDebugger::Lines(),
            (std::vector<std::wstring>{L"break", L"trace debug key detected -> enter debug mode",
                                       L"watch m:2 SHELL X0000ABCD DEBUG", L"watch m:2 MENU m KEY 65 a"}));
  // A shell that may not debug refuses a debugger it has.
  m_shell.SetDebugAllowed(false);
  EXPECT_FALSE(m_shell.EnterDebugMode(true, nullptr));
}

TEST_F(IdleShell, VariableScopes) {
  FakeServices& s = m_services;
  auto* inst = new CShellInstance(&m_shell, nullptr);
  m_shell.AddItem(L"inst", inst, 0);
  VariableTable& members = inst->GetMembers();
  struct Case {
    bool frame, instance;
    const wchar_t* name;
    VariableTable* table;
    const wchar_t* stored;
  } cases[] = {
      {true, true, L"@x", &m_env.GetGlobalVariables(), L"x"},
      {true, true, L"#x", &s.m_locals, L"x"},
      {true, true, L"&x", &s.m_self, L"x"},
      {true, true, L"x", &m_shell.GetShellVariables(), L"x"},
      {false, false, L"#x", &m_shell.GetShellVariables(), L"#x"},  // no frame: the shell's own
      {true, false, L"&x", &m_shell.GetShellVariables(), L"&x"},   // no instance
      {false, false, L"inst.m", &members, L"m"},
      {false, false, L"inst.&m", &members, L"m"},
  };
  for (const Case& c : cases) {
    s.m_bFrame = c.frame;
    s.m_bInstance = c.instance;
    m_shell.SetTopFrame(c.frame ? &s : nullptr);  // any frame: the services say what it holds
    m_shell.SetVariable(c.name, L"1");
    EXPECT_EQ(c.table->Get(c.stored), L"1") << c.name;
    EXPECT_EQ(m_shell.GetVariable(c.name), L"1") << c.name;
    m_shell.SetVariableNumber(c.name, 0.5);
    EXPECT_EQ(c.table->Get(c.stored), L"0.5") << c.name;
    double number = 0.0;
    EXPECT_TRUE(m_shell.ReadVariableNumber(c.name, number, kNoNumberText)) << c.name;
    EXPECT_EQ(number, 0.5) << c.name;
    m_shell.SetVariable(c.name, L"");
    EXPECT_EQ(c.table->Get(c.stored), L"") << c.name;
    EXPECT_FALSE(m_shell.ReadVariableNumber(c.name, number, kNoNumberText)) << c.name;
  }
  m_shell.SetTopFrame(nullptr);
  // A member of something that is no INSTANCE item sets nothing.
  m_shell.AddItem(L"tab", new CFakeSharedItem(&m_shell, CShell::kTable), 0);
  m_shell.SetVariable(L"tab.m", L"1");
  EXPECT_EQ(m_shell.GetVariable(L"tab.m"), L"");
  EXPECT_EQ(m_shell.GetShellVariables().GetCount(), 0);
}

TEST_F(IdleShell, ReturnCodeVariablesFollowTheCodeUntilAssigned) {
  EXPECT_EQ(m_shell.GetVariable(L"RC"), L"");  // no statement ran yet
  m_shell.SetReturnCode(-12);
  EXPECT_EQ(m_shell.GetVariable(L"rc"), L"-12");
  EXPECT_EQ(m_shell.GetVariable(L"Emsg"), GetRCMessage(-12));
  // A number is read from the code's text.
  double number = 0.0;
  EXPECT_TRUE(
      m_shell.ReadVariableNumber(L"RC", number, [](std::wstring_view text, double&) { return text == L"-12"; }));
  m_shell.SetVariableNumber(L"RC", 4);
  EXPECT_EQ(m_shell.GetVariable(L"RC"), L"4");
  EXPECT_EQ(m_shell.GetVariable(L"EMSG"), GetRCMessage(-12));
  m_shell.SetVariable(L"RC", L"mine");
  EXPECT_EQ(m_shell.GetVariable(L"RC"), L"mine");
  EXPECT_EQ(m_shell.GetVariable(L"EMSG"), GetRCMessage(-12));
  m_shell.SetVariable(L"EMSG", L"");
  EXPECT_EQ(m_shell.GetVariable(L"EMSG"), L"");
  m_shell.SetReturnCode(0);
  EXPECT_EQ(m_shell.GetVariable(L"RC"), L"0");
  EXPECT_EQ(m_shell.GetVariable(L"EMSG"), L"");
  EXPECT_EQ(m_shell.GetShellVariables().GetCount(), 0);
}

// A command's own words for its code stand in EMSG while the statement's
// code stands: a later statement reads them, and its own code ends them,
// even the same code.
TEST_F(IdleShell, ADetailStandsForItsCodeUntilTheNextStatementsCode) {
  m_shell.BeginStatement();
  m_shell.SetReturnDetail(247, L"'a.wav' is not a sound file: RIFF header: no WAVE form");
  m_shell.SetReturnCode(247);
  m_shell.SetReturnCode(247);  // the statement's end sets it once more
  EXPECT_EQ(m_shell.GetVariable(L"RC"), L"247");
  EXPECT_EQ(m_shell.GetVariable(L"EMSG"), L"'a.wav' is not a sound file: RIFF header: no WAVE form");
  m_shell.BeginStatement();
  EXPECT_EQ(m_shell.GetVariable(L"EMSG"), L"'a.wav' is not a sound file: RIFF header: no WAVE form");
  m_shell.SetReturnCode(247);
  EXPECT_EQ(m_shell.GetVariable(L"EMSG"), GetRCMessage(247));
  // A detail for another code than the one the statement ends with is none.
  m_shell.BeginStatement();
  m_shell.SetReturnDetail(247, L"no WAVE form");
  m_shell.SetReturnCode(316);
  EXPECT_EQ(m_shell.GetVariable(L"EMSG"), GetRCMessage(316));
  m_shell.SetReturnCode(0);
  EXPECT_EQ(m_shell.GetVariable(L"EMSG"), L"");
}

TEST_F(IdleShell, GeneratedItemNames) {
  std::wstring name;
  std::vector<std::wstring> tables;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(m_shell.MakeUniqueItemName(nullptr, name, CShell::kTable));
    m_shell.AddItem(name, new CFakeSharedItem(&m_shell, CShell::kTable), 0);
    tables.push_back(name);
  }
  EXPECT_EQ(tables, (std::vector<std::wstring>{L"T#0", L"T#1", L"T#2"}));
  m_shell.DeleteItem(m_shell.FindItemNode(L"T#1"));
  const std::wstring star = L"*";
  ASSERT_TRUE(m_shell.MakeUniqueItemName(&star, name, CShell::kTable));
  EXPECT_EQ(name, L"T#3");  // counters only grow

  m_shell.AddItem(L"T#5", new CFakeSharedItem(&m_shell, CShell::kTable), 0);
  for (const wchar_t* expected : {L"T#4", L"T#6"}) {  // a taken name is skipped
    ASSERT_TRUE(m_shell.MakeUniqueItemName(nullptr, name, CShell::kTable));
    EXPECT_EQ(name, expected);
    m_shell.AddItem(name, new CFakeSharedItem(&m_shell, CShell::kTable), 0);
  }
  const std::wstring taken = L"t#0";  // item names ignore case
  EXPECT_FALSE(m_shell.MakeUniqueItemName(&taken, name, CShell::kTable));
  const std::wstring fresh = L"fresh";
  EXPECT_TRUE(m_shell.MakeUniqueItemName(&fresh, name, CShell::kTable));
  EXPECT_EQ(name, L"fresh");

  for (int i = 0; i < 32; ++i) m_shell.MakeUniqueItemName(nullptr, name, CShell::kNumericTemp);
  EXPECT_EQ(name, L"N#1F");
  m_shell.MakeUniqueItemName(nullptr, name, CShell::kDdeConv);
  EXPECT_EQ(name, L"DDE#0");
  EXPECT_FALSE(m_shell.MakeUniqueItemName(nullptr, name, 1));
}

TEST_F(IdleShell, NumericTemporaries) {
  std::wstring name;
  EXPECT_FALSE(m_shell.AddNumericTemp(name, CNumMatrix()));
  ASSERT_TRUE(m_shell.AddNumericTemp(name, CNumMatrix(2.5)));
  EXPECT_EQ(name, L"N#0");
  EXPECT_EQ(m_shell.GetItemTable().GetHead()->m_nFlags & 0xFF, 0x8Eu);

  m_shell.SetVariable(L"x", name, true);
  EXPECT_EQ(m_shell.GetVariable(L"x"), L"2.5");
  EXPECT_EQ(m_shell.FindItemNode(name), nullptr);

  m_shell.SetDepth(3);
  ASSERT_TRUE(m_shell.AddNumericTemp(name, CNumMatrix(4, 2)));
  m_shell.SetVariable(L"y", name, true);
  EXPECT_EQ(m_shell.GetVariable(L"y"), L"T#0");  // a larger matrix becomes a temporary table
  SItemNode* table = m_shell.FindItemNode(L"T#0", CShell::kTable);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->m_nFlags, (3u << 8) | 0x82u);
  m_shell.SetVariable(L"z", L"N#7", true);  // names no temporary: kept as it is
  EXPECT_EQ(m_shell.GetVariable(L"z"), L"N#7");
}

TEST_F(IdleShell, OutputPortsByItemAndPortName) {
  CSPOut valuePort, spuPort;
  CFakeItem &value = Fake(CShell::kValue), &spu = Fake(CShell::kSpu);
  value.m_pPort = &valuePort;
  spu.m_pPort = &spuPort;
  spu.m_strPort = L"out";
  m_shell.AddItem(L"v", &value, 0);
  m_shell.AddItem(L"s", &spu, 0);
  m_shell.AddItem(L"t", new CFakeSharedItem(&m_shell, CShell::kTable), 0);
  bool bSpu = true;
  int type = 0;
  EXPECT_EQ(m_shell.FindOutPort(L"v.anything", &bSpu, &type), &valuePort);
  EXPECT_FALSE(bSpu);
  EXPECT_EQ(type, CShell::kValue);
  EXPECT_EQ(m_shell.FindOutPort(L"s.out", &bSpu, &type), &spuPort);
  EXPECT_TRUE(bSpu);
  EXPECT_EQ(m_shell.FindOutPort(L"s", &bSpu, &type), nullptr);
  EXPECT_EQ(m_shell.FindOutPortByName(L"t.x", &type), nullptr);
  EXPECT_EQ(type, CShell::kTable);
  EXPECT_EQ(m_shell.FindOutPort(L"none.x", nullptr, nullptr), nullptr);
}

TEST_F(IdleShell, ItemReferenceExpansion) {
  CFakeItem &table = Fake(CShell::kTable), &value = Fake(CShell::kValue);
  table.m_strName = L"t";
  table.m_strCount = L"12";
  m_shell.AddItem(L"t", &table, 0);
  m_shell.AddItem(L"v", &value, 0);
  // Macro text in marker form: ~ [ ] stand for their markers here.
  auto marked = [](std::wstring text) {
    for (wchar_t& c : text) c = c == L'~' ? 2 : c == L'[' ? 3 : c == L']' ? 4 : c;
    return text;
  };
  struct Case {
    const wchar_t* text;
    bool firstBracket;
    const wchar_t* expected;
  } cases[] = {
      {L"~t", false, L"TABLE"},
      {L"a ~t b", false, L"a TABLE b"},
      {L"~t[]", false, L"12"},
      {L"t[?]", false, L"TABLE"},
      {L"t[]+1", false, L"12+1"},
      {L"~missing", false, L"*"},
      {L"~missing[]", false, L"-1"},
      {L"~v,~t.x", false, L"VALUE,TABLE.x"},
      {L"~t[ a , ,b]", false, L"t(a,*,b)"},
      {L"x=t[1]", false, L"x=t(1)"},
      {L"t[1] t[2]", true, L"t\x03" L"1\x04 t(2)"},  // the first bracket is the command's own
      {L"~t[~t[],[x]]", false, L"t(12,[x])"},
      // A bracket that refers to nothing is the character again, except in
      // a target, whose brackets the assignment reads.
      {L"[x]", false, L"[x]"},  // no name in front
      {L"F1 [Hz]", false, L"F1 [Hz]"},
      {L"x]y", false, L"x]y"},
      {L"a [ b", false, L"a [ b"},
      {L"t[1] [x]", true, L"t\x03" L"1\x04 \x03x\x04"},
      {L"~missing[1]", false, L""},
      {L"pre ~t[1,2,3,4,5,6,7,8,9]", false, L"pre t(1,2,3,4,5,6,7,8,9)"},
      {L"pre ~t[1,2,3,4,5,6,7,8,9,10] post", false, L"pre "},  // too many arguments stop
      {L"pre t[1 post", false, L"pre "},                        // so does a missing bracket
  };
  for (const Case& c : cases) {
    std::wstring result;
    m_shell.ExpandItemReferences(marked(c.text), result, c.firstBracket);
    EXPECT_EQ(result, c.expected) << c.text;
  }
}

}  // namespace
