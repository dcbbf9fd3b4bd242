#include "shell/language/text_switch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/files/error_text.h"
#include "platform/process/unprivileged_child_test_support.h"
#include "platform/text/utf8.h"
#include "shell/language/code_pages.h"
#include "shell/language/log_capture_test_support.h"
#include "shell/language/source_lines.h"
#include "shell/language/source_path.h"
#include "shell/language/text_encoding.h"
#include "shell/language/text_file.h"

namespace fs = std::filesystem;

namespace text_switch_test {

// Rows of some blocks, so that the rewrite takes several; the blocks are
// small, so that the tests stay quick under a sanitizer, but larger than
// the first rows an edit may move.
constexpr size_t kBlock = size_t{32} << 10;
constexpr int kOldRows = 6400;
const std::wstring kNewRow = L"new \u03A9";

std::string OldRow(int k) { return "row " + std::to_string(k) + " \xE9"; }

struct SKillPoint {
  ESwitchStep step;
  int nth;  // the how-many-th time the step is reached
};
SKillPoint g_kill{};
int g_nReached = 0;
bool KillAt(ESwitchStep step) {
  if (step == g_kill.step && ++g_nReached == g_kill.nth) ::raise(SIGKILL);
  return true;
}

class TextSwitchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder = fs::temp_directory_path() / ("zeq-switch-" + std::to_string(::getpid()));
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
    m_path = m_folder / "rows.txt";
    SetSwitchBlockSize(kBlock);
  }
  void TearDown() override {
    SetSwitchStepHook(nullptr);
    SetSwitchBlockSize(0);
    fs::remove_all(m_folder);
  }
  // The file's text as a user who may read it but not write it reads it
  // ("failed" where the read fails); none where there is no such user.
  std::optional<std::string> ReadAsOtherUser() {
    return RunUnprivileged(m_path.string(), [this] {
      std::string read;
      return ReadWholeFile(m_path.wstring(), read, {}) == EReadResult::kOk ? read : "failed";
    });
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
    // Lines of blanks an undo left (ended by "\n" alone) are no rows.
    for (size_t start = 3, end; (end = content.find("\r\n", start)) != std::string::npos; start = end + 2) {
      const std::string row = content.substr(start, end - start);
      const size_t blanksEnd = row.rfind('\n', row.find_first_not_of(" \n"));
      ++rows[blanksEnd == std::string::npos ? row : row.substr(blanksEnd + 1)];
    }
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
  // The line of a switch that another run left pending and this one finished.
  std::wstring PendingLine() const {
    return L"'" + platform::FromUtf8(m_path.string()) +
           L"': a switch to UTF-8 that another run left pending is finished, and its copies are removed";
  }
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

// The lines that loads and writers give about what stands beside a file.
struct SLogged {
  std::vector<std::wstring> m_lines;
  SwitchLog Log() {
    return [this](std::wstring_view line) { m_lines.emplace_back(line); };
  }
};

// The next run at a file a switch left: a writer that opens it, or a
// loader that reads it (the bytes it read).
void OpenOrRead(const fs::path& path, bool bWriter, SLogged& logged, std::string& read) {
  if (bWriter) {
    CTextFile file;
    ASSERT_TRUE(file.Open(path.wstring(), false, logged.Log()));
  } else {
    ASSERT_EQ(ReadWholeFile(path.wstring(), read, logged.Log()), EReadResult::kOk);
  }
}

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
    ASSERT_EQ(ReadWholeFile(m_path.wstring(), bytes, {}), EReadResult::kOk);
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
bool AppendForeignRows(ESwitchStep step) {
  if (step != g_appendStep || g_nAppended >= 3) return true;
  // Rows that land before the reservation are read as the old text is.
  const std::string row =
      "foreign " + std::to_string(g_nAppended++) + (step == ESwitchStep::kRewriting ? "" : " \xE9") + "\r\n";
  EXPECT_EQ(::write(g_nForeignFile, row.data(), row.size()), static_cast<ssize_t>(row.size()));
  return true;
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

// Another program that writes by the README's reading rule, taking no
// lock: just before its row it reads the file's first bytes, and writes
// UTF-8 behind the mark, else windows-1252 where the row fits it. Each
// whole row it appends behind the old content reads on its own as its
// writer wrote it, one line counting those kept as written; the old
// content is converted as before. The same where a kill ends the switch
// and a load finishes it.
fs::path g_path;
std::string g_strRuleRow;
ESwitchStep g_ruleStep{};
bool AppendByTheRule(ESwitchStep step) {
  if (step != g_ruleStep || g_strRuleRow.empty()) return true;
  const int fd = ::open(g_path.c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
  char start[3] = {};
  const bool bMarked = ::pread(fd, start, 3, 0) == 3 && std::string_view(start, 3) == "\xEF\xBB\xBF";
  // The rest of a row it began goes as it began (its bytes as they are).
  const std::string utf8 = std::exchange(g_strRuleRow, {});
  wchar_t lost = 0;
  const std::string single = EncodeWindows1252(platform::FromUtf8(utf8), ' ', &lost);
  const std::string bytes = bMarked || lost || !platform::IsUtf8(utf8) ? utf8 : single;
  EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
  return true;
}
bool AppendByTheRuleThenKill(ESwitchStep step) { return AppendByTheRule(step) && KillAt(step); }

// A switch in a child process of its own, killed at the first `killAt`,
// while another program appends `row` by the reading rule at `appendAt`.
void KillASwitchWithARowByTheRule(const fs::path& path, const std::string& row, ESwitchStep appendAt,
                                  ESwitchStep killAt) {
  g_path = path;
  g_ruleStep = appendAt;
  g_strRuleRow = row;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    g_kill = {killAt, 1};
    g_nReached = 0;
    SetSwitchStepHook(AppendByTheRuleThenKill);
    CTextFile file;
    ::_exit(file.Open(path.wstring(), false) && WriteEncodedText(file, kNewRow + L"\r\n") ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
}

TEST_F(TextSwitchTest, RowsAppendedByTheReadingRuleReadAsWritten) {
  struct SCase {
    ESwitchStep step;
    std::string row;   // as UTF-8
    bool bKeptAsWritten;
  } cases[] = {
      {ESwitchStep::kMarked, "py;\xCE\xA9 during switch\r\n", true},     // behind the mark: UTF-8
      {ESwitchStep::kGrowing, "py;\xE2\x82\xAC \xF0\x9F\x98\x80\r\n", true},  // and so while it settles
      {ESwitchStep::kSizeRead, "py;caf\xC3\xA9\r\n", false},            // before it: windows-1252
      {ESwitchStep::kSizeRead, "py;\xD8\xA8 \xCE\xA9\r\n", true},         // a character it lacks: UTF-8 all the same
      {ESwitchStep::kSizeRead, "py;\xC3\x98\xC2\xB1\r\n", true},          // windows-1252 that is also UTF-8
  };
  for (const SCase& c : cases) {
    for (const bool bKilled : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.row << " killed " << bKilled);
      CreateOldRows();
      g_path = m_path;
      g_ruleStep = c.step;
      g_strRuleRow = c.row;
      SLogged logged;
      if (bKilled) {
        ASSERT_NO_FATAL_FAILURE(KillASwitchWithARowByTheRule(m_path, c.row, c.step, ESwitchStep::kRewriting));
        std::string bytes;
        ASSERT_EQ(ReadWholeFile(m_path.wstring(), bytes, logged.Log()), EReadResult::kOk);
        CTextFile file;
        ASSERT_TRUE(file.Open(m_path.wstring(), false));
        EXPECT_TRUE(AppendNewRow(file));
      } else {
        SetSwitchStepHook(AppendByTheRule);
        CTextFile file;
        ASSERT_TRUE(file.Open(m_path.wstring(), false, logged.Log()));
        EXPECT_TRUE(AppendNewRow(file));
        SetSwitchStepHook(nullptr);
      }
      std::map<std::string, int> rest = CheckOldRows();
      // A row that reads as UTF-8 with "Ø±" of a windows-1252 writer
      // reads as "ر" here; this program's own rows never land there.
      const std::string text = c.row.starts_with("py;\xC3\x98") ? "py;\xD8\xB1" : c.row.substr(0, c.row.size() - 2);
      EXPECT_EQ(rest[text], 1);
      rest.erase(text);
      EXPECT_EQ(rest[platform::ToUtf8(kNewRow)], 1);
      rest.erase(platform::ToUtf8(kNewRow));
      EXPECT_TRUE(rest.empty()) << rest.begin()->first;
      std::vector<std::wstring> expected;
      if (c.bKeptAsWritten)
        expected.push_back(L"'" + platform::FromUtf8(m_path.string()) +
                           L"': 1 row that another program appended while the switch to UTF-8 ran reads as UTF-8 "
                           L"and was kept as written");
      if (bKilled) expected.push_back(PendingLine());
      EXPECT_EQ(logged.m_lines, expected);
    }
  }
}

// A row that another program has begun and not ended when the switch
// begins (cut inside a character) stays as written at the end of the
// switched text, where its rest joins it, whether that rest comes while
// the region settles or behind it. Where nothing finishes it before this
// program's row, the log names the byte where that row goes on.
TEST_F(TextSwitchTest, ARowNotEndedWhenTheSwitchBeginsJoinsItsRest) {
  const std::string first = "cut;X;\xCE\xA9\xE2\x82\xAC\xF0\x9D", rest = "\x84\x9E zeq\r\n";
  const std::wstring where = L"'" + platform::FromUtf8(m_path.string()) + L"': a row goes on at byte ";
  struct SCase {
    std::string open, rest;
    std::optional<ESwitchStep> restStep;  // none: after this program's row
    std::wstring behind;
  } cases[] = {
      // While it settles the rest joins the row among the appended ones.
      {first, rest, ESwitchStep::kGrowing, {}},
      {first, rest, ESwitchStep::kRewriting, {}},
      {first, rest, std::nullopt, L", behind a character that another program left cut short"},
      {"cut;X;plain", " rest\r\n", std::nullopt, L", behind a row another program has not ended"},
  };
  const std::wstring kept = L"'" + platform::FromUtf8(m_path.string()) +
                            L"': 1 row that another program appended while the switch to UTF-8 ran reads as UTF-8 "
                            L"and was kept as written";
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.open << " " << c.restStep.has_value());
    CreateOldRows();
    { std::ofstream(m_path, std::ios::binary | std::ios::app) << c.open; }
    g_path = m_path;
    g_ruleStep = c.restStep.value_or(ESwitchStep::kRemoved);
    g_strRuleRow = c.restStep ? c.rest : "";
    SLogged logged;
    SetSwitchStepHook(AppendByTheRule);
    CTextFile file;
    ASSERT_TRUE(file.Open(m_path.wstring(), false, logged.Log()));
    file.SetCutCharacterWait(std::chrono::milliseconds(1));
    EXPECT_TRUE(AppendNewRow(file));
    SetSwitchStepHook(nullptr);
    const int64_t rowAt = static_cast<int64_t>(Content().size() - platform::ToUtf8(kNewRow).size() - 2);
    if (!c.restStep) {
      std::ofstream(m_path, std::ios::binary | std::ios::app) << c.rest;
      EXPECT_EQ(logged.m_lines, std::vector<std::wstring>{where + std::to_wstring(rowAt) + c.behind});
      continue;
    }
    EXPECT_EQ(logged.m_lines, c.restStep == ESwitchStep::kGrowing ? std::vector<std::wstring>{kept}
                                                                   : std::vector<std::wstring>{});
    std::map<std::string, int> rows = CheckOldRows();
    EXPECT_EQ(rows[platform::ToUtf8(kNewRow)], 1);
    EXPECT_EQ(rows["cut;X;\xCE\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E zeq"], 1);
    EXPECT_EQ(rows.size(), 2u);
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

// Whether two long texts are equal; where not, where they part (a diff of
// megabytes is beyond what a test may print).
template <typename Text>
testing::AssertionResult Same(const Text& actual, const Text& expected) {
  if (actual == expected) return testing::AssertionSuccess();
  const auto parted = std::ranges::mismatch(actual, expected).in1 - actual.begin();
  return testing::AssertionFailure() << "lengths " << actual.size() << " and " << expected.size() << ", parted at "
                                     << parted;
}

// Whether two texts hold the same rows, lines of blanks aside: where rows
// move to an earlier place while others may append, what they leave
// behind becomes such lines.
testing::AssertionResult SameRows(const std::string& actual, const std::string& expected) {
  const auto rows = [](const std::string& text) {
    std::string kept;
    for (size_t start = 0; start < text.size();) {
      const size_t end = std::min(text.find('\n', start), text.size() - 1) + 1;
      const std::string_view line = std::string_view(text).substr(start, end - start);
      if (line.find_first_not_of(" \n") != std::string_view::npos) kept += line;
      start = end;
    }
    return kept;
  };
  return Same(rows(actual), rows(expected));
}

// Whether the log heard one line, the undo's, that may go on to tell the
// lines of blanks the reservation left.
testing::AssertionResult OneUndoneLine(const std::vector<std::wstring>& lines, const std::wstring& line) {
  if (lines.size() == 1 && (lines[0] == line || lines[0].starts_with(line + L"; the reservation's zeros")))
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << testing::PrintToString(lines);
}

// A step that fails the nth time it is reached, as a full disk fails it;
// before the reaches listed, a program without the lock appends a row.
struct SFailure {
  ESwitchStep step;
  int nth;
  std::vector<int> foreignAt;
};
SFailure g_failure{};
int g_nFailReached = 0;
fs::path g_foreignPath;
std::string ForeignRow(int k) { return "foreign " + std::to_string(k) + " \xE9\r\n"; }
bool FailAt(ESwitchStep step) {
  if (step != g_failure.step) return true;
  const int reached = ++g_nFailReached;
  if (std::ranges::count(g_failure.foreignAt, reached) != 0)
    std::ofstream(g_foreignPath, std::ios::app) << ForeignRow(reached);
  if (reached != g_failure.nth) return true;
  errno = ENOSPC;
  return false;
}

class TextSwitchFailureTest : public TextSwitchTest {
 protected:
  void Fail(const SFailure& failure) {
    g_failure = failure;
    g_nFailReached = 0;
    g_foreignPath = m_path;
    SetSwitchStepHook(FailAt);
  }
  std::string OldContent() const {
    std::string bytes;
    for (int k = 0; k < kOldRows; ++k) bytes += OldRow(k) + "\r\n";
    return bytes;
  }
  // The saved bytes that other programs appended during a switch.
  std::string AppendedPath() const {
    const std::string copy = SwitchCopyPath(m_path.string());
    return copy.substr(0, copy.size() - 3) + "appended";
  }
  int FilesInFolder() const {
    return static_cast<int>(std::distance(fs::directory_iterator(m_folder), fs::directory_iterator()));
  }  std::string ContentOf(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
};

// A failure before the rewrite undoes the switch: the write fails with the
// disk's code, the file reads as before, nothing is left beside it. Rows
// that a program without the lock appended stay; the reservation becomes
// lines of blanks of their own, since a cut could lose rows appended
// meanwhile. One line gives the system's reason and where the blanks are.
TEST_F(TextSwitchFailureTest, AFailureBeforeTheRewriteUndoesTheSwitch) {
  const std::string old = OldContent();
  struct SCase {
    SFailure failure;
    std::string before, after;  // around a reservation that stays
  } cases[] = {
      {{ESwitchStep::kMarked, 1, {}}, old, ""},
      {{ESwitchStep::kGrowing, 1, {}}, old, ""},
      {{ESwitchStep::kGrowing, 2, {1}}, old + ForeignRow(1), ""},
      {{ESwitchStep::kGrowing, 2, {1, 2}}, old + ForeignRow(1), ForeignRow(2)},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "step " << static_cast<int>(c.failure.step) << " #" << c.failure.nth);
    CreateOldRows();
    CTextFile file;
    SLogged logged;
    ASSERT_TRUE(file.Open(m_path.wstring(), false, logged.Log()));
    Fail(c.failure);
    errno = 0;
    EXPECT_FALSE(AppendNewRow(file));
    EXPECT_EQ(errno, ENOSPC);
    SetSwitchStepHook(nullptr);
    const std::string content = Content();
    EXPECT_TRUE(Same(content.substr(0, c.before.size()), c.before));
    EXPECT_TRUE(content.ends_with(c.after));
    const std::string kept = content.substr(c.before.size(), content.size() - c.before.size() - c.after.size());
    EXPECT_TRUE(kept.empty() || (kept.ends_with('\n') && kept.find_first_not_of(' ') == kept.size() - 1)) << kept.size();
    EXPECT_EQ(FilesInFolder(), 1);
    const std::wstring blanks =
        kept.empty() ? L""
                     : L"; the reservation's zeros, which a cut would lose rows appended behind with, are left as 1 line "
                       L"of blanks, the first at byte " +
                           std::to_wstring(c.before.size());
    EXPECT_EQ(logged.m_lines, std::vector<std::wstring>{L"'" + m_path.wstring() +
                                                        L"': the switch to UTF-8 failed before its rewrite (" +
                                                        platform::ErrorText(ENOSPC) +
                                                        L") and is undone, and its copies are removed" + blanks});
    // The file switches whole when there is room.
    EXPECT_TRUE(AppendNewRow(file));
    file.Close();
    std::map<std::string, int> rest = CheckOldRows();
    EXPECT_EQ(rest[platform::ToUtf8(kNewRow)], 1);
  }
}

// Another program that cuts the file while an undo clears the reservation
// does not keep the undo going round: where the file no longer reaches the
// reservation nothing is left to clear, and what stands of it becomes
// blanks. The undo ends and the copies go; a file emptied meanwhile stays
// empty, as the first bytes go back only where the mark still stands.
int64_t g_nCutTo = 0;
int g_nClearings = 0;
bool FailGrowthAndCut(ESwitchStep step) {
  if (step != ESwitchStep::kClearing) return FailAt(step);
  if (++g_nClearings == 1) {
    EXPECT_EQ(::truncate(g_foreignPath.c_str(), static_cast<off_t>(g_nCutTo)), 0);
  }
  if (g_nClearings < 100) return true;
  errno = EIO;  // going round for ever
  return false;
}

TEST_F(TextSwitchFailureTest, AFileCutDuringTheUndoEndsIt) {
  const std::string kept = OldContent() + ForeignRow(1);  // the reservation follows
  for (const size_t cutTo : {kept.size() + 5, kept.size(), kept.size() / 2, size_t{0}}) {
    SCOPED_TRACE(cutTo);
    CreateOldRows();
    CTextFile file;
    ASSERT_TRUE(file.Open(m_path.wstring(), false));
    Fail({ESwitchStep::kGrowing, 2, {1}});
    SetSwitchStepHook(FailGrowthAndCut);
    g_nCutTo = static_cast<int64_t>(cutTo);
    g_nClearings = 0;
    errno = 0;
    EXPECT_FALSE(AppendNewRow(file));
    EXPECT_EQ(errno, ENOSPC);
    SetSwitchStepHook(nullptr);
    const std::string content = Content();
    EXPECT_TRUE(SameRows(content, kept.substr(0, std::min(cutTo, kept.size()))));
    EXPECT_LE(content.size(), std::max(cutTo, kept.size()));
    EXPECT_EQ(FilesInFolder(), 1);
  }
}

// The same with real failures: a file-size limit that the growth meets
// part-way, and a saved file of the appended bytes that cannot be made.
TEST_F(TextSwitchFailureTest, AGrowthThatFindsNoRoomLeavesTheFileAsItWas) {
  const std::string old = OldContent();
  CreateOldRows();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlim_t limit = old.size() + 1000;
    const rlimit fileSize{limit, limit};
    CTextFile file;
    ::_exit(::setrlimit(RLIMIT_FSIZE, &fileSize) == 0 && file.Open(m_path.wstring(), false) && !AppendNewRow(file)
                ? 0
                : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(SameRows(Content(), old));
  EXPECT_EQ(FilesInFolder(), 1);

  fs::create_directory(AppendedPath() + ".part");
  CTextFile file;
  ASSERT_TRUE(file.Open(m_path.wstring(), false));
  EXPECT_FALSE(AppendNewRow(file));
  EXPECT_TRUE(SameRows(Content(), old));
  EXPECT_FALSE(fs::exists(SwitchCopyPath(m_path.string())));
  EXPECT_EQ(FilesInFolder(), 2);
}

// A failure during the rewrite leaves the switch pending; the next writer
// finishes it.
TEST_F(TextSwitchFailureTest, AFailureDuringTheRewriteIsFinishedByTheNextWriter) {
  CreateOldRows();
  {
    CTextFile file;
    ASSERT_TRUE(file.Open(m_path.wstring(), false));
    Fail({ESwitchStep::kRewriting, 2, {}});
    EXPECT_FALSE(AppendNewRow(file));
    SetSwitchStepHook(nullptr);
  }
  EXPECT_TRUE(Content().starts_with(kSwitchSignature));
  EXPECT_TRUE(fs::exists(SwitchCopyPath(m_path.string())));
  CTextFile other;
  ASSERT_TRUE(other.Open(m_path.wstring(), false));
  EXPECT_TRUE(WriteEncodedText(other, L"other \u00E9\r\n"));
  other.Close();
  EXPECT_EQ(CheckOldRows(), (std::map<std::string, int>{{"other \xC3\xA9", 1}}));
}

// The copies beside the file may be read by whoever may read the file.
TEST_F(TextSwitchFailureTest, TheCopiesTakeTheFilesPermissions) {
  CreateOldRows();
  fs::permissions(m_path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_NO_FATAL_FAILURE(KillSwitchAt({ESwitchStep::kRewriting, 1}));
  for (const std::string& name : {SwitchCopyPath(m_path.string()), AppendedPath()}) {
    struct stat st {};
    ASSERT_EQ(::stat(name.c_str(), &st), 0) << name;
    EXPECT_EQ(st.st_mode & 0777, 0640u) << name;
  }
}

// A program that finds a switch it cannot finish (it may not write the file
// or its folder, or the rewrite fails) reads what the finished switch
// gives: the old rows and a row appended behind, never the half-rewritten
// file, and says so in one line. Where the copy cannot be read either, the
// load fails and says so.
bool RefuseTheRewrite(ESwitchStep step) {
  if (step != ESwitchStep::kRewriting) return true;
  errno = ENOSPC;
  return false;
}

TEST_F(TextSwitchFailureTest, AReaderThatCannotFinishASwitchReadsItFromTheCopies) {
  std::wstring expected;
  for (int k = 0; k < kOldRows; ++k) expected += platform::FromUtf8("row " + std::to_string(k) + " \xC3\xA9\r\n");
  expected += L"late row\r\n";
  fs::permissions(m_folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
  for (const SKillPoint& point : {SKillPoint{ESwitchStep::kGrowing, 1}, SKillPoint{ESwitchStep::kRewriting, 3}}) {
    for (const bool bOtherUser : {true, false}) {
      SCOPED_TRACE(testing::Message() << "step " << static_cast<int>(point.step) << " other user " << bOtherUser);
      CreateOldRows();
      fs::permissions(m_path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                  fs::perms::others_read);
      ASSERT_NO_FATAL_FAILURE(KillSwitchAt(point));
      std::ofstream(m_path, std::ios::binary | std::ios::app) << "late row\r\n";
      std::string bytes;
      if (bOtherUser) {
        std::optional<std::string> answer = ReadAsOtherUser();
        if (!answer) GTEST_SKIP() << "no user that may read the file but not write it";
        bytes = *answer;
        EXPECT_TRUE(fs::exists(SwitchCopyPath(m_path.string())));
      } else {
        SLogged logged;
        SetSwitchStepHook(RefuseTheRewrite);
        EXPECT_EQ(ReadWholeFile(m_path.wstring(), bytes, logged.Log()), EReadResult::kOk);
        SetSwitchStepHook(nullptr);
        EXPECT_EQ(logged.m_lines, std::vector<std::wstring>{L"'" + platform::FromUtf8(m_path.string()) +
                                                             L"': a switch to UTF-8 that another run left pending is "
                                                             L"read from its copies, which stay for a program that "
                                                             L"may write the file"});
      }
      EXPECT_TRUE(Same(DecodeText(bytes).value_or(L""), expected));
      // The next program that may write finishes the switch to the same.
      std::string finished;
      ASSERT_EQ(ReadWholeFile(m_path.wstring(), finished, {}), EReadResult::kOk);
      EXPECT_TRUE(Same(DecodeText(finished).value_or(L""), expected));
      EXPECT_EQ(FilesInFolder(), 1);
    }
  }

  CreateOldRows();
  ASSERT_NO_FATAL_FAILURE(KillSwitchAt({ESwitchStep::kRewriting, 3}));
  fs::permissions(SwitchCopyPath(m_path.string()), fs::perms::owner_read | fs::perms::owner_write);
  std::optional<std::string> answer = RunUnprivileged(m_path.string(), [this] {
    CCapturedLog log;
    return ReadSourceFile(m_path.wstring(), log.m_log) ? std::string("read") : platform::ToUtf8(log.All());
  });
  if (!answer) GTEST_SKIP() << "no user that may read the file but not write it";
  EXPECT_NE(answer->find("'" + m_path.string() + "' is left half switched to UTF-8"), std::string::npos) << *answer;
}

// A kill while the copy is made leaves its passing file; a kill between the
// two removals at a switch's end leaves the saved appended bytes alone. The
// next writer or load removes either and leaves the file as it is, also a
// load by a program that may not write the file (but its folder).
TEST_F(TextSwitchFailureTest, WhatAKillLeavesBesideTheFileGoesAtTheNextWriteOrLoad) {
  const std::string old = OldContent();
  enum class EReader { kWriter, kLoader, kLoaderThatMayNotWrite };
  for (const EReader reader : {EReader::kWriter, EReader::kLoader, EReader::kLoaderThatMayNotWrite}) {
    for (const bool bInCopy : {true, false}) {
      SCOPED_TRACE(testing::Message() << "reader " << static_cast<int>(reader) << " in copy " << bInCopy);
      CreateOldRows();
      const std::string left = bInCopy ? SwitchCopyPath(m_path.string()) + ".part" : AppendedPath();
      if (bInCopy) {
        ASSERT_NO_FATAL_FAILURE(KillSwitchAt({ESwitchStep::kCopying, 1}));
      } else {
        std::ofstream(left, std::ios::binary) << "foreign \xE9\r\n";
      }
      ASSERT_TRUE(fs::exists(left));
      ASSERT_TRUE(Same(Content(), old));
      std::string bytes;
      if (reader == EReader::kWriter) {
        CTextFile file;
        ASSERT_TRUE(file.Open(m_path.wstring(), false));
        EXPECT_TRUE(WriteEncodedText(file, L"next \u00E9\r\n"));
        EXPECT_TRUE(Same(Content(), old + "next \xE9\r\n"));
      } else if (reader == EReader::kLoader) {
        ASSERT_EQ(ReadWholeFile(m_path.wstring(), bytes, {}), EReadResult::kOk);
        EXPECT_TRUE(Same(bytes, old));
      } else {
        fs::permissions(m_folder, fs::perms::all);
        fs::permissions(m_path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                    fs::perms::others_read);
        std::optional<std::string> answer = ReadAsOtherUser();
        fs::permissions(m_folder, fs::perms::owner_all);
        if (!answer) GTEST_SKIP() << "no user that may read the file but not write it";
        EXPECT_TRUE(Same(*answer, old));
      }
      EXPECT_EQ(FilesInFolder(), 1);
    }
  }
}

// A switch that a kill left beside a file that another program replaced
// since (rewrote, or deleted and made again) is not finished over the new
// file: a load or the next writer takes the file as it is, and the copies
// go with a line in the log. Where the file lacks rows they hold, the
// switch's whole text is kept beside it first, under the name the line
// gives; where it holds them all (saved again in UTF-8), nothing is kept.
TEST_F(TextSwitchFailureTest, CopiesBesideAFileReplacedSinceGo) {
  const std::string shortText = "new row caf\xC3\xA9\n";
  std::string longText;  // longer than the old content
  for (int k = 0; k < kOldRows * 2; ++k) longText += shortText;
  std::string switched = "\xEF\xBB\xBF";
  for (int k = 0; k < kOldRows; ++k) switched += "row " + std::to_string(k) + " \xC3\xA9\r\n";
  const std::string resaved = switched.substr(3) + "added\r\n";  // saved again in UTF-8 without a mark
  const std::string textKept = m_path.string() + ".switched-to-utf8";
  struct SCase {
    SKillPoint kill;
    bool bMadeAgain;
    const std::string& text;
  } cases[] = {
      {{ESwitchStep::kRewriting, 3}, false, shortText}, {{ESwitchStep::kRewriting, 3}, true, shortText},
      {{ESwitchStep::kRewriting, 3}, false, longText},  {{ESwitchStep::kGrowing, 1}, false, longText},
      {{ESwitchStep::kGrowing, 1}, true, longText},     {{ESwitchStep::kCopied, 1}, false, longText},
      {{ESwitchStep::kRewriting, 3}, false, resaved},   {{ESwitchStep::kGrowing, 1}, true, resaved},
  };
  const std::wstring line = L"'" + platform::FromUtf8(m_path.string()) +
                            L"': the copies of a switch to UTF-8 beside a file replaced since are removed";
  for (const SCase& c : cases) {
    for (const bool bWriter : {false, true}) {
      SCOPED_TRACE(testing::Message() << "step " << static_cast<int>(c.kill.step) << " made again " << c.bMadeAgain
                                      << " size " << c.text.size() << " writer " << bWriter);
      CreateOldRows();
      ASSERT_NO_FATAL_FAILURE(KillSwitchAt(c.kill));
      if (c.bMadeAgain) fs::remove(m_path);
      std::ofstream(m_path, std::ios::binary | std::ios::trunc) << c.text;
      SLogged logged;
      if (bWriter) {
        CTextFile file;
        ASSERT_TRUE(file.Open(m_path.wstring(), false, logged.Log()));
        EXPECT_TRUE(WriteEncodedText(file, L"next \u00E9\n"));
        EXPECT_TRUE(Same(Content(), c.text + "next \xC3\xA9\n"));
      } else {
        std::string bytes;
        ASSERT_EQ(ReadWholeFile(m_path.wstring(), bytes, logged.Log()), EReadResult::kOk);
        EXPECT_TRUE(Same(bytes, c.text));
        EXPECT_TRUE(Same(Content(), c.text));
      }
      const bool bKept = &c.text != &resaved;
      EXPECT_EQ(FilesInFolder(), bKept ? 2 : 1);
      if (bKept) {
        std::ifstream in(textKept, std::ios::binary);
        EXPECT_TRUE(Same(std::string(std::istreambuf_iterator<char>(in), {}), switched));
        fs::remove(textKept);
      }
      const std::wstring keptLine = L"; the file lacks rows they hold, so the switch's whole text is kept first as '" +
                                    platform::FromUtf8(textKept) + L"'";
      EXPECT_EQ(logged.m_lines, std::vector<std::wstring>{line + (bKept ? keptLine : L"")});
    }
  }
}

// A file replaced since the kill by one that holds every row of the copies
// as the reading rule reads each row: the old rows in windows-1252 and, as
// written, a row that another program appended in UTF-8 behind the mark
// (a copy of the file taken then, its first bytes given back). The copies
// go as where all of it reads one way; nothing is kept beside the file.
TEST_F(TextSwitchFailureTest, CopiesBesideAFileThatHoldsTheirRowsByTheRuleGo) {
  const std::string row = "py;\xCE\xA9 during switch\r\n";
  for (const bool bWriter : {false, true}) {
    SCOPED_TRACE(testing::Message() << "writer " << bWriter);
    CreateOldRows();
    ASSERT_NO_FATAL_FAILURE(KillASwitchWithARowByTheRule(m_path, row, ESwitchStep::kMarked, ESwitchStep::kRewriting));
    const std::string replaced = OldContent() + row;
    std::ofstream(m_path, std::ios::binary | std::ios::trunc) << replaced;
    SLogged logged;
    std::string read;
    ASSERT_NO_FATAL_FAILURE(OpenOrRead(m_path, bWriter, logged, read));
    if (!bWriter) {
      EXPECT_TRUE(Same(read, replaced));
    }
    EXPECT_TRUE(Same(Content(), replaced));
    EXPECT_EQ(FilesInFolder(), 1);
    EXPECT_EQ(logged.m_lines, std::vector<std::wstring>{L"'" + platform::FromUtf8(m_path.string()) +
                                                        L"': the copies of a switch to UTF-8 beside a file replaced "
                                                        L"since are removed"});
    for (const fs::directory_entry& entry : fs::directory_iterator(m_folder)) fs::remove(entry.path());
  }
}

// A file that another program wrote again in place since the kill, keeping
// its first bytes (a CSV keeps its header line), as long as the copy or
// longer: the copy does not stand in it at its place. Without the pending
// mark a load or the next writer takes the file as it is; with it (the
// other program kept the mark too) the switch is undone, so the file gets
// its own first bytes back and keeps the other program's change. Either
// way the copies go with a line in the log; where the file lacks rows the
// copy holds, the switch's whole text is kept beside it first.
TEST_F(TextSwitchFailureTest, AFileRewrittenWithTheSameStartIsNotTheSwitchs) {
  const std::string old = "writer;seq;text\nold;0;caf\xE9\n";
  const std::string text = "writer;seq;text\nnew;0;edited row\nnew;1;added row\n";
  const std::wstring replaced = L"the copies of a switch to UTF-8 beside a file replaced since are removed";
  const std::wstring undone =
      L"the copies of a switch to UTF-8 undone on a file another program changed since are removed";
  for (const bool bMarked : {false, true}) {
    for (const bool bWriter : {false, true}) {
      SCOPED_TRACE(testing::Message() << "marked " << bMarked << " writer " << bWriter);
      const std::string now = bMarked ? std::string(kSwitchSignature) + text.substr(kSwitchSignature.size()) : text;
      std::ofstream(SwitchCopyPath(m_path.string()), std::ios::binary) << old;
      std::ofstream(m_path, std::ios::binary) << now;
      SLogged logged;
      if (bWriter) {
        CTextFile file;
        ASSERT_TRUE(file.Open(m_path.wstring(), false, logged.Log()));
        EXPECT_TRUE(WriteEncodedText(file, L"next;0;row\n"));
        EXPECT_EQ(Content(), text + "next;0;row\n");
      } else {
        std::string bytes;
        ASSERT_EQ(ReadWholeFile(m_path.wstring(), bytes, logged.Log()), EReadResult::kOk);
        EXPECT_EQ(bytes, text);
        EXPECT_EQ(Content(), text);
      }
      const std::string textKept = m_path.string() + ".switched-to-utf8";
      EXPECT_EQ(FilesInFolder(), bMarked ? 1 : 2);
      std::wstring line = L"'" + platform::FromUtf8(m_path.string()) + L"': " + (bMarked ? undone : replaced);
      if (!bMarked) {
        line += L"; the file lacks rows they hold, so the switch's whole text is kept first as '" +
                platform::FromUtf8(textKept) + L"'";
        std::ifstream in(textKept, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
                  "\xEF\xBB\xBF" "writer;seq;text\nold;0;caf\xC3\xA9\n");
        fs::remove(textKept);
      }
      EXPECT_EQ(logged.m_lines, std::vector<std::wstring>{line});
    }
  }
}

// The files a switch leaves once its region is settled and before it
// rewrites a byte: the copy, the saved appended bytes, and the file marked,
// those bytes behind the old content and zeros up to the region's end.
void LeaveSettled(const fs::path& path, const std::string& old, const std::string& appended) {
  std::ofstream(SwitchCopyPath(path.string()), std::ios::binary) << old;
  const std::string copy = SwitchCopyPath(path.string());
  std::ofstream(copy.substr(0, copy.size() - 3) + "appended", std::ios::binary) << appended;
  const size_t regionEnd = 3 + platform::ToUtf8(DecodeWindows1252(old + appended)).size();
  std::string file = std::string(kSwitchSignature) + old.substr(kSwitchSignature.size()) + appended;
  std::ofstream(path, std::ios::binary) << file << std::string(regionEnd - file.size(), '\0');
}

// A file that another program changed after the region was settled but
// before the rewrite began (a row edited in place, rows cut off, a row
// that others appended into the reservation edited), which keeps the
// pending mark: the switch is undone, so that the other program's change
// stays, in the file that every program reads, with its own first bytes.
// Where the rewrite has not begun, the load or the next writer says so in
// one line, and nothing is kept beside the file.
TEST_F(TextSwitchFailureTest, AChangeBeforeTheRewriteBeganIsKeptInTheFile) {
  const std::string old = "writer;seq;text\ninit;7;caf\xE9\nold;1;caf\xE9\n";
  const std::string appended = "py;0;caf\xE9\n";
  struct SCase {
    std::string appended, from, to;  // the other program's change
  } cases[] = {
      {"", "init;7;", "INIT;7;"},
      {"", "old;1;caf\xE9\n", ""},
      {appended, "py;0;", "PY;0;"},
  };
  const std::wstring line = L"'" + platform::FromUtf8(m_path.string()) +
                            L"': the copies of a switch to UTF-8 undone on a file another program changed since are "
                            L"removed";
  for (const SCase& c : cases) {
    for (const bool bWriter : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.from << " writer " << bWriter);
      LeaveSettled(m_path, old, c.appended);
      std::string now = Content();
      now.replace(now.find(c.from), c.from.size(), c.to);
      std::ofstream(m_path, std::ios::binary) << now;
      std::string expected = old + c.appended;
      expected.replace(expected.find(c.from), c.from.size(), c.to);
      SLogged logged;
      if (bWriter) {
        CTextFile file;
        ASSERT_TRUE(file.Open(m_path.wstring(), false, logged.Log()));
        EXPECT_TRUE(WriteEncodedText(file, L"next;0;row\n"));
        expected += "next;0;row\n";
      } else {
        std::string bytes;
        ASSERT_EQ(ReadWholeFile(m_path.wstring(), bytes, logged.Log()), EReadResult::kOk);
        EXPECT_EQ(bytes, Content());
      }
      // The reservation stays as lines of blanks, which the line tells.
      EXPECT_TRUE(SameRows(Content(), expected));
      EXPECT_EQ(FilesInFolder(), 1);
      EXPECT_TRUE(OneUndoneLine(logged.m_lines, line));
    }
  }
}

// The file as it stood before the finish of the next test: the old rows,
// with the first ones rewritten.
class TextSwitchChangedTest : public TextSwitchFailureTest {
 protected:
  std::string Finished() const {
    std::string text = "\xEF\xBB\xBF";
    for (int k = 0; k < kOldRows; ++k) text += "row " + std::to_string(k) + " \xC3\xA9\r\n";
    return text;
  }
  // A switch killed once its first block is rewritten, and a change of
  // another program behind that block (a row edited, cut off or lengthened;
  // rows appended with O_APPEND behind it all).
  std::string KillAndChange(const std::string& from, const std::string& to, const std::string& appended) {
    KillSwitchAt({ESwitchStep::kRewriting, 1});
    std::string found = Content();
    const size_t at = found.rfind(from);
    EXPECT_NE(at, std::string::npos);
    found.replace(at, from.size(), to);
    found += appended;
    std::ofstream(m_path, std::ios::binary) << found;
    return found;
  }
  // A load of the file is killed at the point.
  void KillLoadAt(const SKillPoint& point) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      g_kill = point;
      g_nReached = 0;
      SetSwitchStepHook(KillAt);
      std::string bytes;
      ::_exit(ReadWholeFile(m_path.wstring(), bytes, {}) == EReadResult::kOk ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  }
  // A user who may read the file but not write it, nor its folder.
  void LetOthersOnlyRead() {
    fs::permissions(m_folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(m_path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                fs::perms::others_read);
  }
  std::string KeptPath(int n) const { return m_path.string() + ".as-found" + (n == 1 ? "" : "-" + std::to_string(n)); }
  std::wstring UndoneLine() const {
    return L"'" + platform::FromUtf8(m_path.string()) +
           L"': the copies of a switch to UTF-8 undone on a file another program changed since are removed";
  }
  // How the undo's line goes on where it leaves lines of blanks.
  static std::wstring BlanksLeftText(int64_t lines, int64_t first) {
    return L"; the reservation's zeros, which a cut would lose rows appended behind with, are left as " +
           std::to_wstring(lines) + (lines == 1 ? L" line" : L" lines") + L" of blanks, the first at byte " +
           std::to_wstring(first);
  }
  std::wstring KeptLine(int n, bool bLengthChanged) const {
    return L"'" + platform::FromUtf8(m_path.string()) +
           L"': another program changed the file while a switch to UTF-8 was left on it; the switch is finished, and "
           L"the file as found is kept as '" +
           platform::FromUtf8(KeptPath(n)) + L"'" +
           (bLengthChanged ? L" (its length had changed: the file now ends where the switched text ends, the rest "
                             L"is in the kept file)"
                           : L"");
  }
};

// Rows that another program appended by the reading rule behind the mark
// are UTF-8; where the switch cannot end as it began they read as written
// all the same. A switch killed once the mark stands, then an edit of
// earlier rows (`sed -i 2000,2100d`): the undo keeps the edit and the file
// is switched again, the other program's row read on its own; a kill of
// that load at any step of the switch again leaves what the next load
// finishes so, and where that switch finds no room it stays pending behind
// the mark. A growth the disk has no room for: the write fails, the switch
// stays pending behind its mark, and the next write with room finishes
// it. Where no such row stands there the undo stays as it was
// (the tests above).
bool AppendByTheRuleThenFail(ESwitchStep step) { return AppendByTheRule(step) && FailAt(step); }

TEST_F(TextSwitchChangedTest, AnUndoneSwitchKeepsTheRowsWrittenByTheRuleAsWritten) {
  const std::string row = "X-1;caf\xC3\xA9 \xCE\xA9 \xE6\xBC\xA2\xE5\xAD\x97;1\r\n";
  const std::wstring name = L"'" + platform::FromUtf8(m_path.string()) + L"': ";
  const std::wstring keptLine =
      name + L"1 row that another program appended while the switch to UTF-8 ran reads as UTF-8 and was kept as written";
  const std::wstring pendingLine =
      name + L"the switch to UTF-8 found no room for its growth (" + platform::ErrorText(ENOSPC) +
      L") and stays pending, as rows that other programs appended behind its mark read as UTF-8 only in the "
      L"switched file; the next run with room finishes it";
  struct SCase {
    bool bKilled;
    std::optional<SKillPoint> loadKilledAt;
    bool bNoRoomAgain = false;
  } cases[] = {
      {false, {}},
      {true, {}},
      {true, {}, true},
      {true, SKillPoint{ESwitchStep::kCopying, 2}},    // the copy of the undone file
      {true, SKillPoint{ESwitchStep::kSaved, 1}},      // it stands
      {true, SKillPoint{ESwitchStep::kMarked, 1}},     // the file marked again
      {true, SKillPoint{ESwitchStep::kSaved, 2}},      // settled
      {true, SKillPoint{ESwitchStep::kRewriting, 1}},  // rewriting
      {true, SKillPoint{ESwitchStep::kRemoved, 1}},    // ended
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.bKilled ? "killed, then an edit" : "no room") << ", load killed at "
                                    << (c.loadKilledAt ? static_cast<int>(c.loadKilledAt->step) : -1));
    CreateOldRows();
    SLogged logged;
    std::vector<std::wstring> lines;
    if (c.bKilled) {
      ASSERT_NO_FATAL_FAILURE(KillASwitchWithARowByTheRule(m_path, row, ESwitchStep::kMarked, ESwitchStep::kMarked));
      std::string found = Content();
      const size_t from = found.find("\r\n" + OldRow(2000) + "\r\n") + 2;
      found.erase(from, found.find("\r\n" + OldRow(2101) + "\r\n") + 2 - from);
      std::ofstream(m_path, std::ios::binary) << found;
      if (c.loadKilledAt) {
        ASSERT_NO_FATAL_FAILURE(KillLoadAt(*c.loadKilledAt));
      }
      std::string bytes;
      if (c.bNoRoomAgain) Fail({ESwitchStep::kGrowing, 1, {}});
      ASSERT_EQ(ReadWholeFile(m_path.wstring(), bytes, logged.Log()), EReadResult::kOk);
      SetSwitchStepHook(nullptr);
      // Pending, a load reads the text the finish will give.
      if (c.bNoRoomAgain) {
        EXPECT_TRUE(Content().starts_with(kSwitchSignature));
        EXPECT_NE(bytes.find(row), std::string::npos);
      } else {
        EXPECT_EQ(bytes, Content());
      }
      CTextFile file;
      ASSERT_TRUE(file.Open(m_path.wstring(), false));
      EXPECT_TRUE(AppendNewRow(file));
      if (!c.loadKilledAt)
        lines = {name + L"a switch to UTF-8 left on a file another program changed since is undone, so that the "
                        L"change stays, and the file is switched again, as rows that other programs appended behind "
                        L"its mark read as UTF-8 only in a switched file",
                 c.bNoRoomAgain ? pendingLine : keptLine};
    } else {
      g_path = m_path;
      g_ruleStep = ESwitchStep::kGrowing;
      g_strRuleRow = row;
      CTextFile file;
      ASSERT_TRUE(file.Open(m_path.wstring(), false, logged.Log()));
      Fail({ESwitchStep::kGrowing, 2, {}});
      SetSwitchStepHook(AppendByTheRuleThenFail);
      errno = 0;
      EXPECT_FALSE(AppendNewRow(file));
      EXPECT_EQ(errno, ENOSPC);
      SetSwitchStepHook(nullptr);
      EXPECT_TRUE(Content().starts_with(kSwitchSignature));
      EXPECT_TRUE(AppendNewRow(file));
      lines = {pendingLine, keptLine, PendingLine()};
    }
    std::map<std::string, int> rows = CountRows();
    for (int k = 0; k < kOldRows; ++k)
      EXPECT_EQ(std::exchange(rows["row " + std::to_string(k) + " \xC3\xA9"], 0),
                c.bKilled && k >= 2000 && k <= 2100 ? 0 : 1)
          << k;
    EXPECT_EQ(std::exchange(rows[row.substr(0, row.size() - 2)], 0), 1);
    EXPECT_EQ(std::exchange(rows[platform::ToUtf8(kNewRow)], 0), 1);
    EXPECT_TRUE(std::ranges::all_of(rows, [](const auto& counted) { return counted.second == 0; }));
    if (!c.loadKilledAt) {
      EXPECT_EQ(logged.m_lines, lines);
    }
  }
}

// A switch that an older build left half rewritten: it converted the rows
// others appended as windows-1252, where this build keeps one that reads
// as UTF-8 as written (the rest of the region then blanks). Its region is
// not this build's, so a load keeps the file as found beside it, named by
// the line, and finishes the switch from the copies: nothing is lost.
TEST_F(TextSwitchChangedTest, ASwitchThatAnOlderBuildLeftHalfRewrittenIsKeptAsFound) {
  const std::string row = "py;\xCE\xA9 during switch\r\n";
  const std::string converted = "py;\xC3\x8E\xC2\xA9 during switch\r\n";
  CreateOldRows();
  ASSERT_NO_FATAL_FAILURE(KillASwitchWithARowByTheRule(m_path, row, ESwitchStep::kMarked, ESwitchStep::kRewritten));
  // The older build's region: the row converted, without the line of
  // blanks that this build pads it with.
  std::string older = Content();
  const size_t at = older.find(row);
  ASSERT_NE(at, std::string::npos);
  older.replace(at, row.size(), converted);
  const size_t blanks = older.find(" \n", at);
  ASSERT_NE(blanks, std::string::npos);
  older.erase(blanks, converted.size() - row.size());
  std::ofstream(m_path, std::ios::binary | std::ios::trunc) << older;
  SLogged logged;
  std::string bytes;
  ASSERT_EQ(ReadWholeFile(m_path.wstring(), bytes, logged.Log()), EReadResult::kOk);
  ASSERT_FALSE(logged.m_lines.empty());
  EXPECT_EQ(logged.m_lines[0], KeptLine(1, false));
  EXPECT_TRUE(Same(ContentOf(KeptPath(1)), older));
  std::string finished = "\xEF\xBB\xBF";
  for (int k = 0; k < kOldRows; ++k) finished += "row " + std::to_string(k) + " \xC3\xA9\r\n";
  EXPECT_TRUE(Same(Content(), finished + row + " \n"));
  EXPECT_TRUE(Same(bytes, Content()));
}

// Where the rewrite had begun, the switch is finished from the copies, so
// that the file reads whole, and the file as found is kept beside it with
// its permissions, under a name the log line gives, never over an earlier
// kept file, and untouched by what removes a switch's leftovers. Where the
// change kept the file's length, what stands behind the region stays;
// else the file ends at the region's end and the line says so.
TEST_F(TextSwitchChangedTest, AChangeAfterTheRewriteBeganIsKeptBesideTheFinishedFile) {
  const std::string lateRows = "late;0;row\r\n";
  struct SCase {
    std::string from, to, appended;
    bool bLengthChanged, bEarlierKept, bWriter;
  } cases[] = {
      {"row 6080 \xE9", "ROW 6080 \xE9", "", false, false, false},
      {"row 6080 \xE9", "ROW 6080 \xE9", lateRows, false, true, true},
      {"row 6080 \xE9\r\n", "", "", true, false, true},
      {"row 6080 \xE9", "row 6080 caf\xE9", "", true, false, false},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.to << " appended " << c.appended << " writer " << c.bWriter);
    CreateOldRows();
    fs::permissions(m_path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const std::string found = KillAndChange(c.from, c.to, c.appended);
    if (c.bEarlierKept) std::ofstream(KeptPath(1), std::ios::binary) << "earlier";
    SLogged logged;
    if (c.bWriter) {
      CTextFile file;
      ASSERT_TRUE(file.Open(m_path.wstring(), false, logged.Log()));
    } else {
      std::string bytes;
      ASSERT_EQ(ReadWholeFile(m_path.wstring(), bytes, logged.Log()), EReadResult::kOk);
      EXPECT_TRUE(Same(bytes, Content()));
    }
    const std::string finished = Finished();
    const std::string content = Content();
    EXPECT_TRUE(Same(content.substr(0, finished.size()), finished));
    EXPECT_TRUE(SameRows(content.substr(finished.size()), c.bLengthChanged ? "" : c.appended));
    const int n = c.bEarlierKept ? 2 : 1;
    EXPECT_TRUE(Same(ContentOf(KeptPath(n)), found));
    if (c.bEarlierKept) {
      EXPECT_EQ(ContentOf(KeptPath(1)), "earlier");
    }
    struct stat st {};
    ASSERT_EQ(::stat(KeptPath(n).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(logged.m_lines, std::vector<std::wstring>{KeptLine(n, c.bLengthChanged)});
    EXPECT_EQ(FilesInFolder(), c.bEarlierKept ? 3 : 2);
    // What removes a switch's leftovers leaves the kept file alone.
    std::ofstream(SwitchCopyPath(m_path.string()), std::ios::binary) << OldRow(0) << "\r\n";
    std::string bytes;
    ASSERT_EQ(ReadWholeFile(m_path.wstring(), bytes, {}), EReadResult::kOk);
    EXPECT_TRUE(Same(ContentOf(KeptPath(n)), found));
    for (int k = 1; k <= n; ++k) fs::remove(KeptPath(k));
  }
}

// A kill during such a finish (while the file as found is copied, once it
// is kept, at the end of the rewrite) neither loses the kept file nor makes
// a second one: the next load finishes the switch and keeps the file as
// found once.
TEST_F(TextSwitchChangedTest, AKillDuringTheFinishKeepsTheFileOnce) {
  for (const SKillPoint& point : {SKillPoint{ESwitchStep::kCopying, 1}, SKillPoint{ESwitchStep::kRewriting, 3},
                                  SKillPoint{ESwitchStep::kRewritten, 1}}) {
    SCOPED_TRACE(testing::Message() << "step " << static_cast<int>(point.step) << " #" << point.nth);
    CreateOldRows();
    const std::string found = KillAndChange("row 6080 \xE9", "ROW 6080 \xE9", "");
    ASSERT_NO_FATAL_FAILURE(KillLoadAt(point));
    SLogged logged;
    std::string bytes;
    ASSERT_EQ(ReadWholeFile(m_path.wstring(), bytes, logged.Log()), EReadResult::kOk);
    EXPECT_TRUE(Same(Content(), Finished()));
    EXPECT_TRUE(Same(ContentOf(KeptPath(1)), found));
    EXPECT_EQ(logged.m_lines, std::vector<std::wstring>{KeptLine(1, false)});
    EXPECT_EQ(FilesInFolder(), 2);
    fs::remove(KeptPath(1));
  }
}

// What a switch killed during its rewrite left is still its own, and the
// load finishes it, saying so in one line, nothing kept beside it: a run of the
// new content, the old bytes, and behind them zeros and the rows that a
// program without the lock appended while the region was settled (those
// the rewrite has not reached yet); or a rewrite whose blocks reached the
// disk in any order, each byte the new content or what stood there when
// the region was settled.
bool AppendForeignRowsThenKill(ESwitchStep step) { return AppendForeignRows(step) && KillAt(step); }

TEST_F(TextSwitchChangedTest, WhatTheSwitchLeftIsFinishedInOneLine) {
  struct SCase {
    SKillPoint kill;
    bool bForeignRows, bOldBlockBack;
  } cases[] = {
      {{ESwitchStep::kRewriting, 1}, true, false},
      {{ESwitchStep::kRewritten, 1}, true, false},
      {{ESwitchStep::kRewriting, 3}, false, true},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "step " << static_cast<int>(c.kill.step) << " #" << c.kill.nth);
    CreateOldRows();
    const std::string old = OldContent();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      g_kill = c.kill;
      g_appendStep = c.bForeignRows ? ESwitchStep::kGrowing : ESwitchStep::kSizeRead;
      g_nAppended = 0;
      g_nForeignFile = ::open(m_path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
      SetSwitchStepHook(c.bForeignRows ? AppendForeignRowsThenKill : KillAt);
      CTextFile file;
      ::_exit(file.Open(m_path.wstring(), false) && AppendNewRow(file) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    if (c.bOldBlockBack) {
      // The second block never reached the disk: the old bytes stand there.
      const size_t from = kBlock, to = 2 * kBlock;
      std::string content = Content();
      content.replace(from, to - from, old.substr(from, to - from));
      std::ofstream(m_path, std::ios::binary) << content;
    }
    SLogged logged;
    std::string bytes;
    ASSERT_EQ(ReadWholeFile(m_path.wstring(), bytes, logged.Log()), EReadResult::kOk);
    std::map<std::string, int> expected;
    for (int k = 0; c.bForeignRows && k < 3; ++k) expected["foreign " + std::to_string(k) + " \xC3\xA9"] = 1;
    EXPECT_EQ(CheckOldRows(), expected);
    EXPECT_EQ(logged.m_lines, std::vector<std::wstring>{PendingLine()});
  }
}

// A program that may not write such a file reads it as the undo or the
// finish would leave it, and leaves the copies for a writer.
TEST_F(TextSwitchChangedTest, AReaderThatMayNotWriteReadsAChangedFileAsItWouldBeLeft) {
  const std::string old = "writer;seq;text\ninit;7;caf\xE9\nold;1;caf\xE9\n";
  enum class EState { kUnsettled, kSettled, kBegun };
  fs::permissions(m_folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
  for (const EState state : {EState::kUnsettled, EState::kSettled, EState::kBegun}) {
    SCOPED_TRACE(static_cast<int>(state));
    std::string expected;
    if (state == EState::kBegun) {
      CreateOldRows();
      KillAndChange("row 6080 \xE9\r\n", "", "");
      expected = Finished();
    } else {
      LeaveSettled(m_path, old, "");
      std::string now = Content();
      now.replace(now.find("init;7;"), 7, "INIT;7;");
      if (state == EState::kUnsettled) {
        fs::remove(AppendedPath());
        now.resize(old.size());
      }
      std::ofstream(m_path, std::ios::binary) << now;
      expected = old;
      expected.replace(expected.find("init;7;"), 7, "INIT;7;");
    }
    fs::permissions(m_path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                fs::perms::others_read);
    std::optional<std::string> answer = ReadAsOtherUser();
    if (!answer) GTEST_SKIP() << "no user that may read the file but not write it";
    EXPECT_TRUE(SameRows(*answer, expected));
    EXPECT_TRUE(fs::exists(SwitchCopyPath(m_path.string())));
    for (const fs::directory_entry& entry : fs::directory_iterator(m_folder)) fs::remove(entry.path());
  }
}

// A switch killed before its growth, whose file another program only
// appended to since, is finished by a load or the next writer, which says
// so in one line: every old row once, and the appended row, all of it UTF-8.
TEST_F(TextSwitchFailureTest, AKilledSwitchOfAFileOnlyAppendedToIsFinished) {
  for (const SKillPoint& point : {SKillPoint{ESwitchStep::kCopied, 1}, SKillPoint{ESwitchStep::kMarked, 1}}) {
    for (const bool bWriter : {false, true}) {
      SCOPED_TRACE(testing::Message() << "step " << static_cast<int>(point.step) << " writer " << bWriter);
      CreateOldRows();
      ASSERT_NO_FATAL_FAILURE(KillSwitchAt(point));
      std::ofstream(m_path, std::ios::binary | std::ios::app) << "appended \xE9\r\n";
      SLogged logged;
      std::string read;
      ASSERT_NO_FATAL_FAILURE(OpenOrRead(m_path, bWriter, logged, read));
      if (!bWriter) {
        EXPECT_TRUE(Same(read, Content()));
      }
      EXPECT_EQ(CheckOldRows(), (std::map<std::string, int>{{"appended \xC3\xA9", 1}}));
      EXPECT_EQ(logged.m_lines, std::vector<std::wstring>{PendingLine()});
    }
  }
}

// A file of fewer bytes than the pending mark gets none: a switch of it
// killed at any step is finished all the same, saying so in one line, and
// nothing of the reservation stays in it.
TEST_F(TextSwitchFailureTest, AKilledSwitchOfATwoByteFileIsFinished) {
  for (const SKillPoint& point : {SKillPoint{ESwitchStep::kCopied, 1}, SKillPoint{ESwitchStep::kGrowing, 1},
                                  SKillPoint{ESwitchStep::kRewriting, 1}, SKillPoint{ESwitchStep::kRewritten, 1}}) {
    for (const bool bWriter : {false, true}) {
      SCOPED_TRACE(testing::Message() << "step " << static_cast<int>(point.step) << " writer " << bWriter);
      std::ofstream(m_path, std::ios::binary) << "\xE9\n";
      ASSERT_NO_FATAL_FAILURE(KillSwitchAt(point));
      SLogged logged;
      if (bWriter) {
        CTextFile file;
        ASSERT_TRUE(file.Open(m_path.wstring(), false, logged.Log()));
        EXPECT_TRUE(WriteEncodedText(file, L"next\n"));
        EXPECT_EQ(Content(), "\xEF\xBB\xBF\xC3\xA9\nnext\n");
      } else {
        std::string bytes;
        ASSERT_EQ(ReadWholeFile(m_path.wstring(), bytes, logged.Log()), EReadResult::kOk);
        EXPECT_EQ(bytes, "\xEF\xBB\xBF\xC3\xA9\n");
        EXPECT_EQ(Content(), bytes);
      }
      EXPECT_EQ(FilesInFolder(), 1);
      EXPECT_EQ(logged.m_lines, std::vector<std::wstring>{PendingLine()});
    }
  }
}

// A file that reads as windows-1252 (a lone é breaks UTF-8) but holds
// sequences that read as UTF-8 (another program's é, a euro sign): the
// switch reads them as windows-1252 letters, so their bytes change, and it
// says so in one line: how many, and where the first stood. The writer's
// own switch says it, and so does the finish of one a kill left. Where
// those sequences outnumber the bytes beyond ASCII that are none (a UTF-8
// file that a cut character turned), the old bytes are kept beside the
// file under the name the line gives (the next free one where it is taken).
TEST_F(TextSwitchFailureTest, ASwitchThatRewritesUtf8SequencesSaysSo) {
  struct SCase {
    std::string old;
    std::vector<std::wstring> lines;
    bool bKept;
  } cases[] = {
      {"caf\xE9\npy caf\xC3\xA9 \xE2\x82\xAC\n",
       {L"the switch to UTF-8 read the file as windows-1252 (it stops being UTF-8 at byte 3), and 2 byte sequences "
        L"that read as UTF-8 became the windows-1252 letters they stand for; that is right where a windows-1252 "
        L"writer wrote them, and wrong only where a program wrote them as UTF-8"},
       true},
      {"\xC3\xA9 caf\xE9\n",
       {L"the switch to UTF-8 read the file as windows-1252 (it stops being UTF-8 at byte 6), and 1 byte sequence "
        L"that reads as UTF-8 became the windows-1252 letters it stands for; that is right where a windows-1252 "
        L"writer wrote it, and wrong only where a program wrote it as UTF-8"},
       false},
      // A UTF-8 file that a character cut short turned to windows-1252:
      // the line names where that character stands.
      {"py caf\xC3\xA9\ncut \xF0\x9D\nnext \xE2\x82\xAC\n",
       {L"the switch to UTF-8 read the file as windows-1252 (it stops being UTF-8 at byte 13), and 2 byte sequences "
        L"that read as UTF-8 became the windows-1252 letters they stand for; that is right where a windows-1252 "
        L"writer wrote them, and wrong only where a program wrote them as UTF-8"},
       false},
      {"py caf\xC3\xA9 \xC3\xBC\ncut \xF0\x9D\nnext \xE2\x82\xAC\n",
       {L"the switch to UTF-8 read the file as windows-1252 (it stops being UTF-8 at byte 16), and 3 byte sequences "
        L"that read as UTF-8 became the windows-1252 letters they stand for; that is right where a windows-1252 "
        L"writer wrote them, and wrong only where a program wrote them as UTF-8"},
       true},
      {"caf\xE9 \xC3\n", {}, false},
  };
  const std::string before = m_path.string() + ".before-utf8";
  for (const SCase& c : cases) {
    for (const bool bKilled : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.old << " killed " << bKilled);
      std::ofstream(m_path, std::ios::binary) << c.old;
      // The killed switch finds the first name taken.
      if (bKilled) std::ofstream(before) << "taken";
      const std::string keptAs = bKilled ? before + "-2" : before;
      SLogged logged;
      if (bKilled) {
        ASSERT_NO_FATAL_FAILURE(KillSwitchAt({ESwitchStep::kGrowing, 1}));
        std::string bytes;
        ASSERT_EQ(ReadWholeFile(m_path.wstring(), bytes, logged.Log()), EReadResult::kOk);
      } else {
        CTextFile file;
        ASSERT_TRUE(file.Open(m_path.wstring(), false, logged.Log()));
        EXPECT_TRUE(AppendNewRow(file));
      }
      EXPECT_TRUE(Content().starts_with("\xEF\xBB\xBF" + platform::ToUtf8(DecodeWindows1252(c.old))));
      std::vector<std::wstring> expected;
      for (const std::wstring& line : c.lines)
        expected.push_back(L"'" + platform::FromUtf8(m_path.string()) + L"': " + line +
                           (c.bKept ? L"; the file's bytes before the switch to UTF-8 are kept as '" +
                                          platform::FromUtf8(keptAs) + L"'"
                                    : L""));
      if (bKilled) expected.push_back(PendingLine());
      EXPECT_EQ(logged.m_lines, expected);
      if (c.bKept) {
        EXPECT_EQ(ContentOf(keptAs), c.old);
      }
      if (bKilled) {
        EXPECT_EQ(ContentOf(before), "taken");
      }
      EXPECT_EQ(FilesInFolder(), 1 + (c.bKept ? 1 : 0) + (bKilled ? 1 : 0));
      fs::remove(before);
      fs::remove(before + "-2");
    }
  }
}

// The old bytes take their name only once the line that names them is
// written; where it cannot be waited for they keep their passing name, and
// the next load names them in one line.
TEST_F(TextSwitchFailureTest, TheOldBytesTakeTheirNameOnlyOnceTheirLineIsWritten) {
  const std::string old = "py caf\xC3\xA9 \xC3\xBC \xE2\x82\xAC\ncut \xF0\x9D\n";
  const std::string before = m_path.string() + ".before-utf8";
  for (const bool bWaited : {true, false}) {
    SCOPED_TRACE(testing::Message() << "waited " << bWaited);
    std::ofstream(m_path, std::ios::binary) << old;
    std::vector<std::wstring> written;
    bool bNamedBeforeItsLine = false;
    const SwitchLog log([](std::wstring_view) {},
                        [&](std::wstring_view line) {
                          written.emplace_back(line);
                          bNamedBeforeItsLine = bNamedBeforeItsLine || fs::exists(before);
                          return bWaited;
                        });
    {
      CTextFile file;
      ASSERT_TRUE(file.Open(m_path.wstring(), false, log));
      EXPECT_TRUE(AppendNewRow(file));
    }
    EXPECT_FALSE(bNamedBeforeItsLine);
    // Where the wait failed, the removal of the copies tries again.
    ASSERT_EQ(written.size(), bWaited ? 1u : 2u);
    for (const std::wstring& line : written)
      EXPECT_TRUE(line.ends_with(L"are kept as '" + platform::FromUtf8(before) + L"'")) << line;
    EXPECT_EQ(fs::exists(before), bWaited);
    SLogged next;
    std::string bytes;
    ASSERT_EQ(ReadWholeFile(m_path.wstring(), bytes, next.Log()), EReadResult::kOk);
    EXPECT_EQ(ContentOf(before), old);
    EXPECT_EQ(next.m_lines.size(), bWaited ? 0u : 1u);
    EXPECT_EQ(FilesInFolder(), 2);
    fs::remove(before);
  }
}

// A load or a writer's open that must first finish a switch a kill left,
// while another program holds the file's lock (fcntl), says that it waits
// once the wait has lasted a second, as every load does, and finishes the
// switch when the lock goes (here: once it has said so).
TEST_F(TextSwitchFailureTest, AWaitToFinishASwitchIsTold) {
  for (const bool bWriter : {false, true}) {
    SCOPED_TRACE(testing::Message() << "writer " << bWriter);
    std::ofstream(m_path, std::ios::binary) << "caf\xE9\r\n";
    ASSERT_NO_FATAL_FAILURE(KillSwitchAt({ESwitchStep::kGrowing, 1}));
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
      const int fd = ::open(m_path.c_str(), O_RDWR);
      struct flock whole {};
      whole.l_type = F_WRLCK;
      whole.l_whence = SEEK_SET;
      char byte = 'r';
      if (fd < 0 || ::fcntl(fd, F_SETLK, &whole) != 0 || ::write(ready[1], &byte, 1) != 1) ::_exit(1);
      // Held until the wait is told; one never told gets the lock after a
      // while, and the test fails.
      pollfd told{release[0], POLLIN, 0};
      ::poll(&told, 1, 15000);
      ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    int waits = 0;
    const auto told = [&] {
      ++waits;
      EXPECT_EQ(::write(release[1], "x", 1), 1);
    };
    std::string bytes;
    if (bWriter) {
      CTextFile file;
      EXPECT_TRUE(file.Open(m_path.wstring(), false, {}, told));
    } else {
      EXPECT_EQ(ReadWholeFile(m_path.wstring(), bytes, {}, told), EReadResult::kOk);
      EXPECT_EQ(bytes, "\xEF\xBB\xBF" "caf\xC3\xA9\r\n");
    }
    int status = 0;
    ASSERT_EQ(::waitpid(holder, &status, 0), holder);
    for (const int fd : {ready[0], ready[1], release[0], release[1]}) ::close(fd);
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(Content(), "\xEF\xBB\xBF" "caf\xC3\xA9\r\n");
    EXPECT_EQ(FilesInFolder(), 1);
  }
}

// Through a user who may write the file but not its folder: the load that
// finishes a switch, one that finds the finished file, and one that finds
// it emptied and written again each take the file as it stands (never the
// old rows over new ones) and name the copies they cannot remove, in one
// line. The next program that may write the folder removes them.
TEST_F(TextSwitchFailureTest, CopiesThatCannotGoAreNamedAndNotUsedAgain) {
  fs::permissions(m_folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
  CreateOldRows();
  fs::permissions(m_path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
  std::string finished = "\xEF\xBB\xBF";
  for (int k = 0; k < kOldRows; ++k) finished += "row " + std::to_string(k) + " \xC3\xA9\r\n";
  const std::string newText = "new row caf\xE9\n";
  ASSERT_NO_FATAL_FAILURE(KillSwitchAt({ESwitchStep::kRewriting, 3}));
  std::optional<std::string> answer = RunUnprivileged(m_folder.string(), [&] {
    std::string report;
    auto load = [&](const std::string& expected) {
      SLogged logged;
      std::string bytes;
      report += ReadWholeFile(m_path.wstring(), bytes, logged.Log()) == EReadResult::kOk && bytes == expected
                    ? "as written\n"
                    : "other\n";
      for (const std::wstring& line : logged.m_lines) report += platform::ToUtf8(line) + "\n";
    };
    load(finished);
    load(finished);
    CTextFile file;
    if (!file.Open(m_path.wstring(), true) || !WriteEncodedText(file, L"new row caf\u00E9\n")) return std::string();
    file.Close();
    load(newText);
    return report;
  });
  if (!answer) GTEST_SKIP() << "no user that may write the file but not its folder";
  const std::string path = m_path.string();
  const std::string cannot = " cannot be removed ('" + SwitchCopyPath(path) + "', '" + AppendedPath() +
                             "'): " + platform::ToUtf8(platform::ErrorText(EACCES)) + "\n";
  EXPECT_EQ(*answer, "as written\n'" + path +
                         "': a switch to UTF-8 that another run left pending is finished, and its copies" + cannot +
                         "as written\n'" + path + "': the leftovers of a switch to UTF-8 that had ended" + cannot +
                         "as written\n'" + path +
                         "': the copies of a switch to UTF-8 beside a file that lacks rows they hold stay, as the "
                         "switch's text cannot be kept beside it: " +
                         platform::ToUtf8(platform::ErrorText(EACCES)) + "\n");
  SLogged logged;
  std::string bytes;
  ASSERT_EQ(ReadWholeFile(m_path.wstring(), bytes, logged.Log()), EReadResult::kOk);
  EXPECT_TRUE(Same(bytes, newText));
  EXPECT_EQ(logged.m_lines, std::vector<std::wstring>{L"'" + platform::FromUtf8(path) +
                                                       L"': the copies of a switch to UTF-8 beside a file "
                                                       L"replaced since are removed; the file lacks rows they hold, "
                                                       L"so the switch's whole text is kept first as '" +
                                                       platform::FromUtf8(path) + L".switched-to-utf8'"});
  fs::remove(path + ".switched-to-utf8");
  EXPECT_EQ(FilesInFolder(), 1);
}

// Where the text as UTF-8 is shorter than the old content, the rest of the
// region is a line of blanks of its own: it joins neither the last old row
// nor the row appended behind the region.
TEST_F(TextSwitchFailureTest, PaddingOfAShorterFormJoinsNoRow) {
  auto utf16 = [](std::string_view ascii) {
    std::string bytes = "\xFF\xFE";
    for (const char c : ascii) bytes += std::string{c, '\0'};
    return bytes;
  };
  const std::string copy = SwitchCopyPath(m_path.string());
  struct SCase {
    std::string_view old, expected;
  } cases[] = {
      {"ab\r\ncd\r\n", "\xEF\xBB\xBF" "ab\r\ncd\r\n      \ndelta\r\n"},
      {"ab\r\ncd", "\xEF\xBB\xBF" "ab\r\ncd\n   \ndelta\r\n"},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.old);
    // A switch that a kill left settled, and a row appended behind it.
    const std::string old = utf16(c.old);
    std::ofstream(copy, std::ios::binary) << old;
    std::ofstream(AppendedPath(), std::ios::binary);
    std::ofstream(m_path, std::ios::binary) << kSwitchSignature << old.substr(kSwitchSignature.size()) << "delta\r\n";

    std::string bytes;
    SetSwitchStepHook(RefuseTheRewrite);
    EXPECT_EQ(ReadWholeFile(m_path.wstring(), bytes, {}), EReadResult::kOk);
    SetSwitchStepHook(nullptr);
    EXPECT_EQ(bytes, c.expected) << "read from the copies";
    ASSERT_EQ(ReadWholeFile(m_path.wstring(), bytes, {}), EReadResult::kOk);
    EXPECT_EQ(Content(), c.expected) << "finished";
    EXPECT_EQ(FilesInFolder(), 1);
  }
}

}  // namespace text_switch_test

namespace text_switch_test {

// Edits of a file's first rows, as sed -i makes them: the first row
// deleted, a row put before it, the first row replaced whole (in the C
// locale: up to its line feed).
struct SFirstRowsEdit {
  const char* name;
  std::string (*edit)(std::string);
};
const SFirstRowsEdit kFirstRowsEdits[] = {
    {"1d", [](std::string text) { return text.substr(text.find('\n') + 1); }},
    {"1i # note", [](std::string text) { return "# note\n" + text; }},
    {"1s/.*/ID;TEXT;N/", [](std::string text) { return "ID;TEXT;N" + text.substr(text.find('\n')); }},
};
// The same replacement in a UTF-8 locale, where the match stops at the
// mark's FF: the first row holds what is left of the mark.
std::string ReplaceUpToTheFF(std::string text) { return "ID;TEXT;N" + text.substr(3); }

// A switch killed once its rewrite had begun, on a file whose first rows
// another program then edited (the mark moved or gone) and to which rows
// were appended: still the switch's. The load finishes it, the rows
// appended behind the region following it, and keeps the file as found
// beside it; nothing else stays beside it.
TEST_F(TextSwitchChangedTest, AnEditOfTheFirstRowsAfterTheRewriteBeganIsFinished) {
  const std::string lateRows = "late;0;row\r\n";
  for (const SFirstRowsEdit& edit : kFirstRowsEdits) {
    SCOPED_TRACE(edit.name);
    CreateOldRows();
    ASSERT_NO_FATAL_FAILURE(KillSwitchAt({ESwitchStep::kRewriting, 1}));
    const std::string found = edit.edit(Content()) + lateRows;
    std::ofstream(m_path, std::ios::binary) << found;
    SLogged logged;
    std::string bytes;
    ASSERT_EQ(ReadWholeFile(m_path.wstring(), bytes, logged.Log()), EReadResult::kOk);
    EXPECT_TRUE(SameRows(Content(), Finished() + lateRows));
    EXPECT_TRUE(Same(bytes, Content()));
    EXPECT_TRUE(Same(ContentOf(KeptPath(1)), found));
    EXPECT_EQ(FilesInFolder(), 2);
    const std::wstring line = KeptLine(1, false) + L" (its length had changed: the rows appended behind the switched "
                                                   L"text follow it, the rest is in the kept file)";
    EXPECT_EQ(logged.m_lines, std::vector<std::wstring>{line});
    fs::remove(KeptPath(1));
  }
}

// Where the finish finds no room to move the rows behind the region (a
// file-size limit), the switch stays pending, the file as found is kept
// under the next name, and one line says so; the next finish with room
// ends the switch.
TEST_F(TextSwitchChangedTest, AFinishWithoutRoomKeepsTheFileAsFoundAndStaysPending) {
  const std::string lateRows = "late;0;row\r\n";
  CreateOldRows();
  ASSERT_NO_FATAL_FAILURE(KillSwitchAt({ESwitchStep::kRewriting, 1}));
  const std::string found = kFirstRowsEdits[0].edit(Content()) + lateRows;
  std::ofstream(m_path, std::ios::binary) << found;
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipeEnds[0]);
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit fileSize{found.size(), found.size()};
    std::string bytes;
    // The load still reads the text as the finish will leave it.
    const bool ok = ::setrlimit(RLIMIT_FSIZE, &fileSize) == 0 &&
                    ReadWholeFile(m_path.wstring(), bytes, [&pipeEnds](std::wstring_view line) {
                      // The parent reads the lines that came.
                      (void)platform::WriteAll(pipeEnds[1], platform::ToUtf8(line) + "\n");
                    }) == EReadResult::kOk;
    ::_exit(ok ? 0 : 1);
  }
  ::close(pipeEnds[1]);
  std::string lines;
  char buffer[1024];
  for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) lines.append(buffer, static_cast<size_t>(n));
  ::close(pipeEnds[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(std::ranges::count(lines, '\n'), 1) << lines;
  EXPECT_NE(lines.find("the switch stays pending"), std::string::npos) << lines;
  EXPECT_NE(lines.find("kept as '" + KeptPath(1) + "'"), std::string::npos) << lines;
  EXPECT_TRUE(Same(ContentOf(KeptPath(1)), found));
  EXPECT_TRUE(fs::exists(SwitchCopyPath(m_path.string())));
  SLogged logged;
  std::string bytes;
  ASSERT_EQ(ReadWholeFile(m_path.wstring(), bytes, logged.Log()), EReadResult::kOk);
  EXPECT_TRUE(SameRows(Content(), Finished() + lateRows));
  EXPECT_TRUE(Same(ContentOf(KeptPath(2)), found));
}

// The same edits where the rewrite had not begun, the region settled or
// not: the switch is undone, the copy's first bytes back where the mark
// stands (where the edit left it), the reservation's zeros gone, so that
// the edit stays in the file.
TEST_F(TextSwitchChangedTest, AnEditOfTheFirstRowsBeforeTheRewriteBeganIsUndone) {
  const std::string old = "writer;seq;text\ninit;7;caf\xE9\nold;1;caf\xE9\n";
  const std::wstring line = L"'" + platform::FromUtf8(m_path.string()) +
                            L"': the copies of a switch to UTF-8 undone on a file another program changed since are "
                            L"removed";
  for (const bool bSettled : {false, true}) {
    for (const SFirstRowsEdit& edit : kFirstRowsEdits) {
      SCOPED_TRACE(testing::Message() << edit.name << " settled " << bSettled);
      LeaveSettled(m_path, old, "");
      std::string now = Content();
      if (!bSettled) {
        fs::remove(AppendedPath());
        now.resize(old.size());
      }
      now = edit.edit(now);
      std::ofstream(m_path, std::ios::binary) << now;
      SLogged logged;
      std::string bytes;
      ASSERT_EQ(ReadWholeFile(m_path.wstring(), bytes, logged.Log()), EReadResult::kOk);
      EXPECT_TRUE(SameRows(Content(), edit.edit(old)));
      EXPECT_EQ(bytes, Content());
      EXPECT_EQ(FilesInFolder(), 1);
      EXPECT_TRUE(OneUndoneLine(logged.m_lines, line));
    }
  }
}

// The search for the switch's state reads the file a block at a time. With
// blocks of a few bytes, the mark that a note before the first row moved
// (by every length up to a block and more), the reservation's zeros and
// the copy's last row straddle the edge of two blocks: the switch is still
// found and undone, its mark and zeros gone.
TEST_F(TextSwitchChangedTest, TheSwitchIsFoundWhereItStraddlesTwoBlocks) {
  const std::string old = "writer;seq;text\ninit;7;caf\xE9\nold;1;caf\xE9\n";
  for (const size_t block : {size_t{5}, size_t{8}}) {
    SetSwitchBlockSize(block);
    for (const bool bSettled : {false, true}) {
      for (size_t noteLength = 1; noteLength <= 10; ++noteLength) {
        SCOPED_TRACE(testing::Message() << "block " << block << " settled " << bSettled << " note " << noteLength);
        LeaveSettled(m_path, old, "");
        std::string now = Content();
        if (!bSettled) {
          fs::remove(AppendedPath());
          now.resize(old.size());
        }
        const std::string note = std::string(noteLength - 1, '#') + "\n";
        std::ofstream(m_path, std::ios::binary) << note << now;
        SLogged logged;
        std::string bytes;
        ASSERT_EQ(ReadWholeFile(m_path.wstring(), bytes, logged.Log()), EReadResult::kOk);
        EXPECT_TRUE(SameRows(Content(), note + old));
        EXPECT_EQ(Content().find('\0'), std::string::npos);
        EXPECT_EQ(bytes, Content());
        EXPECT_EQ(FilesInFolder(), 1);
        EXPECT_TRUE(OneUndoneLine(logged.m_lines, UndoneLine()));
      }
    }
  }
}

// Where the edit left what is left of the mark in the first row, the file
// as found is kept beside it and the first row gets the copy's row back,
// so that no byte of the mark stays; the edit is in the kept file.
TEST_F(TextSwitchChangedTest, AFirstRowThatHoldsWhatIsLeftOfTheMarkGetsItsRowBack) {
  const std::string old = "writer;seq;text\ninit;7;caf\xE9\nold;1;caf\xE9\n";
  for (const bool bSettled : {false, true}) {
    for (const bool bWriter : {false, true}) {
      SCOPED_TRACE(testing::Message() << "settled " << bSettled << " writer " << bWriter);
      LeaveSettled(m_path, old, "");
      std::string now = Content();
      if (!bSettled) {
        fs::remove(AppendedPath());
        now.resize(old.size());
      }
      now = ReplaceUpToTheFF(now);
      std::ofstream(m_path, std::ios::binary) << now;
      SLogged logged;
      std::string bytes;
      if (bWriter) {
        ASSERT_EQ(ReadWholeFile(m_path.wstring(), bytes, logged.Log()), EReadResult::kOk);
        EXPECT_TRUE(SameRows(Content(), old));
        EXPECT_EQ(ContentOf(KeptPath(1)), now);
        EXPECT_EQ(FilesInFolder(), 2);
        ASSERT_EQ(logged.m_lines.size(), 1u);
        EXPECT_TRUE(logged.m_lines[0].starts_with(UndoneLine() + L"; the file as another program left it is kept as '" +
                                                  platform::FromUtf8(KeptPath(1)) + L"'"));
      } else {
        fs::permissions(m_folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
        fs::permissions(m_path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                    fs::perms::others_read);
        std::optional<std::string> answer = ReadAsOtherUser();
        if (!answer) GTEST_SKIP() << "no user that may read the file but not write it";
        EXPECT_TRUE(SameRows(*answer, old));
        EXPECT_EQ(Content(), now);
      }
      for (const fs::directory_entry& entry : fs::directory_iterator(m_folder)) fs::remove(entry.path());
    }
  }
}

// Where another program appended a row by the reading rule behind the
// mark, the undone file is switched again, the row read as written, but
// only once what is kept beside it under a passing name has its own name,
// since a new switch beside the file kept for a mend would be taken for
// that mend cut short: the edit that left what is left of the mark in the
// first row, and an edit in place beside the switch's text that an earlier
// run could not name. Where the log cannot be waited for, the file stays
// undone, its first bytes its own, and no line says it is switched again;
// the next run names what is kept.
TEST_F(TextSwitchChangedTest, AnUndoneFileIsSaidToBeSwitchedAgainOnlyWhereItIs) {
  const std::string old = "writer;seq;text\ninit;7;caf\xE9\nold;1;caf\xE9\n", row = "py;\xCE\xA9 by the rule\n";
  const std::string switchedText = AppendedPath().substr(0, AppendedPath().size() - 8) + "switched";
  struct SCase {
    std::string (*edit)(std::string);
    bool bTextLeft;  // the switch's text left under its passing name
    std::string kept;
  } cases[] = {
      {ReplaceUpToTheFF, false, KeptPath(1)},
      {[](std::string text) { return text.replace(text.find("init;7;"), 7, "INIT;7;"); }, true,
       m_path.string() + ".switched-to-utf8"},
  };
  for (const SCase& c : cases) {
    for (const bool bWaited : {true, false}) {
      SCOPED_TRACE(testing::Message() << "kept " << c.kept << " waited " << bWaited);
      LeaveSettled(m_path, old, row);
      const std::string now = c.edit(Content());
      std::ofstream(m_path, std::ios::binary) << now;
      if (c.bTextLeft) std::ofstream(switchedText, std::ios::binary) << "\xEF\xBB\xBF" "earlier;text\n";
      std::vector<std::wstring> lines;
      const SwitchLog log([&lines](std::wstring_view line) { lines.emplace_back(line); },
                          [&lines, bWaited](std::wstring_view line) {
                            lines.emplace_back(line);
                            return bWaited;
                          });
      {
        CTextFile file;
        ASSERT_TRUE(file.Open(m_path.wstring(), false, log));
      }
      const bool bSwitched = Content().starts_with("\xEF\xBB\xBF");
      EXPECT_EQ(bSwitched, bWaited);
      EXPECT_TRUE(Content().starts_with((bSwitched ? "\xEF\xBB\xBF" : "") + old.substr(0, 4)));
      EXPECT_NE(Content().find("\n" + row), std::string::npos);
      EXPECT_EQ(fs::exists(c.kept), bWaited);
      EXPECT_EQ(std::ranges::any_of(
                    lines, [](const std::wstring& line) { return line.find(L"is switched again") != line.npos; }),
                bSwitched);
      SLogged next;
      std::string bytes;
      ASSERT_EQ(ReadWholeFile(m_path.wstring(), bytes, next.Log()), EReadResult::kOk);
      EXPECT_TRUE(fs::exists(c.kept));
      if (!c.bTextLeft) {
        EXPECT_EQ(ContentOf(c.kept), now);
      }
      EXPECT_EQ(next.m_lines.size(), bWaited ? 0u : 1u);
      EXPECT_EQ(FilesInFolder(), 2);
      for (const fs::directory_entry& entry : fs::directory_iterator(m_folder)) fs::remove(entry.path());
    }
  }
}

// A second kill of the finish of a changed file, once it has kept the file
// as found and before it made a byte of the file anew, where a row's edit
// had lengthened the file: the next load finishes it as the first would,
// the file ending where the switched text ends, not on the reservation's
// zeros the edit moved there, and says that the length had changed.
TEST_F(TextSwitchChangedTest, ASecondKillLeavesNoZerosWhereTheLengthChanged) {
  CreateOldRows();
  const std::string found = KillAndChange("row 6080 \xE9", "row 6080-lengthened-by-sed \xE9", "");
  fs::copy_file(m_path, m_path.parent_path() / ("." + m_path.filename().string() + ".utf8-kept"));
  SLogged logged;
  std::string bytes;
  ASSERT_EQ(ReadWholeFile(m_path.wstring(), bytes, logged.Log()), EReadResult::kOk);
  EXPECT_TRUE(SameRows(Content(), Finished()));
  EXPECT_TRUE(Same(ContentOf(KeptPath(1)), found));
  EXPECT_EQ(logged.m_lines, std::vector<std::wstring>{KeptLine(1, true)});
  EXPECT_EQ(FilesInFolder(), 2);
}

// An undo on a file whose rows before the reservation another program cut
// and behind which it appended a row (one with a zero byte of its own)
// clears every zero of the reservation where the cut moved it, and no
// other byte: the reservation becomes a line of blanks. So it does where
// the last row was shortened at its end, so that nothing the switch left
// shows how far the reservation moved.
TEST_F(TextSwitchFailureTest, AnUndoClearsTheReservationWhereAChangeMovedIt) {
  const std::string old = "writer;seq;text\ninit;7;caf\xE9\nold;1;caf\xE9\nold;2;caf\xE9\n";
  struct SCase {
    std::string at;  // where the removed bytes begin (the last such)
    size_t n;
    std::string appended;
  } cases[] = {{"old;1;", 11, std::string("echo;appended\0row\n", 18)}, {"caf\xE9\n", 4, "echo;appended row\n"}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.at);
    LeaveSettled(m_path, old, "");
    const size_t reserved = Content().size() - old.size();
    std::string now = Content();
    now.erase(now.rfind(c.at), c.n);
    std::ofstream(m_path, std::ios::binary) << now << c.appended;
    std::string bytes;
    ASSERT_EQ(ReadWholeFile(m_path.wstring(), bytes, {}), EReadResult::kOk);
    std::string expected = old;
    expected.erase(expected.rfind(c.at), c.n);
    EXPECT_EQ(Content(), expected + std::string(reserved - 1, ' ') + "\n" + c.appended);
    EXPECT_EQ(bytes, Content());
    EXPECT_EQ(FilesInFolder(), 1);
  }
}

// An undo killed while it clears the reservation of a file whose last row
// another program edited, so that nothing before the zeros shows the
// switch, is finished by the next load: no zero of the reservation stays,
// and that load logs the undo.
TEST_F(TextSwitchChangedTest, AnUndoKilledWhileClearingIsFinishedByTheNextLoad) {
  const std::string old = "writer;seq;text\ninit;7;caf\xE9\nold;1;caf\xE9\n", last = "old;1;caf\xE9\n";
  for (const std::string to : {"old;1;caf\xE9 and more\n", "old;1;\n"}) {
    SCOPED_TRACE(to);
    LeaveSettled(m_path, old, "");
    const size_t reserved = Content().size() - old.size();
    std::string now = Content();
    now.replace(now.rfind(last), last.size(), to);
    std::ofstream(m_path, std::ios::binary) << now;
    ASSERT_NO_FATAL_FAILURE(KillLoadAt({ESwitchStep::kClearing, 1}));
    SLogged logged;
    std::string bytes;
    ASSERT_EQ(ReadWholeFile(m_path.wstring(), bytes, logged.Log()), EReadResult::kOk);
    std::string expected = old;
    expected.replace(expected.rfind(last), last.size(), to);
    EXPECT_EQ(Content(), expected + std::string(reserved - 1, ' ') + "\n");
    EXPECT_TRUE(OneUndoneLine(logged.m_lines, UndoneLine()));
    EXPECT_EQ(FilesInFolder(), 1);
  }
}

// A reservation that rows behind it keep from being cut (a 4 MB file's
// runs to about 170,000 bytes) becomes lines of blanks of at most 65,535
// bytes, the line end included, as readers of rows take them (Python's csv
// refuses a field of more than 131,072), and the undo's line says how many
// and where the first begins. A program that may not write the file reads
// those bytes too.
TEST_F(TextSwitchChangedTest, AnUndoLeavesBlankLinesThatReadersOfRowsTake) {
  struct SCase {
    size_t reserved;
    bool bRowEnded;  // whether the old text ends its last row
    int64_t lines;
  } cases[] = {{65535, true, 1}, {65536, true, 2}, {170000, true, 3}, {65536, false, 1}, {65537, false, 2}};
  const std::string appended = "echo;appended;row\n";
  fs::permissions(m_folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.reserved << " row ended " << c.bRowEnded);
    // Each é grows by a byte, and the mark takes three.
    std::string old = "id;text\n";
    for (size_t left = c.reserved - 3; left > 0;) {
      const size_t n = std::min<size_t>(left, 100);
      old += "r;" + std::string(n, '\xE9') + "\n";
      left -= n;
    }
    if (!c.bRowEnded) old.pop_back();
    LeaveSettled(m_path, old, "");
    std::string now = Content();
    now.replace(now.find("\nr;"), 4, "\nR;");
    std::ofstream(m_path, std::ios::binary) << now << appended;
    fs::permissions(m_path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                fs::perms::others_read);
    const std::optional<std::string> read = ReadAsOtherUser();
    SLogged logged;
    std::string bytes;
    ASSERT_EQ(ReadWholeFile(m_path.wstring(), bytes, logged.Log()), EReadResult::kOk);
    const std::string content = Content();
    if (read) {
      EXPECT_TRUE(Same(*read, content));
    }
    std::string expected = old;
    expected.replace(expected.find("\nr;"), 4, "\nR;");
    ASSERT_TRUE(content.starts_with(expected) && content.ends_with(appended));
    ASSERT_EQ(content.size(), expected.size() + c.reserved + appended.size());
    const std::string_view blanks = std::string_view(content).substr(expected.size(), c.reserved);
    EXPECT_EQ(blanks.find_first_not_of(" \n"), std::string_view::npos);
    size_t longest = 0;
    for (size_t start = 0, end; (end = content.find('\n', start)) != std::string::npos; start = end + 1)
      longest = std::max(longest, end + 1 - start);
    EXPECT_LE(longest, 65535u);
    const int64_t first = static_cast<int64_t>(expected.size()) + (c.bRowEnded ? 0 : 1);
    EXPECT_EQ(logged.m_lines, std::vector<std::wstring>{UndoneLine() + BlanksLeftText(c.lines, first)});
    EXPECT_EQ(FilesInFolder(), 1);
  }
}

// The undo of a switch on a UTF-16 file (the switch starts only on files
// without a mark; one built by hand, its region settled) whose region
// another program changed and behind which it appended a row never cuts a
// unit in half: the row, which ends in a zero byte, stays whole.
TEST_F(TextSwitchFailureTest, AnUndoOfAUtf16FileCutsNoUnit) {
  const auto utf16 = [](std::string_view ascii) {
    std::string bytes;
    for (const char c : ascii) bytes += std::string{c, '\0'};
    return bytes;
  };
  const std::string old = "\xFF\xFE" + utf16("ab\r\n"), changed = "\xFF\xFE" + utf16("aB\r\n");
  std::ofstream(SwitchCopyPath(m_path.string()), std::ios::binary) << old;
  std::ofstream(AppendedPath(), std::ios::binary);
  std::ofstream(m_path, std::ios::binary) << kSwitchSignature << changed.substr(kSwitchSignature.size())
                                          << utf16("cd\r\n");
  std::string bytes;
  ASSERT_EQ(ReadWholeFile(m_path.wstring(), bytes, {}), EReadResult::kOk);
  EXPECT_EQ(Content(), changed + utf16("cd\r\n"));
  EXPECT_EQ(FilesInFolder(), 1);
}

// The same undo where the reservation's zeros end the file or stand
// before a row another program appended: they become lines of blanks in
// the file's own units and byte order, never cut, lines of at most 65,535
// characters, and the row stays whole, also where the first row went with
// the mark. A reservation of an odd length ends the file on half a unit:
// the byte that makes it whole is appended, so that it becomes a blank
// too. The log line counts the lines; a program that may not write the
// file reads what the undo leaves.
TEST_F(TextSwitchChangedTest, AnUndoOfAUtf16FileLeavesBlankLinesOfItsUnits) {
  struct SCase {
    bool bBigEndian;
    size_t euros;  // each grows by a byte in UTF-8, each other character shrinks by one
    bool bRowBehind;
    int64_t lines;
    size_t firstRowCut;  // bytes of the first row an edit deleted, the mark with them
  } cases[] = {{false, 11, false, 1, 0},
               {false, 12, false, 1, 0},
               {true, 12, false, 1, 0},
               {true, 11, true, 1, 0},
               {true, 11, true, 1, 10},
               {false, 140005, false, 2, 0}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "big endian " << c.bBigEndian << " euros " << c.euros);
    const auto utf16 = [&c](std::wstring_view text) {
      std::string bytes;
      for (const wchar_t ch : text) {
        const char high = static_cast<char>(ch >> 8), low = static_cast<char>(ch & 0xFF);
        bytes += c.bBigEndian ? std::string{high, low} : std::string{low, high};
      }
      return bytes;
    };
    const std::wstring text = L"ab\r\n" + std::wstring(c.euros, L'\u20AC') + L"\r\n";
    const std::string old = utf16(L"\uFEFF" + text), row = utf16(L"cd\r\n");
    std::string changed = old;
    changed.replace(4, 2, utf16(L"B"));
    const size_t reserved = c.euros + 3 - 2 * 4;  // the mark takes three bytes more
    std::ofstream(SwitchCopyPath(m_path.string()), std::ios::binary) << old;
    std::ofstream(AppendedPath(), std::ios::binary);
    const std::string marked = std::string(kSwitchSignature) + changed.substr(kSwitchSignature.size());
    std::ofstream(m_path, std::ios::binary) << marked.substr(c.firstRowCut) << std::string(reserved, '\0')
                                            << (c.bRowBehind ? row : "");
    LetOthersOnlyRead();
    const std::optional<std::string> read = ReadAsOtherUser();
    SLogged logged;
    std::string bytes;
    ASSERT_EQ(ReadWholeFile(m_path.wstring(), bytes, logged.Log()), EReadResult::kOk);
    std::wstring blanks((reserved + 1) / 2, L' ');
    for (size_t end = 65535; end < blanks.size(); end += 65535) blanks[end - 1] = L'\n';
    blanks.back() = L'\n';
    const std::string kept = c.firstRowCut > 0 ? marked.substr(c.firstRowCut) : changed;
    EXPECT_TRUE(Same(Content(), kept + utf16(blanks) + (c.bRowBehind ? row : "")));
    EXPECT_EQ(bytes, Content());
    if (read) {
      EXPECT_TRUE(Same(*read, Content()));
    }
    const std::wstring line = UndoneLine() + BlanksLeftText(c.lines, static_cast<int64_t>(kept.size()));
    EXPECT_EQ(logged.m_lines, std::vector<std::wstring>{line});
    EXPECT_EQ(FilesInFolder(), 1);
  }
}

// The points of a finish, or of the mend of a first row, at which the
// tests below kill it: once the file as found is kept, inside the move of
// the rows behind what it writes anew, between the move and the cut, and
// after the cut.
const SKillPoint kMovePoints[] = {{ESwitchStep::kKept, 1},
                                  {ESwitchStep::kMoving, 2},
                                  {ESwitchStep::kMoved, 1},
                                  {ESwitchStep::kCut, 1}};

// A kill of the mend of a first row that holds what is left of the mark,
// at any of those points, then a row appended: the next load ends the mend
// and the undo from the file it kept, every row once, the row appended
// behind them, the edit in the kept file, which the undo's line names.
TEST_F(TextSwitchChangedTest, AKillDuringTheMendOfAFirstRowLosesAndDoublesNothing) {
  const std::string old = OldContent(), echo = "echo;after the kill;1\r\n";
  for (const bool bSettled : {false, true}) {
    for (const SKillPoint& point : kMovePoints) {
      SCOPED_TRACE(testing::Message() << "settled " << bSettled << " step " << static_cast<int>(point.step));
      LeaveSettled(m_path, old, "");
      std::string now = Content();
      const size_t reserved = now.size() - old.size();
      if (!bSettled) {
        fs::remove(AppendedPath());
        now.resize(old.size());
      }
      now = ReplaceUpToTheFF(now);
      std::ofstream(m_path, std::ios::binary) << now;
      ASSERT_NO_FATAL_FAILURE(KillLoadAt(point));
      std::ofstream(m_path, std::ios::binary | std::ios::app) << echo;
      const std::string blanks = bSettled ? std::string(reserved - 1, ' ') + "\n" : "";
      LetOthersOnlyRead();
      if (const std::optional<std::string> read = ReadAsOtherUser()) {
        EXPECT_TRUE(SameRows(*read, old + blanks + echo));
      }
      SLogged logged;
      std::string bytes;
      ASSERT_EQ(ReadWholeFile(m_path.wstring(), bytes, logged.Log()), EReadResult::kOk);
      EXPECT_TRUE(SameRows(Content(), old + blanks + echo));
      EXPECT_TRUE(Same(ContentOf(KeptPath(1)), now));
      EXPECT_EQ(FilesInFolder(), 2);
      const std::wstring blankLine = BlanksLeftText(1, static_cast<int64_t>(old.size()));
      EXPECT_EQ(logged.m_lines, std::vector<std::wstring>{UndoneLine() + L"; the file as another program left it is "
                                                                         L"kept as '" +
                                                           platform::FromUtf8(KeptPath(1)) + L"'" +
                                                           (bSettled ? blankLine : L"")});
      for (const fs::directory_entry& entry : fs::directory_iterator(m_folder)) fs::remove(entry.path());
    }
  }
}

// Rows behind the region of a finished switch that another program then
// changed, enough of them for a move of several blocks.
std::string LateRows() {
  std::string rows;
  for (int k = 0; k < 10000; ++k) rows += "late;" + std::to_string(k) + ";row\r\n";
  return rows;
}

// A second kill, of the finish of a changed file at any of those points
// (a row's edit lengthened the region, so the rows behind it move to an
// earlier place; or shortened it, so they move to a later one), then a row
// appended: a reader who may not write the file reads, and the next load
// writes, what the finish gives, the row once behind the rows that followed
// the region; the file as found is kept as it was. A move to a later place
// cut short inside cannot tell the appended row: the file as it stands is
// kept too, the row in it, and the line names both kept files.
TEST_F(TextSwitchChangedTest, ARowAppendedAfterASecondKillFollowsTheFinishedFile) {
  const std::string late = LateRows(), echo = "echo;after the second kill;1\r\n";
  struct SCase {
    const char* to;
    SKillPoint kill;
  };
  std::vector<SCase> cases;
  for (const SKillPoint& point : kMovePoints) cases.push_back({"row 6080-lengthened-by-sed \xE9\r\n", point});
  for (const SKillPoint& point : kMovePoints) cases.push_back({"", point});
  for (const SCase& c : cases) {
    const bool bAgain = *c.to == '\0' && c.kill.step == ESwitchStep::kMoving;
    SCOPED_TRACE(testing::Message() << "to " << c.to << " step " << static_cast<int>(c.kill.step));
    CreateOldRows();
    const std::string found = KillAndChange("row 6080 \xE9\r\n", c.to, late);
    ASSERT_NO_FATAL_FAILURE(KillLoadAt(c.kill));
    std::ofstream(m_path, std::ios::binary | std::ios::app) << echo;
    const std::string stands = Content();
    const std::string expected = Finished() + late + (bAgain ? "" : echo);
    LetOthersOnlyRead();
    if (const std::optional<std::string> read = ReadAsOtherUser()) {
      EXPECT_TRUE(SameRows(*read, expected));
    }
    SLogged logged;
    std::string bytes;
    ASSERT_EQ(ReadWholeFile(m_path.wstring(), bytes, logged.Log()), EReadResult::kOk);
    EXPECT_TRUE(SameRows(Content(), expected));
    EXPECT_TRUE(Same(ContentOf(KeptPath(1)), found));
    if (bAgain) {
      EXPECT_TRUE(Same(ContentOf(KeptPath(2)), stands));
    }
    const std::wstring line =
        L"'" + platform::FromUtf8(m_path.string()) +
        L"': another program changed the file while a switch to UTF-8 was left on it; the switch is finished, and the "
        L"file as found is kept as '" +
        platform::FromUtf8(KeptPath(1)) + L"'" +
        (bAgain ? L" and, as it stood after a second kill, '" + platform::FromUtf8(KeptPath(2)) + L"'" : L"") +
        L" (its length had changed: the rows appended behind the switched text follow it, the rest is in the kept "
        L"file)";
    EXPECT_EQ(logged.m_lines, std::vector<std::wstring>{line});
    EXPECT_EQ(FilesInFolder(), bAgain ? 3 : 2);
    for (const fs::directory_entry& entry : fs::directory_iterator(m_folder)) fs::remove(entry.path());
  }
}

// Where the rows behind the region repeat themselves, a finish killed
// before its move to a later place and a row appended that repeats them
// too fit two layouts: untouched, the row appended; or moved, nothing
// appended. The file as it stands is kept as the next NAME.as-found-N and
// the finish adds nothing that no kept file holds.
TEST_F(TextSwitchChangedTest, RepeatedRowsThatFitTwoLayoutsAreKeptAgain) {
  const std::string row = "late;0;row\r\n";  // as long as the row the edit cuts
  std::string late;
  for (int k = 0; k < 100; ++k) late += row;
  CreateOldRows();
  const std::string found = KillAndChange("row 6080 \xE9\r\n", "", late);
  ASSERT_NO_FATAL_FAILURE(KillLoadAt({ESwitchStep::kKept, 1}));
  std::ofstream(m_path, std::ios::binary | std::ios::app) << row;
  const std::string stands = Content();
  SLogged logged;
  std::string bytes;
  ASSERT_EQ(ReadWholeFile(m_path.wstring(), bytes, logged.Log()), EReadResult::kOk);
  EXPECT_TRUE(Same(Content(), Finished() + late));
  EXPECT_TRUE(Same(ContentOf(KeptPath(1)), found));
  EXPECT_TRUE(Same(ContentOf(KeptPath(2)), stands));
  EXPECT_EQ(FilesInFolder(), 3);
  ASSERT_EQ(logged.m_lines.size(), 1u);
  EXPECT_NE(
      logged.m_lines[0].find(L"and, as it stood after a second kill, '" + platform::FromUtf8(KeptPath(2)) + L"'"),
      std::wstring::npos)
      << platform::ToUtf8(logged.m_lines[0]);
}

// With nothing behind the region of a file that a change shortened, the
// finish moves no rows: it grows the file for its region and rewrites it.
// A kill of it (once the file as found is kept, once the file is grown,
// inside or at the end of the rewrite), then rows appended, more than the
// change removed: the next load finishes the switch with the rows behind
// it, and keeps the file as found once, never a second time.
TEST_F(TextSwitchChangedTest, RowsAppendedAfterAKillOfAFinishThatMovesNoRowsFollowIt) {
  const std::string echo = "echo;after the second kill;1\r\necho;after the second kill;2\r\n";
  for (const SKillPoint& point : {SKillPoint{ESwitchStep::kKept, 1}, SKillPoint{ESwitchStep::kMoved, 1},
                                  SKillPoint{ESwitchStep::kRewriting, 2}, SKillPoint{ESwitchStep::kRewritten, 1}}) {
    SCOPED_TRACE(testing::Message() << "step " << static_cast<int>(point.step) << " #" << point.nth);
    CreateOldRows();
    const std::string found = KillAndChange("row 6080 \xE9\r\n", "", "");
    ASSERT_NO_FATAL_FAILURE(KillLoadAt(point));
    std::ofstream(m_path, std::ios::binary | std::ios::app) << echo;
    SLogged logged;
    std::string bytes;
    ASSERT_EQ(ReadWholeFile(m_path.wstring(), bytes, logged.Log()), EReadResult::kOk);
    EXPECT_TRUE(SameRows(Content(), Finished() + echo));
    EXPECT_TRUE(Same(ContentOf(KeptPath(1)), found));
    EXPECT_FALSE(fs::exists(KeptPath(2)));
    EXPECT_EQ(logged.m_lines.size(), 1u);
    EXPECT_EQ(FilesInFolder(), 2);
    for (const fs::directory_entry& entry : fs::directory_iterator(m_folder)) fs::remove(entry.path());
  }
}

// A file that a writer empties while a finish that a kill cut short has
// kept it as found beside it: the switch goes, the kept file stays under
// its own name, and the log names it.
TEST_F(TextSwitchChangedTest, AFileEmptiedBesideAKeptFileNamesIt) {
  CreateOldRows();
  const std::string found = KillAndChange("row 6080 \xE9", "ROW 6080 \xE9", "");
  ASSERT_NO_FATAL_FAILURE(KillLoadAt({ESwitchStep::kKept, 1}));
  SLogged logged;
  CTextFile file;
  ASSERT_TRUE(file.Open(m_path.wstring(), true, logged.Log()));
  EXPECT_EQ(Content(), "");
  EXPECT_TRUE(Same(ContentOf(KeptPath(1)), found));
  EXPECT_EQ(FilesInFolder(), 2);
  EXPECT_EQ(logged.m_lines, std::vector<std::wstring>{L"'" + platform::FromUtf8(m_path.string()) +
                                                       L"': the file as another program left it is kept as '" +
                                                       platform::FromUtf8(KeptPath(1)) + L"'"});
}

// A kept file takes its name only once the line that names it is written
// wherever the log goes: where the log cannot wait for that, the file
// keeps its passing name and the next run names it. So for a file emptied
// beside a kept file and for a finish that keeps the file as found.
TEST_F(TextSwitchChangedTest, AKeptFileTakesItsNameOnlyOnceItsLineIsWritten) {
  for (const bool bTruncate : {true, false}) {
    for (const bool bWaited : {true, false}) {
      SCOPED_TRACE(testing::Message() << "truncate " << bTruncate << " waited " << bWaited);
      CreateOldRows();
      const std::string found = KillAndChange("row 6080 \xE9", "ROW 6080 \xE9", "");
      if (bTruncate) {
        ASSERT_NO_FATAL_FAILURE(KillLoadAt({ESwitchStep::kKept, 1}));
      }
      std::vector<std::wstring> written;
      bool bNamedBeforeItsLine = false;
      const SwitchLog log([](std::wstring_view) {},
                          [&](std::wstring_view line) {
                            written.emplace_back(line);
                            bNamedBeforeItsLine = bNamedBeforeItsLine || fs::exists(KeptPath(1));
                            return bWaited;
                          });
      {
        CTextFile file;
        ASSERT_TRUE(file.Open(m_path.wstring(), bTruncate, log));
      }
      EXPECT_FALSE(bNamedBeforeItsLine);
      // Where the wait failed, the removal of the copies tries again.
      ASSERT_EQ(written.size(), bWaited || bTruncate ? 1u : 2u);
      for (const std::wstring& line : written)
        EXPECT_NE(line.find(L"kept as '" + platform::FromUtf8(KeptPath(1)) + L"'"), std::wstring::npos) << line;
      EXPECT_EQ(fs::exists(KeptPath(1)), bWaited);
      SLogged next;
      std::string bytes;
      ASSERT_EQ(ReadWholeFile(m_path.wstring(), bytes, next.Log()), EReadResult::kOk);
      EXPECT_TRUE(Same(ContentOf(KeptPath(1)), found));
      EXPECT_EQ(next.m_lines.size(), bWaited ? 0u : 1u);
      EXPECT_EQ(FilesInFolder(), 2);
      for (const fs::directory_entry& entry : fs::directory_iterator(m_folder)) fs::remove(entry.path());
    }
  }
}

// With no kill at all, rows that a program without the lock appends while
// the finish of a changed file runs (while the file as found is copied,
// between the move of the rows behind the region and the cut) follow the
// finished file once, whichever way the rows behind the region move; the
// move takes those it carries by the reading rule, as it takes the rows
// behind the region (these windows-1252 rows it converts).
TEST_F(TextSwitchChangedTest, RowsAppendedDuringTheFinishFollowIt) {
  const std::string late = LateRows();
  for (const char* to : {"row 6080-lengthened-by-sed \xE9\r\n", ""}) {
    for (const ESwitchStep step : {ESwitchStep::kCopying, ESwitchStep::kMoved}) {
      SCOPED_TRACE(testing::Message() << "to " << to << " step " << static_cast<int>(step));
      CreateOldRows();
      const std::string found = KillAndChange("row 6080 \xE9\r\n", to, late);
      g_appendStep = step;
      g_nAppended = 0;
      g_nForeignFile = ::open(m_path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
      SetSwitchStepHook(AppendForeignRows);
      std::string bytes;
      SLogged logged;
      ASSERT_EQ(ReadWholeFile(m_path.wstring(), bytes, logged.Log()), EReadResult::kOk);
      SetSwitchStepHook(nullptr);
      ::close(g_nForeignFile);
      std::string foreign;
      const std::string letter = step == ESwitchStep::kCopying ? "\xC3\xA9" : "\xE9";
      for (int k = 0; k < g_nAppended; ++k) foreign += "foreign " + std::to_string(k) + " " + letter + "\r\n";
      EXPECT_GE(g_nAppended, 1);
      EXPECT_TRUE(SameRows(Content(), Finished() + late + foreign));
      EXPECT_TRUE(Same(ContentOf(KeptPath(1)), found));
      EXPECT_EQ(FilesInFolder(), 2);
      for (const fs::directory_entry& entry : fs::directory_iterator(m_folder)) fs::remove(entry.path());
    }
  }
}

// A program without the lock that writes a row in two parts, cut inside a
// character, the switch's reservation landing between them: the row ends
// whole, once, where the switch finishes (the region ends with the first
// part, the rest following it), where a failed growth undoes it (the first
// part moves behind the blanks the reservation leaves) and where a kill
// leaves it to the next writer. The rest comes at a later step, or only
// once the switch has ended.
const std::string kCutRow = "cut;\xCE\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E wide\r\n";
const size_t kCutAt = kCutRow.find('\xF0') + 2;
ESwitchStep g_restStep{};
int g_nPartsWritten = 0;
bool WriteRowInParts(ESwitchStep step) {
  const bool bFirst = g_nPartsWritten == 0 && step == ESwitchStep::kGrowing;
  if (bFirst || (g_nPartsWritten == 1 && step == g_restStep)) {
    const std::string part = bFirst ? kCutRow.substr(0, kCutAt) : kCutRow.substr(kCutAt);
    EXPECT_EQ(::write(g_nForeignFile, part.data(), part.size()), static_cast<ssize_t>(part.size()));
    ++g_nPartsWritten;
  }
  return true;
}
bool WriteRowInPartsThenFail(ESwitchStep step) { return WriteRowInParts(step) && FailAt(step); }
bool WriteRowInPartsThenKill(ESwitchStep step) { return WriteRowInParts(step) && KillAt(step); }

TEST_F(TextSwitchFailureTest, ARowWrittenInTwoPartsAroundTheReservationEndsWhole) {
  enum class EEnd { kFinished, kUndone, kKilled };
  for (const EEnd end : {EEnd::kFinished, EEnd::kUndone, EEnd::kKilled}) {
    SCOPED_TRACE(static_cast<int>(end));
    CreateOldRows();
    g_nForeignFile = ::open(m_path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(g_nForeignFile, 0);
    g_nPartsWritten = 0;
    g_restStep = end == EEnd::kFinished ? ESwitchStep::kRewriting : ESwitchStep::kRemoved;
    if (end == EEnd::kKilled) {
      g_nReached = 0;
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        g_kill = {ESwitchStep::kRewriting, 1};
        SetSwitchStepHook(WriteRowInPartsThenKill);
        CTextFile file;
        ::_exit(file.Open(m_path.wstring(), false) && AppendNewRow(file) ? 0 : 1);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFSIGNALED(status)) << status;
      g_nPartsWritten = 1;
    } else {
      CTextFile file;
      ASSERT_TRUE(file.Open(m_path.wstring(), false));
      if (end == EEnd::kUndone) Fail({ESwitchStep::kGrowing, 2, {}});
      SetSwitchStepHook(end == EEnd::kUndone ? WriteRowInPartsThenFail : WriteRowInParts);
      EXPECT_EQ(AppendNewRow(file), end == EEnd::kFinished);
      SetSwitchStepHook(nullptr);
    }
    // The rest of the row, where no step of the switch wrote it.
    if (g_nPartsWritten == 1) WriteRowInParts(g_restStep);
    ::close(g_nForeignFile);
    EXPECT_EQ(g_nPartsWritten, 2);
    if (end == EEnd::kUndone) {
      const std::string content = Content();
      EXPECT_TRUE(content.ends_with("\n" + kCutRow)) << content.substr(content.size() - 100);
      EXPECT_EQ(content.find(kCutRow.substr(0, kCutAt)), content.size() - kCutRow.size());
      continue;
    }
    if (end == EEnd::kKilled) {
      CTextFile next;
      ASSERT_TRUE(next.Open(m_path.wstring(), false));
    }
    std::map<std::string, int> rest = CheckOldRows();
    EXPECT_EQ(rest[kCutRow.substr(0, kCutRow.size() - 2)], 1);
    rest.erase(kCutRow.substr(0, kCutRow.size() - 2));
    EXPECT_LE(rest[platform::ToUtf8(kNewRow)], 1);
    rest.erase(platform::ToUtf8(kNewRow));
    EXPECT_TRUE(rest.empty()) << rest.begin()->first;
  }
}

// Where a changed file's rewrite had reached the region's end, the rows
// behind it follow the finished file from where the new content's end
// stands: a line end that another program's insertion of rows before it
// brought to the region's old end by chance is no sign that the length
// stayed, and moving the rows from there would double them.
TEST_F(TextSwitchChangedTest, RowsBehindAFinishedRegionMovedByAnInsertionFollowItOnce) {
  const std::string late = "late;0;row\r\n";
  CreateOldRows();
  KillSwitchAt({ESwitchStep::kRewritten, 1});
  std::string found = Content() + late;
  const size_t regionEnd = found.size() - late.size();
  // A note as long as brings a line end of the old rows to the region's end.
  const size_t lineEnd = found.rfind('\n', regionEnd - 200);
  const size_t noteSize = regionEnd - 1 - lineEnd;
  found.insert(0, std::string(noteSize - 2, 'n') + "\r\n");
  ASSERT_EQ(found[regionEnd - 1], '\n');
  std::ofstream(m_path, std::ios::binary) << found;
  std::string bytes;
  SLogged logged;
  ASSERT_EQ(ReadWholeFile(m_path.wstring(), bytes, logged.Log()), EReadResult::kOk);
  const std::string finished = Finished();
  const std::string content = Content();
  EXPECT_TRUE(Same(content.substr(0, finished.size()), finished));
  EXPECT_TRUE(SameRows(content.substr(finished.size()), late));
  EXPECT_TRUE(Same(ContentOf(KeptPath(1)), found));
}

}  // namespace text_switch_test
