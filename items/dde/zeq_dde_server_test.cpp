/*
 * Drives the DDE server through an in-memory transport, so that topics, items, formats, status
 * texts and executes can be checked without a real conversation. The fixture creates the server on
 * that transport, and the tests then call the server's handler methods directly and decode what
 * comes back. Two tests without the fixture take the command line built from an executed text
 * through encoding and word splitting, the path it takes to the master shell. Tests that need a
 * shell attach a local environment and detach it before it goes out of scope, because the
 * fixture's server outlives it.
 */
#include "items/dde/zeq_dde_server.h"

#include <gtest/gtest.h>

#include "items/dde/dde_formats.h"
#include "shell/core/shell.h"
#include "shell/core/shell_env.h"
#include "shell/core/shell_messages.h"
#include "shell/core/shell_test_support.h"
#include "shell/language/command_words.h"
#include "shell/language/macro_markers.h"

namespace {

class FakeTransport : public platform::DdeServerTransport {
 public:
  // Records the service name even when it refuses, and touches the error text only on a refusal,
  // which Create is expected to pass on as its status.
  bool Start(const std::wstring& name, platform::DdeServerHandler*, std::wstring& error) override {
    if (refuse) error = L"taken";
    service = name;
    return !refuse;
  }
  void Stop() override { ++stops; }
  void PostAdvise(const std::wstring& topic, const std::wstring& item) override { advised += topic + L"|" + item + L";"; }

  bool refuse = false;
  std::wstring service;
  std::wstring advised;
  int stops = 0;
};

class ZeqDdeServer : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_server.Create(L"zeq", &m_transport)); }

  // A refusal comes back as a marker text, so that it cannot be taken for an empty answer. The
  // format decides the decoder by exact spelling: UNICODETEXT is read as wide text, anything else
  // as TEXT.
  std::wstring Request(const std::wstring& topic, const std::wstring& item, const wchar_t* format = L"TEXT") {
    std::string data;
    if (!m_server.OnRequest(1, topic, item, format, data)) return L"<refused>";
    return std::wstring(format) == L"UNICODETEXT" ? dde_format::DecodeUnicodeText(data)
                                                  : dde_format::DecodeText(data);
  }

  // Declared before the server and therefore destroyed after it; the server was given its address
  // in SetUp.
  FakeTransport m_transport;
  CZeqDDEServer m_server;
};

TEST_F(ZeqDdeServer, SystemTopicListsTopicsItemsAndFormats) {
  EXPECT_EQ(m_transport.service, L"zeq");
  EXPECT_EQ(Request(L"System", L"Topics"), L"System\tZEQ");
  EXPECT_EQ(Request(L"System", L"SysItems"), L"TopicItemList\tFormats\tTopics\tSysItems");
  // The shared items answer for the topic that added them last.
  EXPECT_EQ(Request(L"System", L"TopicItemList"), L"TopicItemList\tFormats\tCommandList");
  EXPECT_EQ(Request(L"ZEQ", L"Formats"), L"TEXT\tUNICODETEXT");
  EXPECT_EQ(m_server.GetLastStatus(), L"Request ZEQ|Formats");
  // Topic and item match in any case, while the status keeps the client's own spelling of the
  // item.
  EXPECT_EQ(Request(L"system", L"topics", L"UNICODETEXT"), L"System\tZEQ");
  EXPECT_EQ(m_server.GetLastStatus(), L"System topic request: topics");
}

TEST_F(ZeqDdeServer, CommandListIsATextItem) {
  EXPECT_EQ(Request(L"ZEQ", L"CommandList"), L"OPEN");
  EXPECT_EQ(Request(L"zeq", L"commandlist"), L"OPEN");
  // Poked in one format and read back in the other: the item holds text, not the bytes of a
  // format.
  EXPECT_TRUE(m_server.OnPoke(L"ZEQ", L"CommandList", L"UNICODETEXT", dde_format::EncodeUnicodeText(L"Grüße")));
  EXPECT_EQ(Request(L"ZEQ", L"CommandList"), L"Grüße");
  // Five characters and the closing null make 6 bytes. The literal is split before the e, which
  // would otherwise be read as one more hex digit of the escape.
  EXPECT_EQ(dde_format::EncodeText(L"Grüße"), std::string("Gr\xfc\xdf" "e\0", 6));
  std::string data = "untouched";
  EXPECT_TRUE(m_server.OnRequest(1, L"ZEQ", L"CommandList", L"CSV", data)) << "a format outside the list answers";
  EXPECT_EQ(data, "untouched");
  EXPECT_EQ(Request(L"ZEQ", L"Nothing"), L"<refused>");
  EXPECT_EQ(m_server.GetLastStatus(), L"Request ZEQ|Nothing failed");
  EXPECT_FALSE(m_server.OnPoke(L"ZEQ", L"Nothing", L"TEXT", "x"));
  EXPECT_EQ(m_server.GetLastStatus(), L"Poke ZEQ|Nothing failed");
}

