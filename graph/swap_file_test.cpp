/*
 * Runs real swap files in a private temporary folder and checks the bytes on disk, the transfer
 * counters, the error reports and the absence of file names. The fixture sets TMPDIR before a test
 * body opens a file and restores it afterwards. Tests that look at stored data write first, switch
 * to reading, and then read back through the object or through Path(). Since the files are deleted
 * on creation, their names come from the process's open descriptors, not from a folder listing.
 */
#include "graph/swap_file.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "graph/wave_data_set.h"
#include "platform/files/file_size_limit_test_support.h"
#include "platform/messages/message_box.h"
#include "platform/process/unprivileged_child_test_support.h"
#include "platform/text/utf8.h"

namespace {

namespace fs = std::filesystem;

// The bytes are copied unconverted, so the comparison relies on a little-endian host; a tail
// shorter than 4 bytes is dropped.
std::vector<float> FileFloats(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<float> values(bytes.size() / 4);
  std::memcpy(values.data(), bytes.data(), values.size() * 4);
  return values;
}

// Points the temporary folder at a fresh folder of this test.
class SwapFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side out of each other's folders.
    m_folder = fs::temp_directory_path() / ("zeq-swap-test-" + std::to_string(getpid()));
    fs::create_directories(m_folder);
    // Copied into a string because setenv may invalidate the pointer from getenv; an unset
    // variable is kept as empty, which TearDown turns back into unset.
    m_oldTmp = getenv("TMPDIR") ? getenv("TMPDIR") : "";
    setenv("TMPDIR", m_folder.c_str(), 1);
  }
  void TearDown() override {
    if (m_oldTmp.empty()) unsetenv("TMPDIR");
    else setenv("TMPDIR", m_oldTmp.c_str(), 1);
    fs::remove_all(m_folder);
  }
  int FilesInFolder() const { return static_cast<int>(std::distance(fs::directory_iterator(m_folder), {})); }
  // The names, in the test's folder, of the files this process holds open
  // there that no folder holds any more.
  std::vector<std::string> OpenDeletedFiles() const {
    std::vector<std::string> names;
    // On Linux each open descriptor is a link here, and the target of an unlinked file ends in "
    // (deleted)". The folder prefix filters out unrelated descriptors, including the one this
    // iteration itself holds open.
    for (const fs::directory_entry& fd : fs::directory_iterator("/proc/self/fd")) {
      std::error_code error;
      const std::string target = fs::read_symlink(fd.path(), error).string();
      const std::string deleted = " (deleted)";
      if (error || !target.starts_with(m_folder.string() + "/") || !target.ends_with(deleted)) continue;
      names.push_back(fs::path(target.substr(0, target.size() - deleted.size())).filename().string());
    }
    return names;
  }

  fs::path m_folder;
  std::string m_oldTmp;
};

TEST_F(SwapFileTest, FramesAreStoredAsLittleEndianFloatsWithoutHeader) {
  CDSFile file;
  ASSERT_TRUE(file.Open());
  const std::vector<std::string> names = OpenDeletedFiles();
  ASSERT_EQ(names.size(), 1u);
  EXPECT_TRUE(names[0].starts_with("zeq") && names[0].ends_with(".tmp")) << names[0];
  // 8 bytes are one double in memory, so each WriteFrame takes one value and puts 4 bytes on disk:
  // 5 values make the 20 bytes expected below.
  file.SetFrameSize(8);
  const double values[] = {1.5, 1e39, -1e39, std::numeric_limits<double>::quiet_NaN(), 0.1};
  for (double v : values) file.WriteFrame(&v);
  file.SetMode(CDSFile::kRead);
  EXPECT_EQ(fs::file_size(file.Path()), 20u);
  EXPECT_EQ(FileFloats(file.Path()),
            (std::vector<float>{1.5f, FLT_MAX, -FLT_MAX, -FLT_MAX, 0.1f}));

  double back[5];
  file.ReadFrames(back, 5);
  // This is FLT_MAX written as a double: the saturated 1e39 does not come back as infinity.
  EXPECT_EQ(back[1], 3.4028234663852886e38);
  EXPECT_EQ(back[4], double(0.1f));
  EXPECT_EQ(file.GetCount(CDSFile::kFramesRead), 5u);
  EXPECT_EQ(file.GetCount(CDSFile::kBytesRead), 20u);
}

TEST_F(SwapFileTest, CountsFollowFrameSizesSkipsAndModes) {
  CDSFile file;
  file.Open();
  file.SetFrameSize(8);
  std::vector<double> ramp(10);
  for (int i = 0; i < 10; ++i) ramp[i] = i;
  file.WriteFrames(ramp.data(), 10);
  // The 10 frames of 8 bytes are 80 bytes in memory, hence 5 frames of 16.
  file.SetFrameSize(16);
  EXPECT_EQ(file.GetFramesWritten(), 5u);
  file.SetFrameSize(8);
  file.SetMode(CDSFile::kRead);
  // Skipped frames count as read, at their size on disk: 2 values of 4 bytes give 8, and the next
  // frame read is the third, 2.0.
  file.SkipFrames(2);
  EXPECT_EQ(file.GetCount(CDSFile::kBytesRead), 8u);
  EXPECT_EQ(file.GetCount(CDSFile::kFramesRead), 2u);
  double v = 0;
  file.ReadFrame(&v);
  EXPECT_EQ(v, 2.0);
  file.Rewind();
  file.ReadFrame(&v);
  EXPECT_EQ(v, 0.0);

  file.SetMode(CDSFile::kWrite);
  EXPECT_EQ(fs::file_size(file.Path()), 0u);
  EXPECT_EQ(file.GetFramesWritten(), 0u);
  EXPECT_EQ(file.GetCount(CDSFile::kBytesWritten), 0u);
}

