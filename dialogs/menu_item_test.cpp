#include "dialogs/menu_item.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The shell hands the dialog's item what one of its controls stored: only
// the message that names this item, taken in the shell's thread.
TEST(MenuItem, StoresWhatItsControlsHandToTheShell) {
  CShell shell(nullptr, nullptr);
  CMenuItem item(platform::WindowHandle{});
  CMenuItem other(platform::WindowHandle{});
  auto message = [](const CMenuItem& sender, uint32_t id, const wchar_t* text) {
    platform::ThreadMessage msg{id, 0, reinterpret_cast<intptr_t>(&sender)};
    msg.payload = std::make_unique<platform::TypedPayload<shell_msg::Payload>>(
        shell_msg::SControlValue{L"key", false, {text}});
    return msg;
  };
  EXPECT_FALSE(item.OnMessage(shell, message(other, shell_msg::kStoreControlValue, L"P#1")));
  EXPECT_FALSE(item.OnMessage(shell, message(item, shell_msg::kCommand, L"P#2")));
  EXPECT_EQ(shell.GetVariable(L"key"), L"");
  EXPECT_TRUE(item.OnMessage(shell, message(item, shell_msg::kStoreControlValue, L"P#3")));
  EXPECT_EQ(shell.GetVariable(L"key"), L"P#3");
}

}  // namespace
