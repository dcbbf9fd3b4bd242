/*
 * Drives the queue through entering, pasting, taking and answering, and checks the result codes,
 * the order of the commands and when the busy state begins and ends. Each test builds its own
 * queue; busy is reached by pasting a line and taking it, since the class has no setter for it.
 */
#include "dialogs/controls/console_queue.h"

#include <gtest/gtest.h>

namespace {

using dialogs::ConsoleQueue;
using Submitted = ConsoleQueue::Submitted;

TEST(ConsoleQueueTest, EnterSubmitsClearsOrOpensANewPrompt) {
  struct Case {
    const char* name;
    std::wstring input;
    bool busy;
    Submitted result;
    size_t pending;
  };
  const Case cases[] = {
      {"command", L"play", false, Submitted::kReport, 1},
      {"blank line", L"   ", false, Submitted::kNewPrompt, 0},
      {"clear any case", L" CLEAR ", false, Submitted::kCleared, 0},
      {"command while busy", L"stop", true, Submitted::kWaiting, 1},
      {"clear while busy", L"clear", true, Submitted::kCleared, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConsoleQueue queue;
    if (c.busy) {
      queue.Paste(L"run\r\n");
      // Taking "run" empties the queue again, so what is pending below comes from Submit alone.
      ASSERT_TRUE(queue.Take(false));
      ASSERT_TRUE(queue.Busy());
    }
    EXPECT_EQ(queue.Submit(c.input), c.result);
    EXPECT_EQ(queue.HasPending(), c.pending > 0);
  }
}

TEST(ConsoleQueueTest, GetTakesCommandsOneByOneAndPutEndsTheWait) {
  ConsoleQueue queue;
  queue.Paste(L"one\r\n\r\ntwo\nexit\r\n");
  // Nothing is added for nullopt; the pasted "one" at the front is what gives kReport.
  EXPECT_EQ(queue.Submit(std::nullopt), Submitted::kReport);
  EXPECT_EQ(*queue.Take(false), L"one");
  EXPECT_TRUE(queue.Busy());
  // Joins behind "two" and "exit", which is why it is taken last below.
  EXPECT_EQ(queue.Submit(L"late"), Submitted::kWaiting);
  queue.Answered();
  EXPECT_FALSE(queue.Busy());
  EXPECT_EQ(*queue.NextCommand(), L"two");
  EXPECT_EQ(*queue.Take(false), L"two");
  queue.Answered();
  EXPECT_EQ(*queue.Take(false), L"exit");
  EXPECT_FALSE(queue.Busy());  // "exit" leaves the console free
  EXPECT_EQ(*queue.Take(true), L"late");
  EXPECT_FALSE(queue.Busy());  // a TABLE variable never waits
  EXPECT_FALSE(queue.Take(false));
}

TEST(ConsoleQueueTest, MultiLineStaysBusyAcrossAnswers) {
  ConsoleQueue queue;
  queue.SetMultiLine(true);
  queue.Paste(L"long job");
  ASSERT_TRUE(queue.Take(false));
  // With the multi-line flag set an answer changes nothing, so the console stays busy.
  queue.Answered();
  EXPECT_TRUE(queue.Busy());
}

TEST(ConsoleQueueTest, PasteWithoutLineEndKeepsOnePiece) {
  ConsoleQueue queue;
  queue.Paste(L"");
  EXPECT_FALSE(queue.HasPending());
  queue.Paste(L"a\rb\n\nc");
  for (const wchar_t* expected : {L"a", L"b", L"c"}) EXPECT_EQ(*queue.Take(true), expected);
}

}  // namespace
