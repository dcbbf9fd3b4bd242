/*
 * Tests the breakpoint list by itself, on local lists rather than the process's one. Flag words
 * are compared as whole numbers: 0x10000 for present, plus 0x20000 when enabled, plus the line.
 * The cases go from single operations through tagged rows and the refresh of a source built by
 * hand to two threads changing one list while a third reads it.
 */
#include "debugger/breakpoint_list.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

namespace bf = breakpoint_flags;

TEST(BreakpointList, AddToggleEnableRemoveByExactFileName) {
  CBreakpointList list;
  EXPECT_TRUE(list.Add(L"/m/a.mac", 4));
  EXPECT_FALSE(list.Add(L"/m/a.mac", 4));  // one per line
  EXPECT_TRUE(list.Add(L"/m/A.mac", 4));   // another file: names are case-sensitive
  EXPECT_TRUE(list.Add(L"/m/a.mac", 0));
  EXPECT_FALSE(list.Add(L"/m/a.mac", -1));
  EXPECT_FALSE(list.Add(L"", 1));
  // This is 0x10000, the first index that does not fit into the 16 line bits.
  EXPECT_FALSE(list.Add(L"/m/a.mac", bf::kLastLine + 1));

  ASSERT_TRUE(list.Find(L"/m/a.mac", 4));
  EXPECT_EQ(list.Find(L"/m/a.mac", 4)->m_nFlags, 0x30004u);
  EXPECT_FALSE(list.Find(L"/M/a.mac", 4));

  EXPECT_TRUE(list.Toggle(L"/m/a.mac", 4));
  EXPECT_EQ(list.Find(L"/m/a.mac", 4)->m_nFlags, 0x10004u);  // still there, disabled
  EXPECT_TRUE(list.Toggle(L"/m/a.mac", 4));
  EXPECT_TRUE(list.Find(L"/m/a.mac", 4)->IsEnabled());
  EXPECT_TRUE(list.SetEnabled(L"/m/A.mac", 4, false));
  // Repeated on purpose: setting the same state again still returns true and, unlike Toggle, flips
  // nothing back.
  EXPECT_TRUE(list.SetEnabled(L"/m/A.mac", 4, false));
  EXPECT_FALSE(list.Find(L"/m/A.mac", 4)->IsEnabled());
  EXPECT_FALSE(list.Toggle(L"/m/a.mac", 5));
  EXPECT_FALSE(list.SetEnabled(L"/m/a.mac", 5, true));

  // The order is that of the Add calls; toggling and disabling move nothing.
  const std::vector<SBreakpoint> all = {
      {L"/m/a.mac", 0x30004}, {L"/m/A.mac", 0x10004}, {L"/m/a.mac", 0x30000}};
  EXPECT_EQ(list.GetAll(), all);
  EXPECT_EQ(list.GetFile(L"/m/a.mac"), (std::vector<SBreakpoint>{all[0], all[2]}));

  EXPECT_TRUE(list.Remove(L"/m/a.mac", 4));
  EXPECT_FALSE(list.Remove(L"/m/a.mac", 4));
  EXPECT_EQ(list.GetAll(), (std::vector<SBreakpoint>{all[1], all[2]}));
  list.RemoveAll();
  EXPECT_TRUE(list.GetAll().empty());
}

TEST(BreakpointList, TaggedRowsBecomeTheFilesBreakpoints) {
  CBreakpointList list;
  list.Add(L"f", 0);
  list.Add(L"g", 1);
  list.Add(L"f", 2);
  list.Toggle(L"f", 2);
  list.Add(L"f", 9);  // beyond the rows shown
  // Row 0 is untagged and loses its breakpoint, row 1 gets a new one at the end of the list, and
  // row 2 keeps its disabled one. The entry of g stays, although row 1 is tagged for f.
  list.MatchRows(L"f", {false, true, true, false});
  EXPECT_EQ(list.GetAll(), (std::vector<SBreakpoint>{
                               {L"g", 0x30001}, {L"f", 0x10002}, {L"f", 0x30009}, {L"f", 0x30001}}));
}

