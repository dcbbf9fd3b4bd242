#include "shell/items/delete_command.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "shell/core/shell.h"
#include "shell/core/shell_env.h"
#include "shell/core/shell_services.h"
#include "shell/core/shell_test_support.h"
#include "shell/items/shell_item.h"
#include "shell/values/num_matrix.h"

namespace {

// Item kinds as plain tokens: the services record what the shell asks of them.
class DeletionServices : public CShellServices {
 public:
  int CheckItemDeletion(CShell&, SNamedNode& node) override {
    return m_refusing.count(node.m_pValue) ? m_refusing[node.m_pValue] : 0;
  }
  void DeleteItemObject(CShell& shell, SNamedNode& node) override {
    int type = static_cast<int>(node.m_nFlags & CShell::kTypeMask);
    if (type == CShell::kTable || type == CShell::kNumericTemp)
      CShellServices::DeleteItemObject(shell, node);
    else
      m_objectCalls.push_back(node.m_pValue);
  }
  void* GetItemDisplay(int, void* item) override { return m_displayOf.count(item) ? m_displayOf[item] : nullptr; }
  bool IsDialogDisplay(void* display) override { return m_dialogDisplays.count(display) != 0; }
  void OnDeletionWatch(CShell&, const SNamedNode& node, int bit) override {
    m_watches.push_back(std::wstring(node.m_pszKey ? node.m_pszKey : L"?") + L":" + std::to_wstring(bit));
  }

  std::map<void*, int> m_refusing;
  std::map<void*, void*> m_displayOf;
  std::set<void*> m_dialogDisplays;
  std::vector<void*> m_objectCalls;
  std::vector<std::wstring> m_watches;
};

class Deletion : public ::testing::Test {
 protected:
  Deletion() : m_env(5, &m_services), m_shell(&m_env, &m_services) {}
  ~Deletion() override {
    while (SNamedNode* node = m_shell.GetItemTable().GetHead()) m_shell.DeleteItem(node);
  }
  void* Token(int n) { return &m_tokens[n]; }
  SNamedNode* Add(const wchar_t* name, void* item, uint32_t flags) { return m_shell.AddItem(name, item, flags); }
  int Delete(std::initializer_list<const wchar_t*> names, std::vector<OptionEntry> options = {}) {
    std::vector<CommandWord> words{{CommandWord::kPlain, L"DELETE"}};
    for (const wchar_t* name : names) words.push_back({CommandWord::kPlain, name});
    return DeleteCommand(m_shell, words, options);
  }
  bool Has(const wchar_t* name) { return m_shell.FindItemNode(name) != nullptr; }

  RecordingWindowRouter m_router;
  DeletionServices m_services;
  CShellEnv m_env;
  CShell m_shell;
  int m_tokens[8] = {};
};

TEST_F(Deletion, CommandCodes) {
  Add(L"v", Token(0), CShell::kValue);
  Add(L"p", Token(1), CShell::kValue | CShell::kProtectedFlag);
  Add(L"spu", Token(2), CShell::kSpu);
  m_services.m_refusing[Token(2)] = 373;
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
  for (const Case& c : cases) EXPECT_EQ(Delete(c.names, c.options), c.code);
  EXPECT_FALSE(Has(L"v"));
  EXPECT_FALSE(Has(L"p"));
  EXPECT_TRUE(Has(L"spu"));
  EXPECT_EQ(m_services.m_objectCalls, (std::vector<void*>{Token(0), Token(1)}));
  EXPECT_NE(std::find(m_services.m_watches.begin(), m_services.m_watches.end(), L"spu:8"),
            m_services.m_watches.end());
}

TEST_F(Deletion, ExclusiveItemLiftsTheHoldEvenWhenItStays) {
  Add(L"x", Token(0), CShell::kValue | CShell::kExclusiveFlag | CShell::kProtectedFlag);
  Add(L"held", Token(1), CShell::kValue | CShell::kHoldFlag);
  EXPECT_EQ(Delete({L"held"}), 371);
  EXPECT_EQ(Delete({L"x"}), 371);
  EXPECT_TRUE(Has(L"x"));
  EXPECT_EQ(Delete({L"held"}), 0);
}

TEST_F(Deletion, DisplayTakesItsGraphsAndMenusAlong) {
  void* display = Token(0);
  Add(L"d", display, CShell::kDisplay);
  Add(L"g1", Token(1), CShell::kGraph);
  Add(L"g2", Token(2), CShell::kGraph);
  Add(L"m", Token(3), CShell::kMenu);
  Add(L"other", Token(4), CShell::kGraph);
  for (int n = 1; n <= 3; ++n) m_services.m_displayOf[Token(n)] = display;
  // Iterating from the display, the next node must survive the cascade.
  SNamedNode* next = nullptr;
  int code = 0;
  ASSERT_TRUE(m_shell.DeleteItemNode(&code, false, m_shell.FindItemNode(L"d"), &next, false));
  EXPECT_EQ(m_shell.GetItemTable().GetCount(), 1);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->m_pValue, Token(4));
  EXPECT_EQ(m_services.m_objectCalls, (std::vector<void*>{display}));  // graph windows belong to the display
}

