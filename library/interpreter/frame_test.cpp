/*
 * Runs frames over one small macro and checks the order of statements, the locals, the inline
 * commands and the lifetimes. The fixture loads the macro anew for each test, and NextText turns
 * each step of a frame into a string to compare. Use counts and references are checked by
 * destroying frames in the middle of a test.
 */
#include "library/interpreter/frame.h"

#include <gtest/gtest.h>

#include "shell/items/shell_instance.h"
#include "shell/language/source_registry.h"

namespace {

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NamedList constants(true);
    // The section yields four statements: a at index 0, b at 1 under the label "here", c at 2, and
    // a last one without words.
    ASSERT_TRUE(m_registry.LoadSourceTable({L"[MACRO m]", L"a", L"here: b", L"c"}, constants, nullptr));
    m_pCode = m_registry.FindMacro(L"m");
  }

  std::wstring NextText(CFrame& frame) {
    const MacroStatement* pStatement = nullptr;
    // "<end>" means that NextStatement returned false, while "<exit>" is a real statement with an
    // empty word list.
    if (!frame.NextStatement(pStatement)) return L"<end>";
    return pStatement->m_words.empty() ? L"<exit>" : pStatement->m_words[0].m_strText;
  }

  CSourceRegistry m_registry;
  CMacroCode* m_pCode = nullptr;
};

TEST_F(FrameTest, RunsItsStatementsThenEnds) {
  auto root = CFrame::CreateRoot(m_pCode);
  EXPECT_EQ(m_pCode->GetUseCount(), 1u);
  EXPECT_EQ(NextText(*root), L"a");
  root->SetInlineCommand(L"inline words", 0);
  EXPECT_EQ(NextText(*root), L"inline words");  // before the next ordinary statement, once
  EXPECT_EQ(NextText(*root), L"b");
  // The index is 2 after b. The refused -1 does not change it, so c comes next.
  EXPECT_FALSE(root->SetIndex(-1));
  EXPECT_EQ(NextText(*root), L"c");
  EXPECT_EQ(NextText(*root), L"<exit>");
  EXPECT_EQ(NextText(*root), L"<end>");
  // Asked again, because running out sets the index to -1 and the frame must stay ended.
  EXPECT_EQ(NextText(*root), L"<end>");
  root.reset();
  EXPECT_EQ(m_pCode->GetUseCount(), 0u);
}

// From its start until the frame's next statement the inline command is
// known as running, on the line of the statement it came after.
TEST_F(FrameTest, AnInlineCommandRunsUntilTheNextStatement) {
  auto root = CFrame::CreateRoot(m_pCode);
  std::wstring error;
  EXPECT_EQ(NextText(*root), L"a");
  const int32_t nLine = root->GetLine();
  ASSERT_TRUE(root->ParseInline(L"x := 1", error));
  // Parsing only queues the command; it counts as running once NextStatement has handed it out.
  EXPECT_EQ(root->GetRunningInline(), nullptr);
  NextText(*root);
  ASSERT_NE(root->GetRunningInline(), nullptr);
  EXPECT_EQ(*root->GetRunningInline(), L"x := 1");
  EXPECT_EQ(root->GetLine(), nLine);
  EXPECT_EQ(NextText(*root), L"b");
  EXPECT_EQ(root->GetRunningInline(), nullptr);
  EXPECT_EQ(root->GetLine(), nLine + 1);
}

TEST_F(FrameTest, SubroutineFramesShareOrOwnLocals) {
  auto root = CFrame::CreateRoot(m_pCode);
  root->GetLocals().Set(L"x", L"1");
  EXPECT_EQ(root->PushAtLabel(L"nowhere", true), nullptr);
  // The label is written "here" in the source, so this also checks that case is ignored. The jump
  // sets the index to 1, and b runs first.
  auto shared = root->PushAtLabel(L"HERE", true);
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(NextText(*shared), L"b");
  shared->GetLocals().Set(L"x", L"2");
  shared.reset();
  EXPECT_EQ(root->GetLocals().Get(L"x"), L"2");  // the caller's own table, still there
  auto own = root->PushMacro(m_pCode, false);
  EXPECT_EQ(own->GetLocals().Get(L"x"), L"");
  // Pop deletes the frame itself, so the unique_ptr has to let go first or the frame would be
  // deleted twice.
  EXPECT_EQ(own.release()->Pop(), root.get());
}

TEST_F(FrameTest, ParsedInlineCommandsReportTheirErrors) {
  auto root = CFrame::CreateRoot(m_pCode);
  std::wstring error;
  EXPECT_FALSE(root->ParseInline(L"a := b := c", error));
  EXPECT_NE(error.find(L"invalid multiple assignments"), std::wstring::npos);
  // A failed parse queues nothing, so the first ordinary statement follows.
  EXPECT_EQ(NextText(*root), L"a");
}

TEST_F(FrameTest, AMethodFrameKeepsItsInstanceAlive) {
  auto root = CFrame::CreateRoot(m_pCode);
  auto* instance = new CShellInstance(nullptr, nullptr);
  auto method = std::make_unique<CFrame>(m_pCode, instance, root.get());
  EXPECT_FALSE(instance->Release());  // the item goes; the frame still holds it
  method->GetInstance()->GetMembers().Set(L"m", L"still here");
  EXPECT_EQ(method->GetInstance()->GetMembers().Get(L"m"), L"still here");
  // Gives back the last reference while root, its caller, still exists.
  method.reset();
}

}  // namespace
