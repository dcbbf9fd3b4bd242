/*
 * Drives a CShellValue without a shell and checks the return code, the stored value and often the
 * lock after each kind of write. Most tests fill the output port's value by hand, call a setter
 * with index words, then read the same value back through a reference. The timer test replaces the
 * clock with a global tick count, and the port tests connect CSPOut and CSPIn objects, so that
 * locking, publishing and following run for real. Index words count from 0, row before column,
 * while SetMatrix takes columns before rows.
 */
#include "items/value/shell_value.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/core/shell_messages.h"
#include "shell/values/num_matrix.h"
#include "shell/values/shell_data.h"
#include "shell/values/table_number_reader.h"

namespace {

using Strings = std::vector<std::wstring>;

// Read through FakeTicks, so a test sets it before the call that is to see the new time.
uint32_t g_nTick = 0;
uint32_t FakeTicks() { return g_nTick; }

// A value that holds no string gives a marker text, so a wrong type shows as a failed comparison
// instead of a null dereference.
std::wstring StringOf(CShellValue& value) {
  const std::wstring* text = value.GetOutput().GetValue().GetString();
  return text ? *text : L"<none>";
}

// The index names the first character to overwrite, and what would run past the old end is
// dropped: XY at 5 in abcdef leaves abcdeX. An index outside the string gives 64, a word that is
// no number 32, and both leave the string as it was.
TEST(ShellValue, StringWritesNeverChangeTheLength) {
  struct Case {
    const wchar_t* index;
    int code;
    const wchar_t* result;
  } cases[] = {{L"4", 0, L"abcdXY"}, {L"5", 0, L"abcdeX"}, {L"0", 0, L"XYcdef"},
               {L"6", 64, L"abcdef"}, {L"-1", 64, L"abcdef"}, {L"x", 32, L"abcdef"}};
  for (const Case& c : cases) {
    CShellValue value(nullptr, false, 0, 0, false);
    value.GetOutput().GetValue().SetString(L"abcdef");
    std::wstring text = L"XY";
    EXPECT_EQ(value.SetText(Strings{c.index}, &text, false), c.code) << c.index;
    EXPECT_EQ(StringOf(value), c.result) << c.index;
    // The setter must give its lock back after a refusal as well as after a write.
    EXPECT_FALSE(value.IsLocked());
  }
  // Without an index, or with a lone star, the whole string is replaced and its length may change.
  CShellValue value(nullptr, false, 0, 0, false);
  value.GetOutput().GetValue().SetString(L"abc");
  std::wstring text = L"whole new";
  EXPECT_EQ(value.SetText({}, &text, false), 0);
  EXPECT_EQ(StringOf(value), L"whole new");
  text = L"star";
  EXPECT_EQ(value.SetText(Strings{L"*"}, &text, false), 0);
  EXPECT_EQ(StringOf(value), L"star");
}

TEST(ShellValue, NumberTextsBecomeElements) {
  CShellValue value(nullptr, false, 0, 0, false);
  CShellData& data = value.GetOutput().GetValue();
  data.SetScalar(1.0);
  // Three numbers separated by semicolons replace the scalar with a vector of three rows.
  std::wstring list = L"1;2;3";
  EXPECT_EQ(value.SetText({}, &list, false), 0);
  EXPECT_EQ(data.GetType(), CShellData::TypeVector);
  EXPECT_EQ(data.GetRows(), 3);

  // A square matrix makes both (1, 2) and (2, 1) valid, so swapped indexes would show up as a
  // wrong element and not as an error.
  data.SetMatrix(3, 3, 0.0);
  std::wstring seven = L"7";
  EXPECT_EQ(value.SetText(Strings{L"1", L"2"}, &seven, false), 0);
  EXPECT_EQ(data.GetElement(1, 2), 7.0);
  EXPECT_EQ(data.GetElement(2, 1), 0.0);

  // One part that is no number refuses the whole list with 4, before the matrix is touched.
  std::wstring bad = L"1;x";
  EXPECT_EQ(value.SetText({}, &bad, false), 4);
  EXPECT_EQ(data.GetType(), CShellData::TypeMatrix);
  EXPECT_FALSE(value.IsLocked());
}

TEST(ShellValue, IndexedElementWrites) {
  // A 2 x 3 matrix; each case writes m at the indexes.
  struct Case {
    Strings indexes;
    CNumMatrix matrix;
    int code;
    double at00, at11, at12;
  };
  // Both sources are single columns, holding 10, 11, 12 and 20, 21; the same column form serves to
  // fill a row.
  CNumMatrix three(3, 1), two(2, 1);
  for (int k = 0; k < 3; ++k) *three.GetElementPtr(k, 0) = 10 + k;
  for (int k = 0; k < 2; ++k) *two.GetElementPtr(k, 0) = 20 + k;
  // Row 1 written from three becomes 10, 11, 12, so at11 is 11 and at12 is 12; column 1 written
  // from two becomes 20, 21, so at11 is 21. A bad row index or a source that does not fit the row
  // gives 64, the same for a column 65. A single number is not spread over a column, and a single
  // element takes nothing but a single number.
  std::vector<Case> cases = {
      {{L"1"}, three, 0, 0, 11, 12},           {{L"1", L"*"}, three, 0, 0, 11, 12},
      {{L"1"}, two, 64, 0, 0, 0},              {{L"2"}, three, 64, 0, 0, 0},
      {{L"*", L"1"}, two, 0, 0, 21, 0},        {{L"*", L"3"}, three, 65, 0, 0, 0},
      {{L"*", L"1"}, CNumMatrix(5.0), 65, 0, 0, 0},
      {{L"1", L"2"}, CNumMatrix(5.0), 0, 0, 0, 5}, {{L"1", L"2"}, two, 4, 0, 0, 0},
      {{L"x", L"2"}, CNumMatrix(5.0), 4, 0, 0, 0},
  };
  for (const Case& c : cases) {
    CShellValue value(nullptr, false, 0, 0, false);
    CShellData& data = value.GetOutput().GetValue();
    // Built anew for each case, so an element left at 0 proves that a refused write changed
    // nothing there.
    data.SetMatrix(3, 2, 0.0);
    EXPECT_EQ(value.SetElements(c.indexes, c.matrix, false), c.code) << c.indexes[0];
    EXPECT_EQ(data.GetElement(0, 0), c.at00);
    EXPECT_EQ(data.GetElement(1, 1), c.at11);
    EXPECT_EQ(data.GetElement(1, 2), c.at12);
  }
  // A number takes a number, refuses indexes; a string refuses numbers.
  CShellValue value(nullptr, false, 0, 0, false);
  CShellData& data = value.GetOutput().GetValue();
  data.SetScalar(1.0);
  EXPECT_EQ(value.SetElements({}, CNumMatrix(2.5), false), 0);
  EXPECT_EQ(data.GetScalar(), 2.5);
  EXPECT_EQ(value.SetElements(Strings{L"0"}, three, false), 64);
  EXPECT_EQ(value.SetElements(Strings{L"0", L"0"}, three, false), 4);
  data.SetString(L"s");
  EXPECT_EQ(value.SetElements({}, CNumMatrix(2.5), false), 4);
  data.Reset();
  // After Reset the indexed write that the number refused is accepted, and the value becomes a
  // vector.
  EXPECT_EQ(value.SetElements(Strings{L"3"}, three, false), 0);
  EXPECT_EQ(data.GetType(), CShellData::TypeVector);
}

// The kind decides how the words are read: 0 as a string, 1 as a number expression, 2 as a
// vector's size and fill, 3 as a matrix's two sizes and fill. Codes from 64 up add the position of
// the refused word, so a bad third word gives 66; too few words give 2 and an unknown kind 5.
TEST(ShellValue, TypedWritesAreRefusedWhileFollowed) {
  CShellValue value(nullptr, false, 0, 0, false);
  struct Case {
    Strings words;
    // A type of -1 marks a refused case, in which the scalar put in beforehand must keep its type.
    int kind, code, type;
  } cases[] = {
      {{L"hello"}, 0, 0, CShellData::TypeString}, {{L"2*3"}, 1, 0, CShellData::TypeScalar},
      {{L"4", L"1.5"}, 2, 0, CShellData::TypeVector}, {{L"2", L"3", L"1"}, 3, 0, CShellData::TypeMatrix},
      {{L"0"}, 2, 64, -1},  {{L"2", L"3)"}, 2, 65, -1}, {{L"2"}, 3, 2, -1},
      {{L"2", L"0"}, 3, 65, -1}, {{L"2", L"2", L"4)"}, 3, 66, -1}, {{L"2", L"y"}, 2, 32, -1}, {{L"1"}, 4, 5, -1}, {{}, 0, 2, -1},
  };
  for (const Case& c : cases) {
    // Set again for each case, so the result of an earlier write cannot pass for this one's.
    value.GetOutput().GetValue().SetScalar(9.0);
    EXPECT_EQ(value.SetFromArguments(c.words, c.kind), c.code) << c.kind;
    EXPECT_EQ(value.GetOutput().GetValue().GetType(), c.type < 0 ? CShellData::TypeScalar : c.type);
  }
  EXPECT_EQ(value.GetOutput().GetValue().GetType(), CShellData::TypeScalar);
  // The last case was refused, so the value is still 9 here. Once an input is connected, a typed
  // write that would otherwise succeed gives 7 and leaves that 9 alone.
  CSPIn follower;
  ASSERT_TRUE(follower.Connect(&value.GetOutput()));
  EXPECT_EQ(value.SetFromArguments(Strings{L"5"}, 1), 7);
  EXPECT_EQ(value.GetOutput().GetValue().GetScalar(), 9.0);
}

TEST(ShellValue, TimerTicksAndTimesOut) {
  g_nTick = 1000;
  CShellValue value(nullptr, false, 50, 30, false);
  value.SetTickSource(FakeTicks);
  EXPECT_EQ(value.OnTimer(0), 0);
  ASSERT_TRUE(value.SetTimer(true));
  uint32_t id = value.GetTimerId();
  // Id 0 matches whichever timer is running, so it counts only after the start; an id that is not
  // this timer's is refused.
  EXPECT_EQ(value.OnTimer(0), 1);
  EXPECT_EQ(value.OnTimer(id + 1), 0);
  g_nTick = 1020;
  EXPECT_EQ(value.OnTimer(id), 1);
  EXPECT_TRUE(value.IsTimerRunning());
  g_nTick = 1050;  // past the time-out: this tick still counts, then the timer stops
  EXPECT_EQ(value.OnTimer(id), 1);
  EXPECT_FALSE(value.IsTimerRunning());
  EXPECT_EQ(value.GetElapsed(true), 50u);
  // Reading the elapsed time did not restart the count: both forms measure from the start at 1000,
  // so 1070 gives 70.
  g_nTick = 1070;
  EXPECT_EQ(value.GetElapsed(false), 70u);
  // An interval of 0 leaves nothing to count, so the timer refuses to start.
  value.SetInterval(0);
  EXPECT_FALSE(value.SetTimer(true));
}

TEST(ShellValue, FollowsItsInputAndPublishes) {
  // The item has no owner to pass port messages on, so the test hands them to OnPortMessage
  // itself.
  CSPOut source;
  CShellValue value(nullptr, false, 0, 0, false);
  CSPIn subscriber;
  ASSERT_TRUE(value.GetInput().Connect(&source));
  ASSERT_TRUE(subscriber.Connect(&value.GetOutput()));

  source.Lock();
  source.GetValue().SetScalar(4.0);
  // Unlocking with true announces the change, which makes it new data for the item's input.
  source.Unlock(true);
  uint32_t message = shell_msg::kPortData;
  EXPECT_TRUE(value.OnPortMessage(&value.GetInput(), message, 0));
  EXPECT_EQ(message, shell_msg::kPortData);
  EXPECT_EQ(value.GetOutput().GetValue().GetScalar(), 4.0);
  // The item copied the source once and published once, so its own follower counts one.
  EXPECT_EQ(subscriber.GetNewDataCount(), 1);
  // Nothing new: the message is consumed.
  EXPECT_TRUE(value.OnPortMessage(&value.GetInput(), message, 0));
  // The call still returns true because the port is the item's own, while the zeroed message
  // leaves the caller nothing to act on.
  EXPECT_EQ(message, 0u);
  // Another input's message is not this item's.
  message = shell_msg::kPortData;
  EXPECT_FALSE(value.OnPortMessage(&subscriber, message, 0));

  // A refresh lock copies the source's present value.
  source.Lock();
  source.GetValue().SetString(L"fresh");
  // Nothing is announced here, so the new text reaches the item only through the refresh that
  // LockData(true) asks for.
  source.Unlock(false);
  ASSERT_TRUE(value.LockData(true));
  value.UnlockData(false);
  EXPECT_EQ(StringOf(value), L"fresh");
}

}  // namespace