TEST_F(SwapFileTest, DoubleFilesKeepFullValues) {
  CDSDoubleFile file;
  file.Open();
  file.SetFrameSize(16);
  // 1e300 would saturate in a binary32 file, and 0.1 would lose digits.
  const double pair[2] = {0.1, 1e300};
  file.WriteFrame(pair);
  file.SetMode(CDSFile::kRead);
  EXPECT_EQ(fs::file_size(file.Path()), 16u);
  double back[2];
  file.ReadFrame(back);
  EXPECT_EQ(back[0], 0.1);
  EXPECT_EQ(back[1], 1e300);
}

// A swap file has no name in the folder from its start: a program that
// ends without closing it (a kill) leaves nothing behind. A set that
// replaces its files closes the old ones; a set that goes closes its own.
TEST_F(SwapFileTest, SwapFilesHaveNoNameWhileTheirSetsWriteAndReadThem) {
  {
    CWaveDataSet set(L"wave", nullptr, 10, 1000, false, true);
    set.SetInputLength(100);
    set.SetRange(AxisBit(kAxisX), 0, 1000);
    EXPECT_EQ(set.GetSwapFileCount(), 2);
    set.CreateSwapFiles(2);
    set.SetReadMode(false);
    // Files left open from an earlier creation would raise this count above two.
    EXPECT_EQ(OpenDeletedFiles().size(), 2u);
    const std::vector<double> block(100, 0.25);
    for (int i = 0; i < 10; ++i) set.AddFrames(block.data(), block.size());
    EXPECT_EQ(FilesInFolder(), 0);
    set.SetReadMode(true);
    // The narrower view makes the set rebuild its arrays from the recorded samples, so reading the
    // files is exercised too.
    set.SetView(AxisBit(kAxisX), 100, 900);
    set.GetMinArray();  // rebuilt from the samples
    EXPECT_TRUE(set.TestAndClearRebuilt());
    EXPECT_EQ(set.GetMaxArray()[5], 0.25);
    EXPECT_EQ(FilesInFolder(), 0);
    // 10 blocks of 100 samples at 4 bytes each.
    EXPECT_EQ(fs::file_size(set.GetSwapFile(0)->Path()), 4000u);
  }
  EXPECT_TRUE(OpenDeletedFiles().empty());
}

TEST_F(SwapFileTest, AWriteErrorIsReportedOnceAndTheCountersStillAdvance) {
  int reports = 0;
  platform::SetMessageBoxPresenter([&](const std::wstring&, const std::wstring&, uint32_t) {
    ++reports;
    return 1;
  });
  std::vector<std::wstring> logged;
  platform::SetMessageBoxLogSink([&](const std::wstring& line) { logged.push_back(line); });
  {
    // The loop records 200 * 1000 * 4 = 800000 bytes against a limit of 100000, so writing fails
    // partway. Declared before the file, the limit still holds while the file is destroyed.
    CFileSizeLimit small(100000);
    CDSFile file;
    file.Open();
    file.SetFrameSize(8);
    const std::vector<double> block(1000, 0.5);
    for (int i = 0; i < 200; ++i) file.WriteFrames(block.data(), 1000);
    file.SetMode(CDSFile::kRead);
    EXPECT_EQ(file.GetFramesWritten(), 200000u);
    EXPECT_EQ(file.GetCount(CDSFile::kBytesWritten), 800000u);
  }
  // Both callbacks refer to locals of this test, so they must be removed before it returns.
  platform::SetMessageBoxPresenter(nullptr);
  platform::SetMessageBoxLogSink(nullptr);
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(logged, std::vector<std::wstring>{L"zeq swap file in the temporary folder '" + m_folder.wstring() +
                                              L"': File too large; the plot lacks the recorded data from here on"});
}

// A temporary folder the user may not write: no file, one box, and one
// line that names the folder.
TEST_F(SwapFileTest, ATemporaryFolderThatRefusesTheFileIsNamedInTheLog) {
  fs::permissions(m_folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_exec |
                                fs::perms::others_exec);
  // The callback packs what it saw into one string: Open's result, the number of boxes and the
  // logged lines, hence the leading "0 1".
  std::optional<std::string> answer = RunUnprivileged(m_folder, [] {
    std::wstring lines;
    int boxes = 0;
    platform::SetMessageBoxPresenter([&](const std::wstring&, const std::wstring&, uint32_t) { return ++boxes; });
    platform::SetMessageBoxLogSink([&](const std::wstring& line) { lines += line + L"\n"; });
    CDSFile file;
    const bool opened = file.Open();
    return std::to_string(opened) + " " + std::to_string(boxes) + " " + platform::ToUtf8(lines);
  });
  // Restored before the skip below can return, so that TearDown finds a folder it can clear.
  fs::permissions(m_folder, fs::perms::owner_all);
  if (!answer) GTEST_SKIP() << "no user for whom permissions bind";
  EXPECT_EQ(*answer, "0 1 zeq swap file in the temporary folder '" + m_folder.string() +
                         "': Permission denied; the plot lacks the recorded data from here on\n");
}

}  // namespace