TEST_F(ZeqDdeServer, ExecutesAndAdviseChecksByTopic) {
  EXPECT_TRUE(m_server.OnExecute(L"ZEQ", L"WRITELOG hi")) << "acknowledged even without a master shell";
  EXPECT_FALSE(m_server.OnExecute(L"System", L"x"));
  EXPECT_EQ(m_server.GetLastStatus(), L"Exec failed");
  EXPECT_TRUE(m_server.HasTopic(L"system"));
  EXPECT_FALSE(m_server.HasTopic(L"other"));
  EXPECT_TRUE(m_server.CanAdvise(L"ZEQ", L"CommandList", L"TEXT"));
  // Advise is stricter than a request here: a format outside the list is turned down instead of
  // answered without data.
  EXPECT_FALSE(m_server.CanAdvise(L"ZEQ", L"CommandList", L"CSV"));
  EXPECT_EQ(m_server.GetLastStatus(), L"Can't advise on ZEQ|CommandList");
}

// The executed text reaches the master shell as one word, exactly, whether
// the shell runs the command line (quotes only) or compiles it (INTERPRET).
TEST(ZeqDdeServerCommand, ExecutedTextArrivesAsOneWord) {
  for (const std::wstring executed :
       {L"WRITELOG hi", L"x := 'SYSTEM touch y'", L"WRITELOG $x $(EVAL 1+2) [a] ~b `c", L""}) {
    for (bool bQuotesOnly : {true, false}) {
      std::wstring line = CZeqDDEServer::MasterCommand(executed);
      EncodeSpecialChars(line, bQuotesOnly);
      std::vector<CommandWord> words;
      // An assertion that ends the test, since the lines below index both words. The empty text
      // counts too: it must still arrive as a quoted second word.
      ASSERT_EQ(SplitCommandWords(line, words), 2u) << line;
      EXPECT_EQ(words[0].m_strText, L"DDE");
      EXPECT_TRUE(words[1].IsQuoted());
      EXPECT_EQ(words[1].m_strText, executed);
    }
  }
}

// An execute is read as that line of a macro file is: its comment goes, and
// never reaches past it.
TEST(ZeqDdeServerCommand, ExecutedTextIsReadAsAMacroFileLine) {
  // A double slash starts a comment even inside a web address, so the first text ends at its
  // colon. An unclosed block comment runs to the end, a closed one leaves a blank between its
  // neighbours, and outer blanks go. Slashes behind backquotes start no comment. A text that is
  // all comment still gives two words, the second empty.
  struct Case {
    const wchar_t* executed;
    const wchar_t* statement;
  } cases[] = {
      {L"WRITELOG url http://x.org/a // not comment", L"WRITELOG url http:"},
      {L"  WRITELOG a /* b", L"WRITELOG a"},
      {L"WRITELOG c", L"WRITELOG c"},
      {L"WRITELOG d/*x*/e */ f", L"WRITELOG d e */ f"},
      {L"WRITELOG '`/`/ kept'", L"WRITELOG '`/`/ kept'"},
      {L"// all comment", L""},
  };
  for (const Case& c : cases) {
    std::wstring line = CZeqDDEServer::MasterCommand(c.executed);
    EncodeSpecialChars(line, true);
    std::vector<CommandWord> words;
    ASSERT_EQ(SplitCommandWords(line, words), 2u) << line;
    EXPECT_EQ(words[1].m_strText, c.statement) << c.executed;
  }
}

