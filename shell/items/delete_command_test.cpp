/*
 * Exercises deletion at two levels: the DELETE command with its options and return codes, and the
 * shell's DeleteItemNode, which removes one node or, given a null node, sweeps out temporaries.
 * Fake items log their Destroy calls to a shared list, so tests can check which objects were
 * destroyed and in what order, apart from which names are still in the shell. The sweep tests set
 * the shell's depth before adding items, because an item's depth at creation decides when it may
 * go.
 */
#include "shell/items/delete_command.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <string>
#include <vector>

#include "shell/core/shell.h"
#include "shell/core/recording_debugger_test_support.h"
#include "shell/core/shell_env.h"
#include "shell/core/shell_services.h"
#include "shell/core/shell_test_support.h"
#include "shell/items/fake_item_test_support.h"
#include "shell/items/numeric_temp.h"
#include "shell/values/num_matrix.h"

namespace {

// The debugger's view of deletions.
bool HasWatch(const std::wstring& line) {
  std::vector<std::wstring> lines = CRecordingDebugger::Lines();
  return std::find(lines.begin(), lines.end(), L"watch " + line) != lines.end();
}

// A display-like item: its graphs go with it.
class CContainerItem : public CFakeItem {
 public:
  CContainerItem() : CFakeItem(CShell::kDisplay) {}
  void Destroy(CShell& shell) override {
    // Member nodes are dropped, not deleted, so the members' own Destroy is not run and they do
    // not appear in the log. This removes other nodes from the shell while it is still deleting
    // the container.
    for (CItem* member : m_members) shell.DropItemNode(shell.FindItemByValue(member));
    CFakeItem::Destroy(shell);
  }
  std::vector<CItem*> m_members;
};

// Holds a shell with fake items and a recording debugger. The member order matters: services and
// environment are built before the shell that points to them, and members are destroyed in
// reverse, so the shell goes before the fakes and the log it may still refer to. The destructor
// empties the item table first.
class Deletion : public ::testing::Test {
 protected:
  Deletion() : m_env(5, &m_services), m_shell(&m_env, &m_services) {
    RegisterTestItemKinds();
    m_shell.EnterDebugMode(false, nullptr);
  }
  ~Deletion() override {
    while (SItemNode* node = m_shell.GetItemTable().GetHead()) m_shell.DeleteItem(node);
  }
  // An item that outlives the shell's deletions; its Destroy calls are logged.
  template <class T = CFakeItem, class... Args>
  T& Fake(Args... args) {
    auto item = std::make_unique<T>(args...);
    item->m_pLog = &m_destroyed;
    // The reference is taken before the pointer is moved into m_fakes; it stays valid because the
    // object itself does not move when the vector grows.
    T& ref = *item;
    m_fakes.push_back(std::move(item));
    return ref;
  }
  SItemNode* Add(const wchar_t* name, CItem& item, uint32_t flags = 0) { return m_shell.AddItem(name, &item, flags); }
  int Delete(std::initializer_list<const wchar_t*> names, std::vector<OptionEntry> options = {}) {
    // Word 0 is the command word, which DeleteCommand skips, so the names start at index 1.
    std::vector<CommandWord> words{{CommandWord::kPlain, L"DELETE"}};
    for (const wchar_t* name : names) words.push_back({CommandWord::kPlain, name});
    return DeleteCommand(m_shell, words, options);
  }
  bool Has(const wchar_t* name) { return m_shell.FindItemNode(name) != nullptr; }

