#include "platform/ui/clipboard.h"

#include <gtest/gtest.h>

namespace {

TEST(Clipboard, UnicodeTextGoesInAndOut) {
  const std::wstring text = L"a;1\r\nÄpfel €;2\r\n";
  ASSERT_TRUE(platform::WriteClipboardText(text));
  std::wstring read;
  ASSERT_TRUE(platform::ReadClipboardText(read, true));
  EXPECT_EQ(read, text);
  EXPECT_FALSE(platform::ReadClipboardText(read, false));  // emptied by the read
}

}  // namespace
