/*
 * Exercises the function base class, the lookup by name and the data sets, with a fake host that
 * counts busy workers. The plots defined here draw nothing; Greedy makes the worker's computation
 * throw. The threaded cases order their steps by joining or by atomic flags, so their outcome does
 * not depend on which thread runs first.
 */
#include "graph/function.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <new>
#include <stdexcept>
#include <thread>

#include "graph/fake_graph_host.h"
#include "graph/wave_data_set.h"
#include "graph/xy_data_set.h"
#include "shell/items/shell_item.h"

namespace {

// Supplies Draw so that the base can be instantiated, and leaves ComputeBackground as inherited.
class Plain : public CFunction {
 public:
  explicit Plain(std::wstring name) : CFunction(std::move(name), true) {}
  int Draw(platform::DrawingContext&, const platform::Rect&, int) override { return 0; }
};

TEST(FunctionTest, PlotRectangleFlagAndBaseComputation) {
  Plain f(L"f");
  // Equal to the rectangle a new function starts with, so the flag stays clear.
  f.SetPlotRect({0, 0, 0, 0});
  EXPECT_FALSE(f.TestAndClearPlotRectChanged(true));
  f.SetPlotRect({0, 0, 10, 10});
  EXPECT_TRUE(f.TestAndClearPlotRectChanged(true));
  EXPECT_FALSE(f.TestAndClearPlotRectChanged(true));
  EXPECT_EQ(f.ComputeBackground(), 0);
  EXPECT_FALSE(f.IsComputing());
}

// A plot whose computation asks for more memory than there is, or for more
// elements than a container can hold.
class Greedy : public Plain {
 public:
  Greedy(std::wstring name, bool beyondContainers) : Plain(std::move(name)), m_beyondContainers(beyondContainers) {}
  void Start() { StartBackgroundComputation(); }
  void Join() { JoinWorker(); }
  // Runs in the worker, where an exception leaving the thread function would end the whole
  // program; the base has to catch both types.
  int ComputeBackground() override {
    if (m_beyondContainers) throw std::length_error("vector::_M_default_append");
    throw std::bad_alloc();
  }

 private:
  bool m_beyondContainers;
};

// Its worker ends the computation and is counted out; the program goes on.
TEST(FunctionTest, AWorkerOutOfMemoryEndsItsComputation) {
  for (bool beyondContainers : {false, true}) {
    FakeGraphHost host;
    Greedy f(L"f", beyondContainers);
    // Needed before Start, since the busy count is kept by the host.
    f.SetHost(&host);
    f.Start();
    // The counters and the computing flag are read only after this, when the worker can no longer
    // change them.
    f.Join();
    EXPECT_FALSE(f.IsComputing()) << beyondContainers;
    // Shows that a worker was really counted in; a final count of 0 alone would also hold if none
    // had started.
    EXPECT_EQ(host.maxBusy, 1) << beyondContainers;
    EXPECT_EQ(host.busy, 0) << beyondContainers;
  }
}

TEST(FunctionTest, ListsAreSearchedByNameWithOrWithoutCase) {
  Plain a(L"Wave"), b(L"sonagram");
  CFunction* list[] = {&a, &b};
  // The template argument is written out because the array has to convert to a span first.
  EXPECT_EQ(FindByName<CFunction>(list, L"wave", false), &a);
  EXPECT_EQ(FindByName<CFunction>(list, L"wave", true), nullptr);
  EXPECT_EQ(FindByName<CFunction>(list, L"sonagram", true), &b);
}

TEST(DataSetTest, ItemsActiveFlagsAndUsers) {
  CXYDataSet set(L"xy", nullptr, nullptr, 1, true);
  auto* item = new CShellItem(nullptr);
  set.SetShellItem(item, false);
  EXPECT_TRUE(set.TestAndClearItemChanged(true));
  set.SetShellItem(item, false);  // the same item: no change
  EXPECT_FALSE(set.TestAndClearItemChanged(true));
  // With true as second argument even the item already held counts as changed.
  set.SetShellItem(item, true);
  EXPECT_TRUE(set.TestAndClearItemChanged(true));
  // One share belongs to the creator and one to the set; setting the same item repeatedly has not
  // added more.
  EXPECT_EQ(item->GetShareCount(), 2);
  set.SetShellItem(nullptr, false);  // gives the share back
  EXPECT_EQ(item->GetShareCount(), 1);
  set.SetShellItem(item, false);
  // Gives up the creator's share, so only the set's is left.
  EXPECT_FALSE(item->Release());  // the set's share keeps the item alive

  set.SetActive(true);
  set.SetActive(true);  // the current value clears the change
  EXPECT_TRUE(set.IsActive());
}

TEST(DataSetTest, ASetIsDestroyedOnlyAfterItsWorkersLetGo) {
  auto set = std::make_unique<CWaveDataSet>(L"w", nullptr, 4, 4, false, false);
  std::atomic<bool> released = false;
  std::atomic<bool> holding = false;
  std::thread worker([&] {
    CDataSet::Use use(*set);
    // Raised only once the use is registered; otherwise the set could be destroyed before the
    // worker had hold of it.
    holding = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    released = true;
  });
  while (!holding) std::this_thread::yield();
  // Has to block until the use ends. It ends when the lambda returns, which is after released is
  // set, so the check below cannot see false.
  set.reset();
  EXPECT_TRUE(released);
  worker.join();
}

}  // namespace
