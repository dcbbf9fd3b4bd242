/*
 * Checks that ReadDataItemAttribute picks its reader by the type constant passed with the item,
 * here for a table and a value made on a bare shell.
 */
#include "items/item_attribute_readers.h"

#include <gtest/gtest.h>

#include <string>

#include "items/table/shell_table.h"
#include "shell/core/shell.h"
#include "shell/core/shell_services.h"
#include "shell/items/shell_value.h"

namespace {

TEST(ItemAttributeReaders, ChooseTheReaderByType) {
  CShellServices services;
  CShell shell(nullptr, &services);
  auto* table = new CShellTable(&shell, 1, 0, 0, 0);
  CShellValue value(nullptr, false, 0, 0, false);
  std::wstring text;
  EXPECT_TRUE(ReadDataItemAttribute(shell, CShell::kTable, static_cast<CShellItem*>(table), -1, nullptr, text));
  EXPECT_EQ(text, L"type=simple, size=0, visible=all");
  text.clear();
  EXPECT_TRUE(ReadDataItemAttribute(shell, CShell::kValue, &value, -1, nullptr, text));
  EXPECT_EQ(text, L"in=none, out=none, data=* (*), timer=off");
  // kSpu with a value item and kTable with a null item both answer false.
  EXPECT_FALSE(ReadDataItemAttribute(shell, CShell::kSpu, &value, -1, nullptr, text));
  EXPECT_FALSE(ReadDataItemAttribute(shell, CShell::kTable, nullptr, -1, nullptr, text));
  // The table was made with new and is given up through Release.
  table->Release();
}

}  // namespace
