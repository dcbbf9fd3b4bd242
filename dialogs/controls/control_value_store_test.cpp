/*
 * Runs StoreControlValue against a real shell, first for a plain variable and then for a table
 * that is filled, locked and finally asked for under a name that does not exist. The steps build
 * on one another.
 */
#include "dialogs/controls/control_value_store.h"

#include <gtest/gtest.h>

#include "dialogs/controls/control_host.h"
#include "items/table/shell_table.h"
#include "shell/core/shell.h"

namespace dialogs {
namespace {

// In the shell's thread a control's value becomes the variable's text, or
// the TABLE item's rows under its lock.
TEST(ControlValueStore, VariablesAndTableRows) {
  CShell shell(nullptr, nullptr);
  EXPECT_EQ(StoreControlValue(shell, {L"v", false, {L"P#3"}}), 0);
  EXPECT_EQ(shell.GetVariable(L"v"), L"P#3");

  auto* table = new CShellTable(&shell, 1, CShellTable::kExtended, 0, 0);
  table->DefineField(false, nullptr, 0, 2, L"key", 0, 0);
  ASSERT_TRUE(shell.AddItem(L"t", table, 0));
  int32_t row = 0;
  EXPECT_TRUE(table->AppendRows(row, 3));
  // Three rows exist and two texts arrive, so a count of 2 shows that the rows were replaced, not
  // added to.
  EXPECT_EQ(StoreControlValue(shell, {L"t", true, {L"T#1", L"T#4"}}), 0);
  std::wstring text;
  ASSERT_EQ(table->GetEntryCount(), 2);
  table->GetRowText(1, text);
  EXPECT_EQ(text, L"T#4");

  table->Lock(static_cast<LockOwner>(0x9000), false);
  // The empty list would clear the table if the other owner's lock were ignored.
  EXPECT_EQ(StoreControlValue(shell, {L"t", true, {}}), kItemLocked);
  EXPECT_EQ(table->GetEntryCount(), 2);
  table->Unlock(false);
  EXPECT_EQ(StoreControlValue(shell, {L"missing", true, {L"T#1"}}), 0);
}

}  // namespace
}  // namespace dialogs
