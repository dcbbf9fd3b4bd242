#include "platform/gdi/drawing_pool.h"

#include <gtest/gtest.h>

#include <QThreadPool>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/text/utf8.h"

namespace drawing_pool_test {

// The threads of Qt's pool alive in the process, by the name Qt gives them.
int PoolThreads() {
  int n = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::string name;
    std::getline(std::ifstream(task.path() / "comm"), name);
    n += name == "Thread (pooled)";
  }
  return n;
}

// Qt lets a pool thread go after 30 s idle, longer than most runs and
// tests last; a drawing after that would need a new thread, which a run
// short of memory may not get. Here the pool lets its threads go at once
// unless they are kept.
TEST(DrawingPool, ItsThreadsOutlastTheirIdleExpiry) {
  QThreadPool* pool = QThreadPool::globalInstance();
  pool->setExpiryTimeout(20);
  std::wstring why;
  ASSERT_TRUE(platform::KeepDrawingPoolThreads(why)) << platform::ToUtf8(why);
  const int nStarted = PoolThreads();
  EXPECT_EQ(nStarted, pool->maxThreadCount());
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  EXPECT_EQ(PoolThreads(), nStarted);
}

}  // namespace drawing_pool_test
