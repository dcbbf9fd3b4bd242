/*
 * Checks the attribute readers of INSTANCE, DDECONV and IP items against fake views with fixed or
 * test-set answers. Each test runs a table of argument lists and expected texts through one
 * reader, by keyword, prefix and position, and also asks for the description with a count of -1
 * and no arguments.
 */
#include "shell/items/link_item_attributes.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "shell/core/shell.h"
#include "shell/core/shell_services.h"
#include "shell/core/variable_table.h"

namespace {

// The readers take the calling shell; these views need nothing of it.
CShell& Caller() {
  // The shell is given the address of services, which is built first and so, as a static,
  // destroyed last.
  static CShellServices services;
  static CShell shell(nullptr, &services);
  return shell;
}

class FakeInstance : public CInstanceView {
 public:
  std::vector<std::wstring> GetClassChain() const override { return m_chain; }
  // Looks only in the one class asked, under the key class::method, so walking the chain is left
  // to the reader.
  bool FindMethod(const std::wstring& className, const std::wstring& method, std::wstring& prefix) const override {
    auto it = m_methods.find(className + L"::" + method);
    if (it == m_methods.end()) return false;
    prefix = it->second;
    return true;
  }
  VariableTable* GetMembers() const override { return &m_members; }
  CShell* GetOwnerShell() const override { return nullptr; }
  int32_t GetShareCount() const override { return 2; }

