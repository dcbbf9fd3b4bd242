/*
 * Checks the plain keyed list and its sorted relative: linking, look-up, order, duplicates, key
 * generations and growth to thousands of nodes. The values are addresses of shared integers, so a
 * test can tell which value comes back without owning anything. For the sorted list, the order
 * given by GetSortedAt is checked against CompareKeys, and node pointers are kept so that Remove
 * can be asked for one particular node among equal keys.
 */
#include "shell/core/named_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "shell/core/key_compare.h"
#include "shell/core/sorted_named_list.h"

namespace {

int a = 1, b = 2, c = 3;

TEST(NamedList, AddsRemovesAndLinks) {
  NamedList list(true);
  EXPECT_EQ(list.Add(nullptr, &a, 0), nullptr);
  EXPECT_EQ(list.Add(L"", &a, 0), nullptr);
  SNamedNode* pA = list.Add(L"Alpha", &a, 7);
  SNamedNode* pB = list.Add(L"beta", &b, 0);
  SNamedNode* pC = list.Add(L"gamma", &c, 0);
  ASSERT_EQ(list.GetCount(), 3);
  EXPECT_EQ(pA->m_nKeyLen, 5);
  EXPECT_EQ(pA->m_nFlags, 7u);
  EXPECT_EQ(list.GetAt(1), pB);
  // Three nodes have positions 0 to 2, so 3 is the first one past the end.
  EXPECT_EQ(list.GetAt(3), nullptr);
  EXPECT_EQ(list.GetAt(-1), nullptr);
  EXPECT_EQ(list.FindByValue(&c), pC);

  // Taking out the middle node and then the tail covers two ways of relinking: first the
  // neighbours must point to each other, then the tail must move back to pA.
  EXPECT_EQ(list.Remove(pB), &b);
  EXPECT_EQ(list.Remove(nullptr), nullptr);
  EXPECT_EQ(list.GetCount(), 2);
  EXPECT_EQ(pA->m_pNext, pC);
  EXPECT_EQ(pC->m_pPrev, pA);
  EXPECT_EQ(list.Remove(pC), &c);
  EXPECT_EQ(list.GetTail(), pA);
  list.RemoveAll();
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetHead(), nullptr);
}

TEST(NamedList, FindComparesLengthAndCaseAndSurvivesChanges) {
  NamedList list(true);
  list.Add(L"ab", &a, 0);
  SNamedNode* pB = list.Add(L"ABC", &b, 0);
  SNamedNode* pC = list.Add(L"abd", &c, 0);
  EXPECT_EQ(list.Find(L"abc"), pB);
  // The cursor rests on pB after the hit above, so this look-up compares pB first and then moves
  // on to pC.
  EXPECT_EQ(list.Find(L"ABD"), pC);
  EXPECT_EQ(list.Find(L"ab"), list.GetHead());  // wraps around from the last hit
  EXPECT_EQ(list.Find(L"abcd"), nullptr);
  EXPECT_EQ(list.Find(L""), nullptr);
  // Remove frees the very node the cursor stands on, so the look-ups below depend on the cursor
  // being reset.
  list.Remove(list.Find(L"abc"));
  EXPECT_EQ(list.Find(L"abc"), nullptr);
  EXPECT_EQ(list.Find(L"abd"), pC);
}

TEST(NamedList, ListWithoutKeyCopiesKeepsCallerTextAndCannotSearch) {
  const wchar_t* key = L"name";
  NamedList list(false);
  SNamedNode* pNode = list.Add(key, &a, 0);
  ASSERT_NE(pNode, nullptr);
  // Compares addresses, not texts: the node refers to the caller's key, which therefore has to
  // outlive it.
  EXPECT_EQ(pNode->m_pszKey, key);
  EXPECT_EQ(pNode->m_nKeyLen, 0);
  EXPECT_EQ(list.Find(L"name"), nullptr);
  EXPECT_NE(list.Add(nullptr, &b, 0), nullptr);
}

