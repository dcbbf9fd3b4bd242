#include "library/interpreter/head_cache.h"

#include <gtest/gtest.h>

namespace {

// A kept look-up is found only under the very key and word it was kept
// for: another shell, statement, item or macro generation, or word misses.
TEST(HeadCache, FindsOnlyUnderTheKeyAndWordItWasKeptFor) {
  CHeadCache cache;
  int statement = 0, otherStatement = 0;
  const CShell* shell = reinterpret_cast<const CShell*>(&statement);
  const CHeadCache::SKey key{shell, &statement, 3, 7};
  cache.Store(key, L"some", CHeadCache::kPlainText);
  EXPECT_EQ(cache.Find(key, L"some"), CHeadCache::kPlainText);
  cache.Store(key, L"some", 12);
  EXPECT_EQ(cache.Find(key, L"some"), 12);

  const CHeadCache::SKey misses[] = {{nullptr, &statement, 3, 7},
                                     {shell, &otherStatement, 3, 7},
                                     {shell, &statement, 4, 7},
                                     {shell, &statement, 3, 8}};
  for (const CHeadCache::SKey& other : misses) EXPECT_EQ(cache.Find(other, L"some"), CHeadCache::kUnknown);
  EXPECT_EQ(cache.Find(key, L"Some"), CHeadCache::kUnknown);
  EXPECT_EQ(cache.Find(key, L"someone"), CHeadCache::kUnknown);
}

// Statements side by side in memory keep their look-ups side by side.
TEST(HeadCache, NeighbouringStatementsKeepTheirOwn) {
  CHeadCache cache;
  struct SStatement {
    char m_bytes[72];
  } statements[100];
  for (int i = 0; i < 100; ++i) cache.Store({nullptr, &statements[i], 0, 0}, L"w", i);
  int kept = 0;
  for (int i = 0; i < 100; ++i) kept += cache.Find({nullptr, &statements[i], 0, 0}, L"w") == i;
  // Where the statements lie decides the collisions; a collision costs a
  // look-up, never a wrong answer. Most must stay.
  EXPECT_GE(kept, 50);
  for (int i = 0; i < 100; ++i) {
    int found = cache.Find({nullptr, &statements[i], 0, 0}, L"w");
    EXPECT_TRUE(found == i || found == CHeadCache::kUnknown);
  }
}

}  // namespace
