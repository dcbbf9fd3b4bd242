/*
 * Sends a table row through the desktop clipboard and back from a second thread, with the GUI
 * clipboard installed for the test's duration.
 */
#include "app/gui_table_clipboard.h"

#include <gtest/gtest.h>

#include "items/table/shell_table.h"
#include "platform/ui/event_loop_test_support.h"

namespace {

TEST(GuiTableClipboard, TablesExchangeTextFromAShellThread) {
  CGuiTableClipboard clipboard;
  SetTableClipboard(&clipboard);
  CShellTable table(nullptr, 2, 0, 0, 0);
  table.DefineField(false, nullptr, 0, 2, L"s", 0, 0);
  table.DefineField(false, nullptr, 1, 3, L"i", 0, 0);
  int32_t row = 0;
  EXPECT_TRUE(table.AppendRows(row, 1));
  EXPECT_FALSE(table.SetRowFromText(row, L"Äpfel;3").Any());

  bool copied = false, pasted = false;
  // The copy and the paste need the GUI thread, so this thread must serve their work while the
  // other one waits.
  platform::RunInServedThread([&] {
    int code = 0;
    copied = table.CopyToClipboard(true, &code);
    pasted = table.PasteFromClipboard(false, true, &code);
  });
  EXPECT_TRUE(copied);
  EXPECT_TRUE(pasted);
  std::wstring text;
  // One row was appended above, so row 1 comes from the paste.
  table.GetRowText(1, text);
  EXPECT_EQ(text, L"Äpfel;3");

  int code = 0;
  EXPECT_FALSE(table.PasteFromClipboard(false, false, &code));  // emptied by the paste
  EXPECT_EQ(code, 412);
  // The table clipboard is a local object, so it is uninstalled before it goes out of scope.
  SetTableClipboard(nullptr);
}

}  // namespace