namespace {

// A 2 x 2 table of the numbers 1 to 4, row after row.
class FakeNumbers : public CTableNumberReader {
 public:
  int GetEntryCount() const override { return 2; }
  int GetFieldCount(bool) const override { return 2; }
  // The bulk reads below use the same formula, so the result does not depend on which way the
  // table is read.
  bool GetCellNumber(int entry, int field, double* value) const override {
    *value = 1 + entry * 2 + field;
    return true;
  }
  // Stops at the smaller of the caller's count and the two rows; field 1 gives 2 and 4.
  void GetColumnNumbers(int field, double* values, int count) const override {
    for (int e = 0; e < count && e < 2; ++e) values[e] = 1 + e * 2 + field;
  }
  void GetRowNumbers(int entry, double* values, int count) const override {
    for (int f = 0; f < count && f < 2; ++f) values[f] = 1 + entry * 2 + f;
  }
};

TEST(ShellValue, DataAndTableSources) {
  CShellValue value(nullptr, false, 0, 0, false);
  CShellData& data = value.GetOutput().GetValue();
  CShellData text;
  text.SetString(L"hello");
  EXPECT_EQ(value.SetFromData({}, text, false), 0);
  EXPECT_EQ(StringOf(value), L"hello");
  // An indexed string source overwrites in place, so J at 0 turns hello into Jello.
  text.SetString(L"J");
  EXPECT_EQ(value.SetFromData(Strings{L"0"}, text, false), 0);
  EXPECT_EQ(StringOf(value), L"Jello");
  data.SetScalar(1.0);
  // A number takes no string, and an empty source is refused too; both give 4.
  EXPECT_EQ(value.SetFromData({}, text, false), 4);
  EXPECT_EQ(value.SetFromData({}, CShellData(), false), 4);

  FakeNumbers table;
  EXPECT_EQ(value.SetFromTable({}, &table, false), 0);
  ASSERT_EQ(data.GetType(), CShellData::TypeMatrix);
  // Entry 1, field 0 is 1 + 1 * 2 + 0 = 3, which shows that table rows become matrix rows.
  EXPECT_EQ(data.GetElement(1, 0), 3.0);
  // A vector as long as a row fills row 0 with nines, while row 1 keeps its 4.
  CShellData row;
  row.SetVector(2, 9.0);
  EXPECT_EQ(value.SetFromData(Strings{L"0"}, row, false), 0);
  EXPECT_EQ(data.GetElement(0, 1), 9.0);
  EXPECT_EQ(data.GetElement(1, 1), 4.0);
  EXPECT_EQ(value.SetFromTable({}, nullptr, false), 4);
}

}  // namespace
