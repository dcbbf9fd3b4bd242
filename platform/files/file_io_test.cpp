#include "platform/files/file_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include "platform/process/end_signal.h"

namespace file_io_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A FIFO in a folder of its own, removed with it.
class Fifo {
 public:
  explicit Fifo(const std::string& name = "fifo")
      : m_folder(fs::temp_directory_path() / ("zeq-" + name + "-" + std::to_string(::getpid()))) {
    fs::create_directories(m_folder);
    m_bMade = ::mkfifo(Path().c_str(), 0600) == 0;
  }
  ~Fifo() { fs::remove_all(m_folder); }
  bool IsMade() const { return m_bMade; }
  fs::path Path() const { return m_folder / "fifo"; }
  int Open(int flags) const { return ::open(Path().c_str(), flags | O_NONBLOCK | O_CLOEXEC); }

 private:
  fs::path m_folder;
  bool m_bMade = false;
};

// What a read of the FIFO gives once a writer comes after a while, writes
// and closes: the read waits for the writer, its end is the writer's close.
TEST(ReadStreamToEnd, WaitsForTheWriterAndReadsUntilItCloses) {
  Fifo fifo;
  ASSERT_TRUE(fifo.IsMade());
  const int reader = fifo.Open(O_RDONLY);
  ASSERT_GE(reader, 0);
  auto writer = std::async(std::launch::async, [&fifo] {
    std::this_thread::sleep_for(100ms);
    const int fd = ::open(fifo.Path().c_str(), O_WRONLY | O_CLOEXEC);
    const bool ok = fd >= 0 && platform::WriteAll(fd, "first\r\n") && platform::WriteAll(fd, "second\r\n");
    if (fd >= 0) ::close(fd);
    return ok;
  });
  std::string bytes;
  EXPECT_TRUE(platform::ReadStreamToEnd(reader, bytes, 1000));
  EXPECT_TRUE(writer.get());
  EXPECT_EQ(bytes, "first\r\nsecond\r\n");
  ::close(reader);
}

// A device without an end is read only up to the limit.
TEST(ReadStreamToEnd, StopsAtTheLimit) {
  const int zero = ::open("/dev/zero", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(zero, 0);
  std::string bytes;
  EXPECT_FALSE(platform::ReadStreamToEnd(zero, bytes, 1 << 20));
  EXPECT_EQ(errno, EFBIG);
  EXPECT_LE(bytes.size(), size_t{1} << 20);
  ::close(zero);
}

TEST(WriteAll, AFullDeviceAnswersAtOnce) {
  const int full = ::open("/dev/full", O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(full, 0);
  EXPECT_FALSE(platform::WriteAll(full, "hello\r\n"));
  EXPECT_EQ(errno, ENOSPC);
  ::close(full);
}

// A FIFO whose reader reads slowly gets every byte: the writer waits for
// room rather than failing where the FIFO does not block.
TEST(WriteAll, WaitsForASlowReader) {
  Fifo fifo;
  ASSERT_TRUE(fifo.IsMade());
  const int reader = fifo.Open(O_RDONLY);
  const int writer = fifo.Open(O_WRONLY);
  ASSERT_GE(reader, 0);
  ASSERT_GE(writer, 0);
  const std::string sent(1 << 20, 'x');
  auto read = std::async(std::launch::async, [reader, &sent] {
    std::string got;
    char block[4096];
    while (got.size() < sent.size()) {
      const ssize_t n = ::read(reader, block, sizeof block);
      if (n > 0) got.append(block, static_cast<size_t>(n));
      else std::this_thread::sleep_for(1ms);
    }
    return got;
  });
  EXPECT_TRUE(platform::WriteAll(writer, sent));
  ASSERT_EQ(read.wait_for(60s), std::future_status::ready);
  EXPECT_EQ(read.get(), sent);
  ::close(writer);
  ::close(reader);
}

// 0 when the end signal ends a write into a FIFO whose reader reads nothing
// and a read of a FIFO that no writer opens, each with errno EINTR, within
// seconds.
int EndWaitsForStreams() {
  Fifo fifo, lonely("lonely");
  const int reader = fifo.Open(O_RDONLY);
  const int writer = fifo.Open(O_WRONLY);
  const int unread = lonely.Open(O_RDONLY);
  if (!fifo.IsMade() || !lonely.IsMade() || reader < 0 || writer < 0 || unread < 0) return 1;
  auto write = std::async(std::launch::async, [writer] {
    const bool ok = platform::WriteAll(writer, std::string(1 << 22, 'x'));
    return !ok && errno == EINTR;
  });
  auto read = std::async(std::launch::async, [unread] {
    std::string bytes;
    const bool ok = platform::ReadStreamToEnd(unread, bytes, 1000);
    return !ok && errno == EINTR;
  });
  if (write.wait_for(300ms) != std::future_status::timeout || read.wait_for(0s) != std::future_status::timeout)
    return 2;
  platform::SetEndSignal(SIGTERM);
  if (write.wait_for(5s) != std::future_status::ready || !write.get()) return 3;
  if (read.wait_for(5s) != std::future_status::ready || !read.get()) return 4;
  return 0;
}

// The end signal is set once for the whole process: the case runs in a
// child of its own.
TEST(StreamWaits, TheEndSignalEndsThem) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(EndWaitsForStreams()), ::testing::ExitedWithCode(0), "");
}

}  // namespace file_io_test