TEST(BreakpointList, RefreshPlacesTheFilesBreakpointsAndMarksItsLines) {
  SourceFile source(L"m.mac");
  source.m_pLines = std::make_unique<NamedList>(true);
  for (const wchar_t* pszLine : {L"[MACRO m]", L"// why", L"x = 1", L"done:", L"END"})
    source.m_pLines->Add(pszLine, nullptr, 0);
  // One flag word for each of the five lines, since Refresh marks only as many lines as there are
  // words.
  source.m_lineFlags.Reset(5);
  source.m_lineFlags.Set(4, bf::kPresent);  // left from an earlier refresh
  CBreakpointList list;
  list.Add(L"other", 0);
  list.Add(L"m.mac", 1);
  list.Add(L"M.mac", 1);
  list.Add(L"m.mac", 3);
  list.Toggle(L"m.mac", 3);
  list.Add(L"m.mac", 0);

  EXPECT_TRUE(list.Refresh(source));
  // 0 -> 1 -> 2, merging with the one from line 1; 3 -> 4, disabled.
  EXPECT_EQ(list.GetAll(), (std::vector<SBreakpoint>{
                               {L"other", 0x30000}, {L"m.mac", 0x30002}, {L"M.mac", 0x30001}, {L"m.mac", 0x10004}}));
  std::vector<uint32_t> lineFlags;
  for (int64_t nLine = 0; nLine < 5; ++nLine) lineFlags.push_back(source.m_lineFlags.Get(nLine));
  EXPECT_EQ(lineFlags, (std::vector<uint32_t>{0, 0, 0x30000, 0, 0x10000}));
  // Both breakpoints are at rest now, so a second refresh changes nothing.
  EXPECT_FALSE(list.Refresh(source));

  // A prepared library has no lines to place breakpoints on.
  SourceFile library(L"other");
  EXPECT_FALSE(list.Refresh(library));
  EXPECT_TRUE(list.Find(L"other", 0));
}

// Shells toggle breakpoints from their own threads while a view reads the
// list: nothing is lost and nothing torn (the thread sanitizer watches).
TEST(BreakpointList, ConcurrentTogglesFromTwoThreads) {
  CBreakpointList list;
  constexpr int kLines = 64;
  // With two threads each line is flipped 402 times, which leaves it enabled as it began. The last
  // round is number 200, an even one, so it adds.
  constexpr int kRounds = 201;
  for (int nLine = 0; nLine < kLines; ++nLine) list.Add(L"shared.mac", nLine);
  auto toggler = [&](const wchar_t* pszOwn) {
    for (int nRound = 0; nRound < kRounds; ++nRound)
      for (int nLine = 0; nLine < kLines; ++nLine) {
        list.Toggle(L"shared.mac", nLine);
        // Adding and removing makes the vector grow and shift while the other thread searches it.
        if (nRound % 2 == 0)
          list.Add(pszOwn, nLine);
        else
          list.Remove(pszOwn, nLine);
      }
  };
  std::thread first(toggler, L"first.mac");
  std::thread second(toggler, L"second.mac");
  // Each GetAll gives a copy, so the inner loop runs without the lock while the toggling goes on.
  for (int nRead = 0; nRead < 100; ++nRead)
    for (const SBreakpoint& breakpoint : list.GetAll()) ASSERT_TRUE(breakpoint.m_nFlags & bf::kPresent);
  first.join();
  second.join();
  // Each line was flipped an even number of times; each own file's last
  // round added.
  const std::vector<SBreakpoint> shared = list.GetFile(L"shared.mac");
  ASSERT_EQ(shared.size(), size_t(kLines));
  for (const SBreakpoint& breakpoint : shared) EXPECT_TRUE(breakpoint.IsEnabled()) << breakpoint.GetLine();
  EXPECT_EQ(list.GetFile(L"first.mac").size(), size_t(kLines));
  EXPECT_EQ(list.GetFile(L"second.mac").size(), size_t(kLines));
}

}  // namespace
