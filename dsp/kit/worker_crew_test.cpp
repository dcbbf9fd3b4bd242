#include "dsp/kit/worker_crew.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

TEST(WorkerCrew, RunsEveryPartOnceAndReturnsWhenAllAreDone) {
  CWorkerCrew crew;
  const int nParts = crew.Reserve(4);
  ASSERT_GE(nParts, 1);
  ASSERT_LE(nParts, 4);
  EXPECT_EQ(crew.Reserve(2), nParts);  // a smaller need keeps the crew
  std::vector<int> calls(static_cast<size_t>(nParts), 0);
  auto part = [&](int k) { ++calls[static_cast<size_t>(k)]; };
  // Jobs one after another, each with all parts or only some: a thread that
  // sat one out takes the next part it is given, never an old one.
  for (int job = 0; job < 200; ++job) crew.Run(job % 3 == 2 ? 1 : nParts, part);
  for (int k = 0; k < nParts; ++k) EXPECT_EQ(calls[static_cast<size_t>(k)], k == 0 ? 200 : 134) << k;
}

TEST(WorkerCrew, ThreadsStartedBetweenJobsWaitForTheNext) {
  CWorkerCrew crew;
  std::atomic<int> sum = 0;
  auto part = [&](int k) { sum += k + 1; };
  ASSERT_EQ(crew.Reserve(1), 1);
  crew.Run(1, part);
  crew.Run(1, part);
  const int nParts = crew.Reserve(3);
  crew.Run(nParts, part);
  EXPECT_EQ(sum.load(), 2 + nParts * (nParts + 1) / 2);
}

}  // namespace
