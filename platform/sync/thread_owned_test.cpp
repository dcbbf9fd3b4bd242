#include "platform/sync/thread_owned.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <thread>
#include <vector>

#include "platform/memory/allocation_count.h"

namespace thread_owned_test {

// What each state's end leaves behind: its name, in order.
std::vector<std::string> g_ended;

struct SNamed {
  std::string name;
  ~SNamed() {
    if (!name.empty()) g_ended.push_back(name);
  }
};

thread_local SNamed* t_pFirst = nullptr;
thread_local SNamed* t_pSecond = nullptr;

// Made again by the end of another state, as a destructor that logs may.
struct SMakesAgain {
  ~SMakesAgain() { platform::ThreadOwned(t_pSecond).name = "made at the end"; }
};
thread_local SMakesAgain* t_pMakesAgain = nullptr;

TEST(ThreadOwned, EachThreadHasItsOwnStateFreedAtItsEndTheLastMadeFirst) {
  g_ended.clear();
  SNamed* pMain = &platform::ThreadOwned(t_pFirst);
  pMain->name = "main";
  std::thread([&] {
    SNamed& first = platform::ThreadOwned(t_pFirst);
    EXPECT_NE(&first, pMain);
    EXPECT_TRUE(first.name.empty());
    first.name = "first";
    platform::ThreadOwned(t_pSecond).name = "second";
    EXPECT_EQ(&platform::ThreadOwned(t_pFirst), &first) << "made once";
  }).join();
  EXPECT_EQ(g_ended, (std::vector<std::string>{"second", "first"}));
  EXPECT_EQ(platform::ThreadOwned(t_pFirst).name, "main");
  EXPECT_EQ(t_pSecond, nullptr) << "the main thread never made it";
}

TEST(ThreadOwned, StateMadeWhileTheThreadEndsIsFreedToo) {
  g_ended.clear();
  std::thread([] {
    platform::ThreadOwned(t_pMakesAgain);
    EXPECT_EQ(t_pSecond, nullptr);
  }).join();
  EXPECT_EQ(g_ended, (std::vector<std::string>{"made at the end"}));
}

// A thread_local of a class type would end the program here: the C
// library registers its destructor with memory that is refused.
TEST(ThreadOwned, RefusedMemoryThrowsAndTheNextUseMakesTheState) {
  if (!g_bAllocationsCounted) GTEST_SKIP() << "needs the counting operator new";
  g_ended.clear();
  std::thread([] {
    g_bRefusalLasts = true;
    g_nAllocationsBeforeRefusal = 0;
    EXPECT_THROW(platform::ThreadOwned(t_pFirst), std::bad_alloc);
    g_nAllocationsBeforeRefusal = -1;
    g_bRefusalLasts = false;
    EXPECT_EQ(t_pFirst, nullptr);
    platform::ThreadOwned(t_pFirst).name = "after the refusal";
  }).join();
  EXPECT_EQ(g_ended, (std::vector<std::string>{"after the refusal"}));
}

}  // namespace thread_owned_test
