#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>

#include "platform/process/end_signal.h"
#include "shell/language/text_file.h"

namespace text_file_lock_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A file whose lock another open file holds, as another program would, and
// a write that waits for it in a thread of its own.
class HeldLock {
 public:
  HeldLock() : m_path(fs::temp_directory_path() / ("zeq-lock-" + std::to_string(::getpid()) + ".txt")) {
    m_nOther = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    m_bHeld = m_nOther >= 0 && ::fcntl(m_nOther, F_OFD_SETLK, &range) == 0 && m_file.Open(m_path.wstring(), false);
  }
  // The lock goes first: a write still waiting then ends.
  ~HeldLock() {
    if (m_nOther >= 0) ::close(m_nOther);
    if (m_write.valid()) m_write.wait();
    fs::remove(m_path);
  }
  bool IsHeld() const { return m_bHeld; }
  void Release() {
    ::close(m_nOther);
    m_nOther = -1;
  }
  // Starts the write; the future is ready when the wait was told.
  std::future<void> StartWrite() {
    m_write = std::async(std::launch::async, [this] {
      const bool ok = m_file.WhileLocked(
          [this] {
            m_bWritten = true;
            return true;
          },
          [this] {
            if (++m_nTold == 1) m_told.set_value();
          });
      return std::make_pair(ok, ok ? 0 : errno);
    });
    return m_told.get_future();
  }
  std::future<std::pair<bool, int>>& Write() { return m_write; }
  bool Written() const { return m_bWritten; }
  int Told() const { return m_nTold; }

 private:
  fs::path m_path;
  int m_nOther = -1;
  bool m_bHeld = false;
  CTextFile m_file;
  std::promise<void> m_told;
  std::atomic<int> m_nTold{0};
  std::atomic<bool> m_bWritten{false};
  std::future<std::pair<bool, int>> m_write;
};

TEST(TextFileLock, AWaitIsToldOnceAndTheWriteRunsWhenTheLockGoes) {
  HeldLock file;
  ASSERT_TRUE(file.IsHeld());
  std::future<void> told = file.StartWrite();
  ASSERT_EQ(told.wait_for(60s), std::future_status::ready);
  // Told after a second, not again however long it waits on.
  std::this_thread::sleep_for(1500ms);
  EXPECT_FALSE(file.Written());
  file.Release();
  ASSERT_EQ(file.Write().wait_for(60s), std::future_status::ready);
  EXPECT_TRUE(file.Write().get().first);
  EXPECT_TRUE(file.Written());
  EXPECT_EQ(file.Told(), 1);
}

// The status of a write whose wait the end signal ends: 0 when it ended
// without writing, with errno EINTR.
int EndTheWaitBySignal() {
  HeldLock file;
  if (!file.IsHeld()) return 1;
  if (file.StartWrite().wait_for(60s) != std::future_status::ready) return 2;
  platform::SetEndSignal(SIGTERM);
  if (file.Write().wait_for(60s) != std::future_status::ready) return 3;
  const std::pair<bool, int> result = file.Write().get();
  return !result.first && result.second == EINTR && !file.Written() ? 0 : 4;
}

// The end signal is set once for the whole process: the case runs in a
// child of its own.
TEST(TextFileLock, TheEndSignalEndsTheWaitWithoutTheWrite) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(EndTheWaitBySignal()), ::testing::ExitedWithCode(0), "");
}

}  // namespace text_file_lock_test