  std::vector<std::unique_ptr<CFakeItem>> m_fakes;
  std::vector<CItem*> m_destroyed;
  RecordingWindowRouter m_router;
  CRecordingDebuggerScope m_debuggerScope;
  CShellServices m_services;
  CShellEnv m_env;
  CShell m_shell;
};

TEST_F(Deletion, CommandCodes) {
  CFakeItem &v = Fake(CShell::kValue), &p = Fake(CShell::kValue), &spu = Fake(CShell::kSpu);
  Add(L"v", v);
  Add(L"p", p, CShell::kProtectedFlag);
  Add(L"spu", spu);
  // From now on this item refuses to go with code 373, and a soft deletion turns that into 374.
  spu.m_nRefusal = 373;
  struct Case {
    std::initializer_list<const wchar_t*> names;
    std::vector<OptionEntry> options;
    int code;
  } cases[] = {
      {{}, {}, 0},
      {{L"nothing"}, {}, 379},
      {{L"nothing"}, {{L'S', L""}}, 380},
      {{L"p"}, {}, 371},
      {{L"p"}, {{L's', L""}}, 372},
      {{L"p"}, {{L'U', L""}}, 371},  // only the lower-case u lifts protection
      {{L"spu", L"nothing"}, {}, 373},
      {{L"nothing", L"spu"}, {{L'S', L""}}, 374},
      {{L"v"}, {}, 0},
      {{L"p"}, {{L'u', L""}}, 0},
  };
  // The cases share one shell and run in order, so p must survive five attempts before the
  // lower-case u removes it. A soft code is one above its plain one, such as 371 and 372. A
  // missing name sets a code only while none is set, and a later refusal replaces it: "spu
  // nothing" gives 373, and "nothing spu" with S gives 374, not 380.
  for (const Case& c : cases) EXPECT_EQ(Delete(c.names, c.options), c.code);
  EXPECT_FALSE(Has(L"v"));
  EXPECT_FALSE(Has(L"p"));
  EXPECT_TRUE(Has(L"spu"));
  // The log proves that refused attempts destroyed nothing: v and p appear once each, in the order
  // they finally went.
  EXPECT_EQ(m_destroyed, (std::vector<CItem*>{&v, &p}));
  EXPECT_TRUE(HasWatch(L"spu:8"));
}

TEST_F(Deletion, ExclusiveItemLiftsTheHoldEvenWhenItStays) {
  Add(L"x", Fake(CShell::kValue), CShell::kExclusiveFlag | CShell::kProtectedFlag);
  Add(L"held", Fake(CShell::kValue), CShell::kHoldFlag);
  // The hold flag alone is enough to refuse the deletion.
  EXPECT_EQ(Delete({L"held"}), 371);
  // This deletion is refused because x is protected, but trying to delete an exclusive item still
  // lifts the hold on the other item, so the same request for "held" succeeds below.
  EXPECT_EQ(Delete({L"x"}), 371);
  EXPECT_TRUE(Has(L"x"));
  EXPECT_EQ(Delete({L"held"}), 0);
}

TEST_F(Deletion, AnItemMayTakeFurtherNodesAlong) {
  auto& display = Fake<CContainerItem>();
  CFakeItem &g1 = Fake(CShell::kGraph), &g2 = Fake(CShell::kGraph), &m = Fake(CShell::kMenu);
  CFakeItem& other = Fake(CShell::kGraph);
  Add(L"d", display);
  Add(L"g1", g1);
  Add(L"g2", g2);
  Add(L"m", m);
  Add(L"other", other);
  // The container takes along the three nodes that directly follow its own in the table, so a
  // successor remembered before the deletion would point to a node that is gone.
  display.m_members = {&g1, &g2, &m};
  // Iterating from the display, the next node must survive the cascade.
  SItemNode* next = nullptr;
  int code = 0;
  // Deleting one node must remove four of the five and hand back the one remaining node, "other",
  // as the next.
  ASSERT_TRUE(m_shell.DeleteItemNode(&code, false, m_shell.FindItemNode(L"d"), &next, false));
  EXPECT_EQ(m_shell.GetItemTable().GetCount(), 1);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->m_pValue, &other);
  EXPECT_EQ(m_destroyed, (std::vector<CItem*>{&display}));  // the members' objects belong to the container
  // The members' nodes went without a Destroy call, yet the debugger must still hear about each of
  // them.
  for (const wchar_t* watch : {L"g1:4", L"g2:4", L"m:4"}) EXPECT_TRUE(HasWatch(watch)) << watch;
}

// A shared item that reports its deletion.
class CountedItem : public CFakeSharedItem {
 public:
  // The destructor writes through the caller's pointer, so that flag must outlive the item.
  CountedItem(CShell* shell, bool* deleted) : CFakeSharedItem(shell, CShell::kTable), m_pDeleted(deleted) {}
  ~CountedItem() override { *m_pDeleted = true; }
  bool* m_pDeleted;
};