  std::vector<std::wstring> m_chain;
  std::map<std::wstring, std::wstring> m_methods;
  mutable VariableTable m_members;
};

std::wstring Read(const CInstanceView& instance, std::vector<std::wstring> args) {
  // Starts empty for every call, as the reader may leave it unassigned: !VARIABLE without a name
  // gives empty text for this reason.
  std::wstring text;
  ReadInstanceAttribute(Caller(), text, static_cast<int>(args.size()), args.data(), instance);
  return text;
}

TEST(InstanceAttribute, ClassChainMembersAndMethods) {
  FakeInstance instance;
  instance.m_chain = {L"C", L"B", L"A"};
  // run stands in both C and A with different prefixes, so the expected public shows that the
  // search starts at the instance's own class; base stands only in A and shows that it goes on to
  // the end of the chain.
  instance.m_methods = {{L"C::run", L"public_"}, {L"B::hide", L"private_"}, {L"A::run", L"private_"},
                        {L"A::base", L"protected_"}};
  instance.m_members.Set(L"count", L"12");
  // The name 7 lies just past the keyword positions 0 to 6, so a lone 7 reaches this variable,
  // while 3 and 5 give SHELL and USERS.
  instance.m_members.Set(L"7", L"seven");
  struct Case {
    std::vector<std::wstring> args;
    const wchar_t* text;
  } cases[] = {
      {{L"!CLASS"}, L"C"},           {{L"!PARENT"}, L"B"},          {{L"!BASE"}, L"A"},
      {{L"!BASE", L"a"}, L"1"},      {{L"!BASE", L"D"}, L"0"},      {{L"!MEMBER", L"hide"}, L"private"},
      {{L"!MEMBER", L"run"}, L"public"}, {{L"!MEMBER", L"base"}, L"protected"}, {{L"!MEMBER", L"none"}, L""},
      {{L"3"}, L"X00000000"},        {{L"5"}, L"2"},                {{L"7"}, L"seven"},
      {{L"count"}, L"12"},           {{L"&count"}, L"12"},          {{L"!VARIABLE", L"&count"}, L"12"},
      {{L"!VARIABLE"}, L""},         {{L"count", L"x"}, L""},
  };
  for (const Case& c : cases) EXPECT_EQ(Read(instance, c.args), c.text) << c.args[0];
  std::wstring text;
  ReadInstanceAttribute(Caller(), text, -1, nullptr, instance);
  EXPECT_EQ(text, L"class=C, shell=X00000000, users=2, parent=B, base=A");
  // A chain of one class has no parent and is its own base; the description then leaves out both.
  instance.m_chain = {L"Solo"};
  EXPECT_EQ(Read(instance, {L"!PARENT"}), L"");
  EXPECT_EQ(Read(instance, {L"!BASE"}), L"Solo");
  ReadInstanceAttribute(Caller(), text, -1, nullptr, instance);
  EXPECT_EQ(text, L"class=Solo, shell=X00000000, users=2");
}

class FakeConversation : public CDdeConvView {
 public:
  std::wstring GetService() const override { return L"Excel"; }
  std::wstring GetTopic() const override { return L"Sheet1"; }
  std::wstring GetFormats() const override { return L"TEXT CSV"; }
  int32_t GetAdviseCount() const override { return static_cast<int32_t>(m_links.size()); }
  bool GetAdvise(int32_t n, SAdvise& advise) const override {
    if (n < 0 || n >= GetAdviseCount()) return false;
    advise = m_links[static_cast<size_t>(n)];
    return true;
  }
  int32_t FindLoop(uint64_t) const override { return -1; }
  std::vector<SAdvise> m_links;
};

TEST(DdeConvAttribute, KeywordsAndAdviseLinks) {
  FakeConversation conversation;
  // The second field is a position in TEXT XLTABLE CSV UNICODETEXT, so 0 shows as TEXT and 2 as
  // CSV. The empty value of the second link leaves a blank at the end of its expected text.
  conversation.m_links = {{L"R1C1", 0, true, L"42"}, {L"R2C2", 2, false, L""}};
  struct Case {
    std::vector<std::wstring> args;
    const wchar_t* text;
  } cases[] = {
      {{L"!SERVICE"}, L"Excel"}, {{L"1"}, L"Sheet1"},            {{L"!SERVICEF"}, L"TEXT CSV"},
      {{L"!ADVISE"}, L"2"},      {{L"!ADV", L"0"}, L"R1C1 TEXT 1 42"}, {{L"3", L"1"}, L"R2C2 CSV 0 "},
      {{L"!ADV", L"x"}, L"R1C1 TEXT 1 42"}, {{L"!ADV", L"2"}, L""}, {{L"4"}, L""},
  };
  for (const Case& c : cases) {
    std::wstring text;
    ReadDdeConvAttribute(Caller(), text, static_cast<int>(c.args.size()), c.args.data(),
                         conversation);
    EXPECT_EQ(text, c.text) << c.args[0];
  }
  std::wstring text;
  ReadDdeConvAttribute(Caller(), text, -1, nullptr, conversation);
  EXPECT_EQ(text, L"service=Excel, topic=Sheet1, formats=TEXT CSV, advice-count=2");
}

class FakeLink : public CIpView {
 public:
  std::wstring GetLocalAddress() const override { return L"127.0.0.1"; }
  int32_t GetLocalPort() const override { return 4000; }
  std::wstring GetRemoteAddress() const override { return L"10.0.0.2"; }
  int32_t GetRemotePort() const override { return 80; }
  int32_t GetBufferCount() const override { return 2; }
  // Two different sizes show which buffer is read: NBYTES must give 512, that of buffer 1.
  int32_t GetReceivedBuffer(int32_t n) const override { return n == 1 ? 512 : n == 2 ? 16 : 0; }
  bool IsConnected() const override { return true; }
  int32_t GetLastCode() const override { return 0; }
  std::wstring GetLastError() const override { return L"ok"; }
};

TEST(IpAttribute, KeywordsAndDescription) {
  FakeLink link;
  // !R fits RADDR, RPORT, READY and RC alike and is expected to give 0, the answer of RC, which 7
  // selects by position.
  struct Case {
    std::vector<std::wstring> args;
    const wchar_t* text;
  } cases[] = {
      {{L"!LADDR"}, L"127.0.0.1"}, {{L"!LP"}, L"4000"}, {{L"2"}, L"10.0.0.2"}, {{L"!RPORT"}, L"80"},
      {{L"!NBUF"}, L"2"},          {{L"!NBY"}, L"512"}, {{L"!READY"}, L"1"},   {{L"7"}, L"0"},
      {{L"!EMSG"}, L"ok"},         {{L"9"}, L""},       {{L"!R"}, L"0"},
  };
  for (const Case& c : cases) {
    // Must be fresh for each case: position 9 assigns nothing and would otherwise show the text of
    // the case before.
    std::wstring text;
    ReadIpAttribute(Caller(), text, static_cast<int>(c.args.size()), c.args.data(), link);
    EXPECT_EQ(text, c.text) << c.args[0];
  }
  std::wstring text;
  ReadIpAttribute(Caller(), text, -1, nullptr, link);
  EXPECT_EQ(text, L"local=127.0.0.1(4000), remote=10.0.0.2(80), buffers=2,512, connected=yes, last-error=0 (ok)");
}

}  // namespace
