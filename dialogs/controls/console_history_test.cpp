#include "dialogs/controls/console_history.h"

#include <gtest/gtest.h>

namespace {

using dialogs::ConsoleHistory;
using Recorded = ConsoleHistory::Recorded;

TEST(ConsoleHistoryTest, RecordsTrimmedCommandsOnceInARow) {
  ConsoleHistory history;
  EXPECT_EQ(history.Record(L"   "), Recorded::kEmpty);
  EXPECT_EQ(history.Record(L"  play a "), Recorded::kStored);
  history.Open();
  EXPECT_EQ(history.Record(L"play a"), Recorded::kRepeated);
  EXPECT_EQ(history.Record(L"stop"), Recorded::kStored);
  history.Open();
  ASSERT_EQ(history.Count(), 3u);
  EXPECT_EQ(history.Entry(0), L"");
  EXPECT_EQ(history.Entry(1), L"stop");
  EXPECT_EQ(history.Entry(2), L"play a");
}

TEST(ConsoleHistoryTest, UpAndDownStopAtTheEndsAndKeepEdits) {
  ConsoleHistory history;
  history.Load(L"first");
  history.Load(L"second");
  history.Open();  // head "second" is kept: a new empty head
  ASSERT_EQ(history.Count(), 4u);
  struct Step {
    std::wstring input;
    bool older;
    std::wstring shown;
  };
  const Step steps[] = {
      {L"", false, L""},                // Down at the newest stays
      {L"", true, L"second"},
      {L"second", true, L"first"},
      {L"first", true, L""},            // the empty entry the history began with
      {L"", true, L""},                 // Up at the oldest stays
      {L"edited", false, L"first"},     // the edit is kept in its entry
      {L"", true, L"edited"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.shown);
    EXPECT_EQ(history.Browse(step.input, step.older), step.shown);
  }
}

TEST(ConsoleHistoryTest, TrimsBlanksAtBothEnds) {
  EXPECT_EQ(dialogs::TrimBlanks(L" \t a b \r\n"), L"a b");
  EXPECT_EQ(dialogs::TrimBlanks(L"   "), L"");
}

}  // namespace