TEST_F(Deletion, SharedItemLeavesWithThisShellsLock) {
  bool deleted = false;
  // The item is not held by a smart pointer, because its reference count decides when it is
  // destroyed. With the AddRef below there are two references: the one the shell gives up on
  // deletion and the one released at the end of the test.
  auto* table = new CountedItem(&m_shell, &deleted);
  table->AddRef();  // another shell's reference
  Add(L"t", *table);
  table->Lock(LockOwnerOf(m_shell), false);  // LOCK t
  // This shell's own lock does not block the deletion. It must be given up with the item, or the
  // other sharer could never lock the table.
  EXPECT_EQ(Delete({L"t"}), 0);
  EXPECT_FALSE(Has(L"t"));
  EXPECT_FALSE(deleted);
  EXPECT_EQ(table->GetLockOwner(), LockOwner::kNone);  // the other sharer can take it
  // A second shell on the same services plays the other sharer.
  CShellEnv otherEnv(5, &m_services);
  CShell other(&otherEnv, &m_services);
  bool already = true;
  EXPECT_TRUE(table->TryLock(LockOwnerOf(other), &already, 0, false));
  table->Unlock(false);
  // This is the last reference, so the release must report it and destroy the item.
  EXPECT_TRUE(table->Release());
  EXPECT_TRUE(deleted);
}

TEST_F(Deletion, TemporariesSweepByDepth) {
  // name, flags, depth at creation; then which survive a sweep at depth 1.
  struct Case {
    const wchar_t* name;
    uint32_t flags;
    int depth;
    bool survives, survivesWithResults;
  } cases[] = {
      {L"n0", CShell::kNumericTemp, 0, true, true},
      {L"n1", CShell::kNumericTemp, 1, false, false},
      {L"n2", CShell::kNumericTemp, 2, false, false},
      {L"t1", CShell::kValue | CShell::kTemporaryFlag, 1, true, true},
      {L"t2", CShell::kValue | CShell::kTemporaryFlag, 2, false, false},
      {L"r0", CShell::kValue | CShell::kResultFlag, 0, true, true},
      {L"r1", CShell::kValue | CShell::kResultFlag, 1, true, false},
      {L"r2", CShell::kValue | CShell::kResultFlag, 2, true, false},
      {L"h2", CShell::kValue | CShell::kTemporaryFlag | CShell::kHoldFlag, 2, true, true},
      {L"p2", CShell::kNumericTemp | CShell::kProtectedFlag, 2, true, true},
      {L"plain", CShell::kValue, 2, true, true},
  };
  for (bool withResults : {false, true}) {
    for (const Case& c : cases) {
      // The depth has to be set before the item is added, since it is recorded at that moment.
      m_shell.SetDepth(c.depth);
      CItem* item = (c.flags & CShell::kTypeMask) == CShell::kNumericTemp
                        ? static_cast<CItem*>(new CNumericTemp(CNumMatrix(1.0)))
                        : &Fake(c.flags & CShell::kTypeMask);
      ASSERT_TRUE(m_shell.AddItem(c.name, item, c.flags));
    }
    // At sweep depth 1 a numeric temporary goes when its depth is 1 or more, so n1 and n2 go,
    // while an item with the temporary flag must be deeper than 1, so t1 stays and t2 goes.
    // Results from depth 1 on go only when the sweep includes them. Hold and protection keep an
    // item even at depth 2.
    m_shell.SetDepth(1);
    // A null node asks for the sweep instead of a single deletion; true means that something was
    // removed.
    EXPECT_TRUE(m_shell.DeleteItemNode(nullptr, false, nullptr, nullptr, withResults));
    for (const Case& c : cases)
      EXPECT_EQ(Has(c.name), withResults ? c.survivesWithResults : c.survives) << c.name << withResults;
    while (SItemNode* node = m_shell.GetItemTable().GetHead()) m_shell.DeleteItem(node);
  }
  m_shell.SetDepth(0);
  // The table is empty by now, so the sweep must report that it removed nothing.
  EXPECT_FALSE(m_shell.DeleteItemNode(nullptr, false, nullptr, nullptr, true));
}

