// Text files that are streams (devices, FIFOs): written as they come,
// never read, switched nor locked, and read to their end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/file_io.h"
#include "platform/files/full_device_test_support.h"
#include "shell/language/text_encoding.h"
#include "shell/language/text_file.h"
#include "shell/language/text_switch.h"

namespace text_file_stream_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class TextStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder = fs::temp_directory_path() / ("zeq-streams-" + std::to_string(::getpid()));
    fs::create_directories(m_folder);
    m_fifo = m_folder / "fifo";
    ASSERT_EQ(::mkfifo(m_fifo.c_str(), 0600), 0);
  }
  void TearDown() override {
    if (m_nReader >= 0) ::close(m_nReader);
    fs::remove_all(m_folder);
  }
  bool Open(CTextFile& file, const fs::path& path, bool truncate = true) {
    return file.Open(path.wstring(), truncate, [this](std::wstring_view line) { m_lines.emplace_back(line); });
  }
  // What a reader of the FIFO has been given so far.
  std::string ReadFifo() {
    std::string bytes;
    char block[4096];
    ssize_t n;
    while ((n = ::read(m_nReader, block, sizeof block)) > 0) bytes.append(block, static_cast<size_t>(n));
    return bytes;
  }

  fs::path m_folder, m_fifo;
  int m_nReader = -1;
  std::vector<std::wstring> m_lines;
};

// Rows go in windows-1252 where every character fits (even bytes that
// would read as UTF-8 in a file), else in UTF-8 without a mark, which the
// log hears of once for the file.
TEST_F(TextStreamTest, AFifoWithAReaderGetsTheRowsAsTheyCome) {
  m_nReader = ::open(m_fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(m_nReader, 0);
  CTextFile file;
  ASSERT_TRUE(Open(file, m_fifo));
  EXPECT_TRUE(file.IsStream());
  EXPECT_TRUE(WriteEncodedText(file, L"caf\u00e9\r\n"));
  EXPECT_TRUE(WriteEncodedText(file, L"\u00d8\u00b1\r\n"));
  EXPECT_TRUE(WriteEncodedText(file, L"\u03a9mega\r\n"));
  EXPECT_TRUE(WriteEncodedText(file, L"\u2200x\r\n"));
  EXPECT_TRUE(WriteEncodedText(file, L"plain\r\n"));
  EXPECT_EQ(ReadFifo(), "caf\xE9\r\n\xD8\xB1\r\n\xCE\xA9mega\r\n\xE2\x88\x80x\r\nplain\r\n");
  ASSERT_EQ(m_lines.size(), 1u);
  EXPECT_EQ(m_lines[0], L"'" + m_fifo.wstring() +
                            L"' is a stream: rows with a character that windows-1252 lacks go to it in UTF-8 "
                            L"without a mark");
  EXPECT_FALSE(fs::exists(SwitchCopyPath(m_fifo.string())));
}

TEST_F(TextStreamTest, AFifoWithoutAReaderIsRefusedAtOnce) {
  CTextFile file;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(Open(file, m_fifo));
  EXPECT_EQ(errno, ENXIO);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  EXPECT_TRUE(file.IsStream());
}

TEST_F(TextStreamTest, DevicesAnswerAsTheyDo) {
  CTextFile null;
  ASSERT_TRUE(Open(null, "/dev/null"));
  EXPECT_TRUE(null.IsStream());
  EXPECT_TRUE(WriteEncodedText(null, L"hello\r\n"));
  const std::optional<fs::path> device = MakeFullDevice(m_folder);
  if (!device) GTEST_SKIP() << "no device that is full";
  CTextFile full;
  ASSERT_TRUE(Open(full, *device, false));
  EXPECT_FALSE(WriteEncodedText(full, L"hello\r\n"));
  EXPECT_EQ(errno, ENOSPC);
}

// A stream is read as it comes, never locked: a FIFO until its writer
// closes it.
TEST_F(TextStreamTest, AFifoIsReadUntilItsWriterCloses) {
  const int fd = ::open(m_fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(IsStreamDescriptor(fd));
  auto writer = std::async(std::launch::async, [this] {
    const int out = ::open(m_fifo.c_str(), O_WRONLY | O_CLOEXEC);
    const bool ok = out >= 0 && platform::WriteAll(out, "caf\xC3\xA9\r\n");
    if (out >= 0) ::close(out);
    return ok;
  });
  std::string bytes;
  EXPECT_EQ(ReadTextFileContent(fd, m_fifo.string(), bytes, {}), ETextRead::kOk);
  EXPECT_TRUE(writer.get());
  EXPECT_EQ(bytes, "caf\xC3\xA9\r\n");
  ::close(fd);
}

}  // namespace text_file_stream_test