TEST_F(Deletion, LastMenuOfADialogDisplayClosesIt) {
  void* dialogDisplay = Token(0);
  void* graphDisplay = Token(1);
  m_services.m_dialogDisplays.insert(dialogDisplay);
  Add(L"d", dialogDisplay, CShell::kDisplay);
  Add(L"m1", Token(2), CShell::kMenu);
  Add(L"m2", Token(3), CShell::kMenu);
  Add(L"e", graphDisplay, CShell::kDisplay);
  Add(L"m3", Token(4), CShell::kMenu);
  m_services.m_displayOf[Token(2)] = m_services.m_displayOf[Token(3)] = dialogDisplay;
  m_services.m_displayOf[Token(4)] = graphDisplay;

  EXPECT_EQ(Delete({L"m1"}), 0);  // another menu still lives in that display
  EXPECT_TRUE(Has(L"d"));
  EXPECT_TRUE(m_services.m_objectCalls.empty());
  EXPECT_EQ(Delete({L"m2"}), 0);
  EXPECT_FALSE(Has(L"d"));
  EXPECT_EQ(m_services.m_objectCalls, (std::vector<void*>{dialogDisplay}));
  EXPECT_EQ(Delete({L"m3"}), 0);  // a display with graphs stays and puts its pane away
  EXPECT_TRUE(Has(L"e"));
  EXPECT_EQ(m_services.m_objectCalls.back(), Token(4));
}

// A shared item that reports its deletion.
class CountedItem : public CShellItem {
 public:
  CountedItem(CShell* shell, bool* deleted) : CShellItem(shell), m_pDeleted(deleted) {}
  ~CountedItem() override { *m_pDeleted = true; }
  bool* m_pDeleted;
};

TEST_F(Deletion, SharedItemLeavesWithThisShellsLock) {
  bool deleted = false;
  auto* table = new CountedItem(&m_shell, &deleted);
  table->AddRef();  // another shell's reference
  Add(L"t", table, CShell::kTable);
  table->Lock(&m_shell, false);  // LOCK t
  EXPECT_EQ(Delete({L"t"}), 0);
  EXPECT_FALSE(Has(L"t"));
  EXPECT_FALSE(deleted);
  EXPECT_EQ(table->GetLockOwner(), nullptr);  // the other sharer can take it
  CShellEnv otherEnv(5, &m_services);
  CShell other(&otherEnv, &m_services);
  bool already = true;
  EXPECT_TRUE(table->TryLock(&other, &already, 0, false));
  table->Unlock(false);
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
      m_shell.SetDepth(c.depth);
      void* item = (c.flags & CShell::kTypeMask) == CShell::kNumericTemp ? static_cast<void*>(new CNumMatrix(1.0))
                                                                        : Token(0);
      ASSERT_TRUE(Add(c.name, item, c.flags));
    }
    m_shell.SetDepth(1);
    EXPECT_TRUE(m_shell.DeleteItemNode(nullptr, false, nullptr, nullptr, withResults));
    for (const Case& c : cases)
      EXPECT_EQ(Has(c.name), withResults ? c.survivesWithResults : c.survives) << c.name << withResults;
    while (SNamedNode* node = m_shell.GetItemTable().GetHead()) m_shell.DeleteItem(node);
  }
  m_shell.SetDepth(0);
  EXPECT_FALSE(m_shell.DeleteItemNode(nullptr, false, nullptr, nullptr, true));
}

// Sweeps that find nothing to take must not hide what a later sweep at a
// lower depth, or after protection is dropped, has to take.
TEST_F(Deletion, TemporariesSweepAcrossDepths) {
  m_shell.SetDepth(2);
  SNamedNode* kept = Add(L"p2", new CNumMatrix(1.0), CShell::kNumericTemp | CShell::kProtectedFlag);
  m_shell.SetDepth(1);
  Add(L"t1", Token(0), CShell::kValue | CShell::kTemporaryFlag);
  m_shell.SetDepth(0);
  Add(L"n0", new CNumMatrix(1.0), CShell::kNumericTemp);
  Add(L"plain", Token(1), CShell::kValue);

  struct Step {
    int depth;
    bool unprotect;
    bool anyGone;
    const wchar_t* survivors;  // of p2, t1, n0, plain: 1 kept, 0 gone
  } steps[] = {
      {3, false, false, L"1111"}, {2, false, false, L"1111"}, {2, true, true, L"0111"},
      {1, false, false, L"0111"}, {0, false, true, L"0001"},  {0, false, false, L"0001"},
  };
  for (const Step& step : steps) {
    m_shell.SetDepth(step.depth);
    if (step.unprotect) kept->m_nFlags &= ~CShell::kProtectedFlag;
    EXPECT_EQ(m_shell.DeleteItemNode(nullptr, false, nullptr, nullptr, false), step.anyGone) << step.depth;
    std::wstring survivors;
    for (const wchar_t* name : {L"p2", L"t1", L"n0", L"plain"}) survivors += Has(name) ? L'1' : L'0';
    EXPECT_EQ(survivors, step.survivors) << step.depth;
  }
}

}  // namespace
