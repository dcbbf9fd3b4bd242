/*
 * Tests the link functions on a real loaded macro and its shell, with the process's own breakpoint
 * list. The cases follow a breakpoint from the list onto the source's flag words, by an explicit
 * refresh and by the loaded hook, and then take options and breakpoints through a settings file in
 * a temporary folder.
 */
#include "debugger/breakpoint_links.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "debugger/breakpoint_list.h"
#include "debugger/shell_debugger.h"
#include "debugger/trace_window.h"
#include "library/interpreter/interpreter_test_support.h"
#include "platform/text/utf8.h"
#include "shell/language/source_registry.h"

namespace {

namespace fs = std::filesystem;

// A loaded macro, a shell and its debugger (without a trace window); the
// process's breakpoints are emptied before and after.
class BreakpointLinksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_BreakpointList.RemoveAll();
    // Line indexes: 0 is the macro's head, 1 a comment, 2 "x = 1", 3 a label, 4 "EXIT 0".
    // Breakpoints on 0 and 1 end up on 2, those on 3 on 4.
    ASSERT_TRUE(m_fixture.Load("[MACRO m]\n// why\nx = 1\ndone:\nEXIT 0\n"));
    m_pDebugger = std::make_unique<CShellDebugger>(*m_fixture.Start(), nullptr);
  }
  void TearDown() override { g_BreakpointList.RemoveAll(); }
  SourceFile& Source() { return *m_fixture.Env().GetSources().FindSourceFile(m_fixture.Path()); }

  // Declared before m_pDebugger and so destroyed after it, as the debugger works on this fixture's
  // shell.
  CInterpreterFixture m_fixture;
  std::unique_ptr<CShellDebugger> m_pDebugger;
};

TEST_F(BreakpointLinksTest, RefreshMovesBreakpointsOntoStatementsTheShellSees) {
  const std::wstring path = m_fixture.Path();
  g_BreakpointList.Add(path, 1);
  g_BreakpointList.Add(path, 3);
  g_BreakpointList.Toggle(path, 3);
  EXPECT_FALSE(IsBreakpointLine(Source(), 1));

  // Another spelling of the name is another file.
  std::wstring other = path;
  other.back() = L'C';
  RefreshBreakpoints(*m_pDebugger, &other);
  EXPECT_FALSE(IsBreakpointLine(Source(), 2));

  RefreshBreakpoints(*m_pDebugger, &path);
  EXPECT_TRUE(IsBreakpointLine(Source(), 2));
  EXPECT_FALSE(IsBreakpointLine(Source(), 4));  // disabled
  EXPECT_FALSE(IsBreakpointLine(Source(), 99));
  EXPECT_EQ(g_BreakpointList.GetFile(path), (std::vector<SBreakpoint>{{path, 0x30002}, {path, 0x10004}}));

  g_BreakpointList.Toggle(path, 4);
  RefreshBreakpoints(*m_pDebugger, nullptr);
  EXPECT_TRUE(IsBreakpointLine(Source(), 4));
}

TEST_F(BreakpointLinksTest, ASourceLoadedAgainGetsItsBreakpointsAtOnce) {
  const std::wstring path = m_fixture.Path();
  g_BreakpointList.Add(path, 3);
  SetSourceLoadedHook(&ApplyBreakpointsOnLoad);
  const bool bLoaded = m_fixture.Load("[MACRO m]\n// why\nx = 1\ndone:\nEXIT 0\n");
  // Taken off before the ASSERT, which may leave the test early, so the hook cannot stay set for
  // later tests.
  SetSourceLoadedHook(nullptr);
  ASSERT_TRUE(bLoaded);
  EXPECT_TRUE(IsBreakpointLine(Source(), 4));
  EXPECT_EQ(g_BreakpointList.GetFile(path), (std::vector<SBreakpoint>{{path, 0x30004}}));
}

TEST_F(BreakpointLinksTest, SettingsGoBesideTheProgramAndComeBack) {
  const fs::path root = fs::temp_directory_path() / ("zeq-dbglinks-" + std::to_string(::getpid()));
  fs::create_directories(root);
  m_fixture.Env().SetGlobalVariable(L"ROOT", platform::FromUtf8(root.string()));
  m_pDebugger->Options().m_bRun = true;
  m_pDebugger->SetView(4);
  m_pDebugger->FloatingPlacement() = {5, 6, 7, 8};
  g_BreakpointList.Add(L"a.mac", 0);
  SaveDebuggerSettings(*m_pDebugger);
  EXPECT_TRUE(fs::exists(root / "Zeq.DBg"));

  CShellDebugger fresh(*m_fixture.Start(), nullptr);
  // Emptied so that the entry checked below can only have come from the file.
  g_BreakpointList.RemoveAll();
  LoadDebuggerSettings(fresh);
  EXPECT_TRUE(fresh.AreSettingsLoaded());
  EXPECT_TRUE(fresh.Options().m_bRun);
  EXPECT_FALSE(fresh.Options().m_bErr);
  EXPECT_EQ(fresh.GetView(), 4);
  EXPECT_EQ(fresh.FloatingPlacement().m_nHeight, 8);
  EXPECT_EQ(g_BreakpointList.GetAll(), (std::vector<SBreakpoint>{{L"a.mac", 0x30000}}));
  fs::remove_all(root);

  // Without ROOT the program keeps no file.
  m_fixture.Env().SetGlobalVariable(L"ROOT", L"");
  LoadDebuggerSettings(fresh);
  EXPECT_FALSE(fresh.AreSettingsLoaded());
  // Still set from the earlier load, because a failed read is not applied.
  EXPECT_TRUE(fresh.Options().m_bRun);
}

}  // namespace
