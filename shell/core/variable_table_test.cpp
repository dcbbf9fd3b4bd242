#include "shell/core/variable_table.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(VariableTable, EmptyValuesDoNotExist) {
  VariableTable table;
  table.Set(L"x", L"abc");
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
  table.Set(L"missing", L"");
  EXPECT_EQ(table.GetCount(), 0);
}

TEST(VariableTable, ThreadsWriteAndReadConcurrently) {
  VariableTable table;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&table, t] {
      for (int i = 0; i < 500; ++i) {
        const std::wstring name = L"v" + std::to_wstring(i % 50);
        table.Set(name, std::to_wstring(t));
        (void)table.Get(name);
        if (i % 7 == 0) table.Set(name, L"");
      }
    });
  for (auto& thread : threads) thread.join();
  for (int i = 0; i < 50; ++i) {
    const std::wstring value = table.Get(L"v" + std::to_wstring(i));
    EXPECT_TRUE(value.empty() || (value.size() == 1 && value[0] >= L'0' && value[0] <= L'3')) << i;
  }
}

}  // namespace
