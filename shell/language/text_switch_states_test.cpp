#include "shell/language/text_switch_states.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/text/utf8.h"
#include "shell/language/source_path.h"
#include "shell/language/text_encoding.h"
#include "shell/language/text_file.h"
#include "shell/language/text_switch.h"

namespace fs = std::filesystem;
using text_switch_internal::ESwitchState;

namespace text_switch_states_test {

constexpr int kRows = 6400;
const std::string kLastRowBefore = "row 5000 \xE9\r\n";  // behind the first rewritten block

// A run killed at the nth reach of a step; at the reach listed, another
// program that takes no lock appends a row first.
ESwitchStep g_step{};
int g_nKillAt = 0, g_nAppendAt = 0, g_nReached = 0;
fs::path g_path;
bool KillAtReach(ESwitchStep step) {
  if (step != g_step) return true;
  ++g_nReached;
  // A letter that UTF-8 holds in two bytes makes the growth repeat.
  if (g_nReached == g_nAppendAt) std::ofstream(g_path, std::ios::app) << "py;caf\xE9\r\n";
  if (g_nReached == g_nKillAt) ::raise(SIGKILL);
  return true;
}

// How the state is made: the step a writer of a row windows-1252 lacks is
// killed at, the change another program makes then, and the step at which
// a load that follows is killed (none: not loaded).
enum class EChange { kNone, kRowDeleted, kReplaced };
struct SRow {
  ESwitchState expected;
  ESwitchStep step;
  int nth, appendAt;
  EChange change;
  std::optional<ESwitchStep> loadKilledAt;
};

class TextSwitchStatesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder = fs::temp_directory_path() / ("zeq-switch-states-" + std::to_string(::getpid()));
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
    m_path = m_folder / "rows.txt";
    g_path = m_path;
    SetSwitchBlockSize(size_t{32} << 10);
  }
  void TearDown() override {
    SetSwitchBlockSize(0);
    fs::remove_all(m_folder);
  }
  // A child that runs the call, killed at the nth reach of the step.
  static void KillAt(ESwitchStep step, int nth, int appendAt, const std::function<void()>& run) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      g_step = step;
      g_nKillAt = nth;
      g_nAppendAt = appendAt;
      g_nReached = 0;
      SetSwitchStepHook(KillAtReach);
      run();
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  }
  std::string Content() const {
    std::ifstream in(m_path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  void Make(const SRow& row) {
    std::string old;
    for (int k = 0; k < kRows; ++k) old += "row " + std::to_string(k) + " \xE9\r\n";
    std::ofstream(m_path, std::ios::binary) << old;
    ASSERT_NO_FATAL_FAILURE(KillAt(row.step, row.nth, row.appendAt, [this] {
      CTextFile file;
      file.Open(m_path.wstring(), false);
      // Killed within the write: what it left is checked.
      (void)WriteEncodedText(file, L"new \u03A9\r\n");
    }));
    std::string found = Content();
    if (row.change == EChange::kRowDeleted) found.erase(found.find(kLastRowBefore), kLastRowBefore.size());
    if (row.change == EChange::kReplaced) found = "replaced;\xE9\r\n";
    if (row.change != EChange::kNone) std::ofstream(m_path, std::ios::binary) << found;
    if (row.loadKilledAt) {
      ASSERT_NO_FATAL_FAILURE(KillAt(*row.loadKilledAt, 1, 0, [this] {
        std::string bytes;
        ReadWholeFile(m_path.wstring(), bytes, {});
      }));
    }
  }

  fs::path m_folder, m_path;
};

// Each row of the table of the switch's states, made as its last column
// tells (a kill at that step, a change of another program), is the state
// the next run tells; and that run, a writer, leaves the file switched
// whole behind its mark, every old row in it once (but the one deleted,
// where the switch is undone), nothing of the switch beside it but the
// file as found where it keeps one (or the switch's text beside a file
// replaced since).
TEST_F(TextSwitchStatesTest, EachStateOfTheTableIsToldAndLeftWhole) {
  using S = ESwitchState;
  using E = ESwitchStep;
  const SRow rows[] = {
      {S::kUntouched, E::kSizeRead, 1, 0, EChange::kNone, {}},
      {S::kCopying, E::kCopying, 1, 0, EChange::kNone, {}},
      {S::kCopied, E::kCopied, 1, 0, EChange::kNone, {}},
      {S::kMarked, E::kMarked, 1, 0, EChange::kNone, {}},
      {S::kReserving, E::kGrowing, 2, 1, EChange::kNone, {}},
      {S::kSettled, E::kSaved, 2, 0, EChange::kNone, {}},
      {S::kRewriting, E::kRewriting, 1, 0, EChange::kNone, {}},
      {S::kRewriting, E::kRewritten, 1, 0, EChange::kNone, {}},  // rewritten
      {S::kEnded, E::kRemoved, 1, 0, EChange::kNone, {}},
      {S::kChangedUnbegun, E::kMarked, 1, 0, EChange::kRowDeleted, {}},
      {S::kChangedUnbegun, E::kGrowing, 2, 1, EChange::kRowDeleted, {}},
      {S::kChangedUnbegun, E::kGrowing, 2, 1, EChange::kRowDeleted, E::kClearing},  // undoing
      {S::kChangedBegun, E::kRewriting, 1, 0, EChange::kRowDeleted, {}},
      {S::kKeptKilled, E::kRewriting, 1, 0, EChange::kRowDeleted, E::kKept},
      {S::kReplaced, E::kRewriting, 1, 0, EChange::kReplaced, {}},
  };
  for (const SRow& row : rows) {
    SCOPED_TRACE(testing::Message() << text_switch_internal::StateName(row.expected) << ", made at step "
                                    << static_cast<int>(row.step) << " #" << row.nth);
    ASSERT_NO_FATAL_FAILURE(Make(row));
    {
      const int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
      EXPECT_EQ(text_switch_internal::TellSwitchState(fd, m_path.string()), row.expected);
      ::close(fd);
    }
    CTextFile file;
    ASSERT_TRUE(file.Open(m_path.wstring(), false));
    EXPECT_TRUE(WriteEncodedText(file, L"next \u03A9\r\n"));
    file.Close();
    const std::string content = Content();
    EXPECT_TRUE(content.starts_with("\xEF\xBB\xBF") && platform::IsUtf8(content));
    std::map<std::string, int> counted;
    for (size_t start = 3, end; (end = content.find("\r\n", start)) != std::string::npos; start = end + 2)
      ++counted[content.substr(start, end - start)];
    const bool bKept = row.expected == S::kChangedBegun || row.expected == S::kKeptKilled;
    const bool bReplaced = row.change == EChange::kReplaced;
    for (int k = 0; k < kRows; ++k) {
      // A finish writes the region from the copies: the edit is in the
      // file kept as found.
      const bool bGone = bReplaced || (row.change == EChange::kRowDeleted && !bKept && k == 5000);
      EXPECT_EQ(counted["row " + std::to_string(k) + " \xC3\xA9"], bGone ? 0 : 1) << k;
    }
    int beside = 0;
    for (const auto& entry : fs::directory_iterator(m_folder))
      if (entry.path() != m_path) ++beside;
    // A replaced file lacks the copies' rows: the switch's text is kept.
    EXPECT_EQ(beside, bKept || bReplaced ? 1 : 0);
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
  }
}

}  // namespace text_switch_states_test