std::wstring SortedKeys(const SortedNamedList& list) {
  std::wstring keys;
  // GetSortedAt gives null past the last node, which ends the loop. Each key is followed by a
  // blank, hence the blank at the end of the expected text.
  for (int32_t i = 0; SNamedNode* pNode = list.GetSortedAt(i); ++i) keys += std::wstring(pNode->GetKey()) + L" ";
  return keys;
}

TEST(SortedNamedList, OrdersByLengthThenCaseInsensitively) {
  SortedNamedList list;
  list.Add(L"Zz", &a, 0);
  list.Add(L"abc", &b, 0);
  SNamedNode* pAB = list.Add(L"AB", &c, 0);
  list.Add(L"a", &c, 0);
  list.Add(L"b_", &c, 0);  // '_' sorts before letters, as with lower-case folding
  // Length ranks first: a, then the two-character keys, then abc. Among those of two characters
  // the first letter decides, a before b before z.
  EXPECT_EQ(SortedKeys(list), L"a AB b_ Zz abc ");
  EXPECT_EQ(list.Find(L"ab"), pAB);
  EXPECT_EQ(list.GetAt(0)->GetKey(), L"Zz");  // positions follow insertion order
  EXPECT_EQ(list.Find(L"abcd"), nullptr);
  EXPECT_EQ(list.Find(L""), nullptr);
  EXPECT_NE(list.Find(L"A"), nullptr);  // the shortest and the longest keys
  EXPECT_NE(list.Find(L"ABC"), nullptr);
}

TEST(SortedNamedList, ManyKeysStayOrderedAndFindable) {
  SortedNamedList list;
  std::vector<std::wstring> keys;
  // 37 and 101 have no common factor, so the 60 values of i give 60 different remainders, starting
  // with 0, 37, 74 and 10. No key occurs twice, which the look-ups after the removals rely on.
  for (int i = 0; i < 60; ++i) keys.push_back(std::to_wstring((i * 37) % 101) + L"k");
  for (auto& key : keys) list.Add(key.c_str(), &a, 0);
  for (int32_t i = 1; i < list.GetCount(); ++i)
    EXPECT_LE(CompareKeys(list.GetSortedAt(i - 1)->GetKey(), list.GetSortedAt(i)->GetKey()), 0);
  for (auto& key : keys) ASSERT_NE(list.Find(key), nullptr) << key;
  for (int i = 0; i < 30; ++i) list.Remove(list.Find(keys[static_cast<size_t>(i)]));
  EXPECT_EQ(list.GetCount(), 30);
  EXPECT_EQ(list.Find(keys[0]), nullptr);
  EXPECT_NE(list.Find(keys[59]), nullptr);
  list.RemoveAll();
  EXPECT_EQ(list.GetSortedAt(0), nullptr);
  list.Add(L"x", &a, 0);
  EXPECT_EQ(list.GetSortedAt(0)->GetKey(), L"x");
}

TEST(SortedNamedList, DuplicatesAndForeignNodes) {
  SortedNamedList list;
  SNamedNode* pFirst = list.Add(L"dup", &a, 0);
  SNamedNode* pSecond = list.Add(L"DUP", &b, 0);
  // Of two equal keys the later one sorts first: DUP was added second, yet stands at position 0.
  EXPECT_EQ(list.GetSortedAt(0), pSecond);
  EXPECT_EQ(list.GetSortedAt(1), pFirst);
  EXPECT_NE(list.Find(L"dup"), nullptr);

  SortedNamedList other;
  SNamedNode* pForeign = other.Add(L"dup", &c, 0);
  // An equal key is not enough; Remove must notice that the node belongs to another list and leave
  // this one alone.
  EXPECT_EQ(list.Remove(pForeign), nullptr);
  EXPECT_EQ(list.GetCount(), 2);
}