// Sweeps that find nothing to take must not hide what a later sweep at a
// lower depth, or after protection is dropped, has to take.
TEST_F(Deletion, TemporariesSweepAcrossDepths) {
  // The deepest item is added first, so the table order runs against the depth order and a sweep
  // cannot stop at the first item that is too shallow.
  m_shell.SetDepth(2);
  SItemNode* kept = Add(L"p2", *new CNumericTemp(CNumMatrix(1.0)), CShell::kProtectedFlag);
  m_shell.SetDepth(1);
  Add(L"t1", Fake(CShell::kValue), CShell::kTemporaryFlag);
  m_shell.SetDepth(0);
  Add(L"n0", *new CNumericTemp(CNumMatrix(1.0)));
  Add(L"plain", Fake(CShell::kValue));

  struct Step {
    int depth;
    bool unprotect;
    bool anyGone;
    const wchar_t* survivors;  // of p2, t1, n0, plain: 1 kept, 0 gone
  } steps[] = {
      {3, false, false, L"1111"}, {2, false, false, L"1111"}, {2, true, true, L"0111"},
      {1, false, false, L"0111"}, {0, false, true, L"0001"},  {0, false, false, L"0001"},
  };
  // At depth 3 nothing is deep enough, and at depth 2 protection alone keeps p2, which goes once
  // it is lifted. At depth 1, t1 stays because it is not deeper than the sweep. At depth 0 both t1
  // and n0 go, and a repeat finds nothing.
  for (const Step& step : steps) {
    m_shell.SetDepth(step.depth);
    // The flag is cleared directly on the node, as DeleteCommand does, not through SetItemFlags.
    // The next sweep must still notice that p2 may now go.
    if (step.unprotect) kept->m_nFlags &= ~CShell::kProtectedFlag;
    EXPECT_EQ(m_shell.DeleteItemNode(nullptr, false, nullptr, nullptr, false), step.anyGone) << step.depth;
    std::wstring survivors;
    for (const wchar_t* name : {L"p2", L"t1", L"n0", L"plain"}) survivors += Has(name) ? L'1' : L'0';
    EXPECT_EQ(survivors, step.survivors) << step.depth;
  }
}

// The sweep takes what it may in the order the items came, and never meets
// a node that an item it deleted took along.
TEST_F(Deletion, TemporariesGoInTheirOrderAndWithWhatTheyTakeAlong) {
  auto& display = Fake<CContainerItem>();
  CFakeItem &before = Fake(CShell::kValue), &graph = Fake(CShell::kGraph), &after = Fake(CShell::kValue);
  CFakeItem& outer = Fake(CShell::kValue);
  // Added at depth 0, this temporary is not deeper than the sweep at depth 0 and must stay.
  Add(L"outer", outer, CShell::kTemporaryFlag);
  m_shell.SetDepth(1);
  Add(L"before", before, CShell::kTemporaryFlag);
  Add(L"d", display, CShell::kTemporaryFlag);
  Add(L"g", graph, CShell::kTemporaryFlag);
  Add(L"after", after, CShell::kTemporaryFlag);
  display.m_members = {&graph};
  m_shell.SetDepth(0);
  EXPECT_TRUE(m_shell.DeleteItemNode(nullptr, false, nullptr, nullptr, true));
  // The graph is missing from the log because the display dropped its node before the sweep
  // reached it; the sweep must then carry on with "after".
  EXPECT_EQ(m_destroyed, (std::vector<CItem*>{&before, &display, &after}));
  EXPECT_EQ(m_shell.GetItemTable().GetCount(), 1);
  EXPECT_TRUE(Has(L"outer"));
}

// A temporary handed back to the calling depth as a result, then kept by
// the caller: new flags decide what later sweeps take.
TEST_F(Deletion, NewFlagsDecideWhatTheSweepTakes) {
  m_shell.SetDepth(2);
  SItemNode* node = Add(L"t", Fake(CShell::kValue), CShell::kTemporaryFlag);
  m_shell.SetDepth(1);
  // The depth bits are cleared before the new depth is put in; combining 1 with the old 2 would
  // give 3. The item is now a temporary result of depth 1.
  m_shell.SetItemFlags(node, (node->m_nFlags & ~CShell::kDepthMask) | (1u << CShell::kDepthShift) |
                                 CShell::kResultFlag);
  EXPECT_FALSE(m_shell.DeleteItemNode(nullptr, false, nullptr, nullptr, false));  // a value is still wanted
  ASSERT_TRUE(Has(L"t"));
  // Without the result flag it is an ordinary temporary of depth 1, so even a sweep at depth 1
  // that includes results leaves it.
  m_shell.SetItemFlags(node, node->m_nFlags & ~CShell::kResultFlag);  // kept in a variable
  EXPECT_FALSE(m_shell.DeleteItemNode(nullptr, false, nullptr, nullptr, true));
  ASSERT_TRUE(Has(L"t"));
  // Now the item is deeper than the sweep, 1 against 0, and goes.
  m_shell.SetDepth(0);
  EXPECT_TRUE(m_shell.DeleteItemNode(nullptr, false, nullptr, nullptr, true));
  EXPECT_FALSE(Has(L"t"));
}

}  // namespace
