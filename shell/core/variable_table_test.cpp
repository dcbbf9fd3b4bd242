/*
 * Exercises the variable table through its public calls: removal by empty values, the switch
 * between number and text, and access from several threads. The number cases run on both a shared
 * and a private table, as only the locking may differ between them.
 */
#include "shell/core/variable_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace {

// A reader that takes "n" for 1 and refuses any other text.
bool ReadN(std::wstring_view text, double& value) {
  // The 1 differs from the 5 stored further down, so reading 1 there shows that the text was used
  // and not an old number.
  value = 1.0;
  return text == L"n";
}

TEST(VariableTable, EmptyValuesDoNotExist) {
  VariableTable table;
  table.Set(L"x", L"abc");
  // Names match without regard to case, so "x" and "X" are one variable and the count below stays
  // at 1.
  EXPECT_EQ(table.Get(L"X"), L"abc");
  table.Set(L"X", L"def");
  EXPECT_EQ(table.GetCount(), 1);
  EXPECT_EQ(table.Get(L"x"), L"def");
  std::wstring text = L"<";
  table.AppendTo(L"X", text);
  table.AppendTo(L"missing", text);
  EXPECT_EQ(text, L"<def");
  table.Set(L"x", L"");
  EXPECT_EQ(table.GetCount(), 0);
  EXPECT_EQ(table.Get(L"x"), L"");
  table.Set(L"", L"value");
  EXPECT_EQ(table.GetCount(), 0);
  EXPECT_EQ(table.Get(L""), L"");
  // Clearing a variable that was never set must not create one.
  table.Set(L"missing", L"");
  EXPECT_EQ(table.GetCount(), 0);
}

TEST(VariableTable, NumbersAreKeptAndReadAsTheirText) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const struct {
    double value;
    const wchar_t* text;
    bool kept;  // ReadNumber gives the number itself, not the reader's view of the text
  } cases[] = {
      {3.0, L"3", true},       {0.1, L"0.1", true}, {-0.0, L"-0", true},
      {1e300, L"1e+300", true}, {kInf, L"inf", false}, {std::nan(""), L"nan", false},
  };
  for (VariableTable::EAccess access : {VariableTable::kShared, VariableTable::kPrivate}) {
    VariableTable table(access);
    for (const auto& c : cases) {
      // Each case starts from a text, so that SetNumber has to replace it and a number left from
      // the case before cannot pass.
      table.Set(L"x", L"n");
      table.SetNumber(L"x", c.value);
      EXPECT_EQ(table.Get(L"X"), c.text);
      double read = 0.0;
      // For inf and nan the reader is given their text, which is not "n", and refuses it.
      EXPECT_EQ(table.ReadNumber(L"x", read, ReadN), c.kept) << c.text;
      if (c.kept) {
        EXPECT_EQ(read, c.value) << c.text;
        // Negative zero equals zero in a comparison, so only the sign bit shows that -0.0 was
        // kept.
        EXPECT_EQ(std::signbit(read), std::signbit(c.value)) << c.text;
      }
    }
    // A text drops the number; an empty one removes the variable.
    table.SetNumber(L"x", 5.0);
    table.Set(L"x", L"n");
    double read = 0.0;
    EXPECT_TRUE(table.ReadNumber(L"x", read, ReadN));
    EXPECT_EQ(read, 1.0);
    EXPECT_EQ(table.Get(L"x"), L"n");
    // The number is set again so that the removal is tried on a variable that holds one.
    table.SetNumber(L"x", 5.0);
    table.Set(L"x", L"");
    EXPECT_EQ(table.GetCount(), 0);
    EXPECT_FALSE(table.ReadNumber(L"x", read, ReadN));
    table.SetNumber(L"", 1.0);
    EXPECT_EQ(table.GetCount(), 0);
  }
}

TEST(VariableTable, ThreadsWriteAndReadConcurrently) {
  VariableTable table;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&table, t] {
      for (int i = 0; i < 500; ++i) {
        // All four threads use the same 50 names, each ten times per thread, so that they meet on
        // the same variables.
        const std::wstring name = L"v" + std::to_wstring(i % 50);
        table.Set(name, std::to_wstring(t));
        (void)table.Get(name);
        if (i % 5 == 0) table.SetNumber(name, t);
        // Removal frees a variable that other threads may be about to read or set.
        if (i % 7 == 0) table.Set(name, L"");
      }
    });
  for (auto& thread : threads) thread.join();
  for (int i = 0; i < 50; ++i) {
    const std::wstring value = table.Get(L"v" + std::to_wstring(i));
    // The order of the threads is open, so a name may end up missing or with any thread's digit.
    // Anything else would be a torn or mixed value.
    EXPECT_TRUE(value.empty() || (value.size() == 1 && value[0] >= L'0' && value[0] <= L'3')) << i;
  }
}

}  // namespace