TEST_F(ZeqDdeServer, AnExecuteNoMasterShellTakesIsNotAcknowledged) {
  RecordingWindowRouter router;
  CShellEnv env(1);
  m_server.SetEnvironment(&env);
  CShell* shell = env.CreateShell(nullptr, nullptr);
  // The global variable MASTER names the shell that is to take executed commands.
  env.SetGlobalVariable(L"MASTER", shell->GetName());
  EXPECT_TRUE(m_server.OnExecute(L"ZEQ", L"WRITELOG taken"));
  shell->PostMessage(nullptr, shell_msg::kExit, 0);
  // Waits for the shell to end; without it the next execute could still reach a running shell and
  // the result would depend on timing.
  shell->WaitForEnd();
  EXPECT_FALSE(m_server.OnExecute(L"ZEQ", L"WRITELOG refused"));
  env.SetGlobalVariable(L"MASTER", L"X00000000");
  EXPECT_FALSE(m_server.OnExecute(L"ZEQ", L"WRITELOG lost")) << "no master shell would run it";
  // The environment is a local of this test, so the server must let go of it first.
  m_server.SetEnvironment(nullptr);
}

// An answer in TEXT that loses characters is logged once per item and
// conversation, however often a client polls it; UNICODETEXT loses none.
TEST_F(ZeqDdeServer, ALossyTextAnswerIsLoggedOncePerItemAndConversation) {
  RecordingWindowRouter router;
  CShellEnv env(1);
  m_server.SetEnvironment(&env);
  ASSERT_TRUE(m_server.OnPoke(L"ZEQ", L"CommandList", L"UNICODETEXT", dde_format::EncodeUnicodeText(L"a \u2192 b")));
  std::string data;
  // Eight TEXT requests in two conversations and two spellings of one item: the first in
  // conversation 1 and the first in conversation 2 are logged, the other six are repeats.
  for (uint32_t conversation : {1u, 1u, 2u, 1u})
    for (const wchar_t* item : {L"CommandList", L"commandlist"}) {
      EXPECT_TRUE(m_server.OnRequest(conversation, L"ZEQ", item, L"UNICODETEXT", data));
      EXPECT_TRUE(m_server.OnRequest(conversation, L"ZEQ", item, L"TEXT", data));
      EXPECT_EQ(data, std::string("a ? b\0", 6));
    }
  // Ending a conversation forgets what was logged for it, so the next lossy answer in conversation
  // 1 gives the third line.
  m_server.OnDisconnect(1);
  EXPECT_TRUE(m_server.OnRequest(1, L"ZEQ", L"CommandList", L"TEXT", data)) << "after its conversation ended";
  EXPECT_TRUE(m_server.OnRequest(3, L"System", L"Topics", L"TEXT", data)) << "a list that loses nothing";
  const std::wstring line = L"DDE answer ZEQ|CommandList in TEXT: \u2192 (U+2192) is not in windows-1252 and went as ?";
  EXPECT_EQ(router.LogLines(), (std::vector<std::wstring>{line, line, line}));
  m_server.SetEnvironment(nullptr);
}

TEST_F(ZeqDdeServer, CreateOnceAndShutdownStopsTheTransport) {
  FakeTransport other;
  EXPECT_FALSE(m_server.Create(L"again", &other));
  m_server.Shutdown();
  EXPECT_EQ(m_transport.stops, 1);
  CZeqDDEServer refused;
  other.refuse = true;
  EXPECT_FALSE(refused.Create(L"zeq", &other));
  // The transport's own error text becomes the server's status.
  EXPECT_EQ(refused.GetLastStatus(), L"taken");
}

TEST(DdeFormats, StandardAndRegisteredNames) {
  EXPECT_EQ(dde_format::Register(L"text"), 1u);
  EXPECT_EQ(dde_format::Register(L"UNICODETEXT"), 13u);
  const uint32_t csv = dde_format::Register(L"CSV");
  // Registered clipboard formats start at 0xC000 on Windows; standard ones such as text (1) keep
  // their fixed small numbers.
  EXPECT_GE(csv, 0xC000u);
  EXPECT_EQ(dde_format::Register(L"csv"), csv);
  EXPECT_EQ(dde_format::Name(csv), L"CSV");
  EXPECT_EQ(dde_format::Name(2), L"BITMAP");
  EXPECT_EQ(dde_format::Name(0), L"");
  // As little-endian 16-bit units this is a, b, null, c; decoding stops at the null and drops the
  // c.
  EXPECT_EQ(dde_format::DecodeUnicodeText(std::string("a\0b\0\0\0c\0", 8)), L"ab");
}

}  // namespace