// Every change of the key set gives a generation no list had before, and
// a value change gives none: a look-up kept under one stays true.
TEST(SortedNamedList, KeyGenerationsAreNeverReused) {
  std::set<uint64_t> seen;
  // The insertion tells whether the number was new. The set lives through all three rounds, so a
  // number repeated by a later list fails as well.
  auto fresh = [&seen](uint64_t generation) { return seen.insert(generation).second; };
  for (int i = 0; i < 3; ++i) {
    auto pList = std::make_unique<SortedNamedList>();
    EXPECT_TRUE(fresh(pList->GetKeyGeneration()));
    SNamedNode* pNode = pList->Add(L"x", &a, 0);
    EXPECT_TRUE(fresh(pList->GetKeyGeneration()));
    const uint64_t nAfterAdd = pList->GetKeyGeneration();
    pNode->m_pValue = &b;
    pList->FindKey(L"x");
    EXPECT_EQ(pList->GetKeyGeneration(), nAfterAdd);
    pList->Remove(pNode);
    EXPECT_TRUE(fresh(pList->GetKeyGeneration()));
    // The list is empty already, yet RemoveAll still has to give a new generation.
    pList->RemoveAll();
    EXPECT_TRUE(fresh(pList->GetKeyGeneration()));
  }
}

TEST(SortedNamedList, FindKeyLooksUpALeadingPart) {
  SortedNamedList list;
  SNamedNode* pGraph = list.Add(L"graph", &a, 0);
  std::wstring_view text = L"graph.x";
  // This view of graph has no terminator at its end, so the look-up has to go by its length.
  EXPECT_EQ(list.FindKey(text.substr(0, 5)), pGraph);
  EXPECT_EQ(list.FindKey(text), nullptr);
}

// Thousands of keys, many of them twice, added in a scattered order and
// removed in another: the index spans many blocks that split and empty, and
// stays in order, with every node findable and removable by itself.
TEST(SortedNamedList, ALongListStaysOrderedAsItGrowsAndShrinks) {
  constexpr int kKeys = 5000;
  SortedNamedList list;
  std::vector<std::wstring> keys;
  std::vector<SNamedNode*> nodes;
  // 7919 shares no factor with 2500, so the first 2500 values of i give each number once and the
  // next 2500 repeat them in the same sequence.
  for (int i = 0; i < kKeys; ++i) keys.push_back(L"N#" + std::to_wstring((i * 7919) % (kKeys / 2)));
  for (const std::wstring& key : keys) nodes.push_back(list.Add(key.c_str(), &a, 0));
  auto expectOrdered = [&list] {
    int32_t nCount = 1;
    for (; SNamedNode* pNode = list.GetSortedAt(nCount); ++nCount)
      EXPECT_LE(CompareKeys(list.GetSortedAt(nCount - 1)->GetKey(), pNode->GetKey()), 0);
    EXPECT_EQ(nCount, list.GetCount());  // the list is not empty here
  };
  expectOrdered();
  for (const std::wstring& key : keys) ASSERT_NE(list.Find(key), nullptr) << key;
  // Every other node goes, the later of two equal keys as often as the earlier.
  for (int i = kKeys - 1; i >= 0; i -= 2) ASSERT_EQ(list.Remove(nodes[static_cast<size_t>(i)]), &a) << i;
  expectOrdered();
  // The two nodes of a key stand at i and i + 2500, both even or both odd. The keys at even
  // indexes therefore still have both nodes, and each must be found.
  for (int i = 0; i < kKeys; i += 2) {
    SNamedNode* pFound = list.Find(keys[static_cast<size_t>(i)]);
    ASSERT_NE(pFound, nullptr) << keys[static_cast<size_t>(i)];
    EXPECT_EQ(CompareKeys(pFound->GetKey(), keys[static_cast<size_t>(i)]), 0);
  }
  for (int i = 0; i < kKeys; i += 2) ASSERT_EQ(list.Remove(nodes[static_cast<size_t>(i)]), &a) << i;
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetSortedAt(0), nullptr);
  EXPECT_EQ(list.Find(keys[0]), nullptr);
  list.Add(L"x", &b, 0);
  EXPECT_EQ(list.GetSortedAt(0)->GetKey(), L"x");
}

}  // namespace
