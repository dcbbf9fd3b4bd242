#include "shell/language/text_switch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/text/utf8.h"
#include "shell/language/source_path.h"
#include "shell/language/text_encoding.h"
#include "shell/language/text_file.h"

namespace fs = std::filesystem;

namespace text_switch_test {

// Rows of some megabytes, so that the rewrite takes several blocks.
constexpr int kOldRows = 200000;
const std::wstring kNewRow = L"new \u03A9";

std::string OldRow(int k) { return "row " + std::to_string(k) + " \xE9"; }

struct SKillPoint {
  ESwitchStep step;
  int nth;  // the how-many-th time the step is reached
};
SKillPoint g_kill{};
int g_nReached = 0;
void KillAt(ESwitchStep step) {
  if (step == g_kill.step && ++g_nReached == g_kill.nth) ::raise(SIGKILL);
}

class TextSwitchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder = fs::temp_directory_path() / ("zeq-switch-" + std::to_string(::getpid()));
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
    m_path = m_folder / "rows.txt";
  }
  void TearDown() override {
    SetSwitchStepHook(nullptr);
    fs::remove_all(m_folder);
  }
  void CreateOldRows() {
    std::string bytes;
    for (int k = 0; k < kOldRows; ++k) bytes += OldRow(k) + "\r\n";
    std::ofstream(m_path, std::ios::binary) << bytes;
  }
  std::string Content() const {
    std::ifstream in(m_path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // How often each row stands in the file, which must be UTF-8 behind its
  // mark as a whole; nothing else is left beside it.
  std::map<std::string, int> CountRows() const {
    std::map<std::string, int> rows;
    const std::string content = Content();
    EXPECT_TRUE(content.starts_with("\xEF\xBB\xBF"));
    EXPECT_TRUE(platform::IsUtf8(content));
    EXPECT_TRUE(content.ends_with("\r\n"));
    for (size_t start = 3, end; (end = content.find("\r\n", start)) != std::string::npos; start = end + 2)
      ++rows[content.substr(start, end - start)];
    EXPECT_EQ(std::distance(fs::directory_iterator(m_folder), fs::directory_iterator()), 1);
    return rows;
  }
  // Every old row once in UTF-8; the rest is returned.
  std::map<std::string, int> CheckOldRows() const {
    std::map<std::string, int> rows = CountRows();
    int bad = 0;
    for (int k = 0; k < kOldRows; ++k) {
      auto found = rows.find("row " + std::to_string(k) + " \xC3\xA9");
      if (found == rows.end() || found->second != 1) {
        if (++bad < 3) ADD_FAILURE() << "row " << k;
      } else {
        rows.erase(found);
      }
    }
    EXPECT_EQ(bad, 0);
    return rows;
  }
  bool AppendNewRow(CTextFile& file) { return WriteEncodedText(file, kNewRow + L"\r\n"); }
  // A program that appends the new row is killed at the point of the switch.
  void KillSwitchAt(const SKillPoint& point) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      g_kill = point;
      SetSwitchStepHook(KillAt);
      CTextFile file;
      ::_exit(file.Open(m_path.wstring(), false) && AppendNewRow(file) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  }

  fs::path m_folder, m_path;
};

// A program killed at any step of the switch leaves what the next writer
// finishes: every old row once, the new row at most once, the next row
// once, all of it UTF-8. The next writer opens the file afterwards, or
// held it open all along.
TEST_F(TextSwitchTest, AKillAtAnyStepLeavesWhatTheNextWriterFinishes) {
  const SKillPoint points[] = {{ESwitchStep::kCopied, 1},    {ESwitchStep::kMarked, 1},
                               {ESwitchStep::kGrowing, 1},   {ESwitchStep::kRewriting, 1},
                               {ESwitchStep::kRewriting, 3}, {ESwitchStep::kRewritten, 1}};
  for (const bool bHeldOpen : {false, true}) {
    for (const SKillPoint& point : points) {
      if (bHeldOpen && point.step == ESwitchStep::kCopied) continue;  // the file itself still shows nothing
      SCOPED_TRACE(testing::Message() << "step " << static_cast<int>(point.step) << " #" << point.nth << " held "
                                      << bHeldOpen);
      CreateOldRows();
      CTextFile other;
      if (bHeldOpen) {
        ASSERT_TRUE(other.Open(m_path.wstring(), false));
      }
      ASSERT_NO_FATAL_FAILURE(KillSwitchAt(point));

      if (!bHeldOpen) {
        ASSERT_TRUE(other.Open(m_path.wstring(), false));
      }
      EXPECT_TRUE(WriteEncodedText(other, L"other \u00E9\r\n"));
      other.Close();
      std::map<std::string, int> rest = CheckOldRows();
      EXPECT_EQ(rest["other \xC3\xA9"], 1);
      rest.erase("other \xC3\xA9");
      EXPECT_LE(rest[platform::ToUtf8(kNewRow)], 1);
      rest.erase(platform::ToUtf8(kNewRow));
      EXPECT_TRUE(rest.empty()) << rest.begin()->first;
    }
  }
}

// A program that loads the file after such a kill reads it finished.
TEST_F(TextSwitchTest, ALoadAfterAKillReadsTheFinishedFile) {
  for (const SKillPoint& point : {SKillPoint{ESwitchStep::kGrowing, 1}, SKillPoint{ESwitchStep::kRewriting, 3}}) {
    SCOPED_TRACE(static_cast<int>(point.step));
    CreateOldRows();
    ASSERT_NO_FATAL_FAILURE(KillSwitchAt(point));
    std::string bytes;
    ASSERT_EQ(ReadWholeFile(m_path.wstring(), bytes), EReadResult::kOk);
    EXPECT_EQ(bytes, Content());
    std::map<std::string, int> rest = CheckOldRows();
    EXPECT_LE(rest[platform::ToUtf8(kNewRow)], 1);
    rest.erase(platform::ToUtf8(kNewRow));
    EXPECT_TRUE(rest.empty());
  }
}

// A program that appends without the lock (as Python's open(f, 'a') does)
// at a set step of the switch keeps every row.
int g_nForeignFile = -1;
ESwitchStep g_appendStep{};
int g_nAppended = 0;
void AppendForeignRows(ESwitchStep step) {
  if (step != g_appendStep || g_nAppended >= 3) return;
  // Rows that land before the reservation are read as the old text is.
  const std::string row =
      "foreign " + std::to_string(g_nAppended++) + (step == ESwitchStep::kRewriting ? "" : " \xE9") + "\r\n";
  ASSERT_EQ(::write(g_nForeignFile, row.data(), row.size()), static_cast<ssize_t>(row.size()));
}

TEST_F(TextSwitchTest, AppendsWithoutTheLockDuringTheSwitchAreKept) {
  for (const ESwitchStep step : {ESwitchStep::kSizeRead, ESwitchStep::kGrowing, ESwitchStep::kRewriting}) {
    SCOPED_TRACE(static_cast<int>(step));
    CreateOldRows();
    g_nForeignFile = ::open(m_path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(g_nForeignFile, 0);
    g_appendStep = step;
    g_nAppended = 0;
    SetSwitchStepHook(AppendForeignRows);
    CTextFile file;
    ASSERT_TRUE(file.Open(m_path.wstring(), false));
    EXPECT_TRUE(AppendNewRow(file));
    SetSwitchStepHook(nullptr);
    file.Close();
    ::close(g_nForeignFile);
    // Each row that lands before a reservation makes the growth repeat.
    EXPECT_EQ(g_nAppended, step == ESwitchStep::kSizeRead ? 1 : 3);
    std::map<std::string, int> rest = CheckOldRows();
    std::map<std::string, int> expected{{platform::ToUtf8(kNewRow), 1}};
    for (int k = 0; k < g_nAppended; ++k)
      expected["foreign " + std::to_string(k) + (step == ESwitchStep::kRewriting ? "" : " \xC3\xA9")] = 1;
    EXPECT_EQ(rest, expected);
  }
}

// Where the copy of the old content cannot be made, the switch does not
// begin: the write fails and the file keeps its bytes.
TEST_F(TextSwitchTest, NoRoomForTheCopyLeavesTheFileUntouched) {
  // The name is as long as a folder takes; the copy's name is longer.
  m_path = m_folder / (std::string(250, 'n') + ".txt");
  const std::string old = "caf\xE9\r\n";
  std::ofstream(m_path, std::ios::binary) << old;
  CTextFile file;
  ASSERT_TRUE(file.Open(m_path.wstring(), false));
  EXPECT_FALSE(AppendNewRow(file));
  EXPECT_TRUE(WriteEncodedText(file, L"more \u00E9\r\n"));
  file.Close();
  EXPECT_EQ(Content(), old + "more \xE9\r\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(m_folder), fs::directory_iterator()), 1);
}

}  // namespace text_switch_test
