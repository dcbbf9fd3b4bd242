/*
 * Checks which item a display's key message names as its sender. The fixture puts a display item
 * and a menu item into a shell and gives the display a stub window; each case changes the stub's
 * dialog state and compares the text the shell makes of a key message.
 */
#include "display_items/display_item.h"

#include <gtest/gtest.h>

#include "display_items/display_requests.h"
#include "platform/ui/window.h"
#include "shell/core/shell.h"
#include "shell/core/shell_messages.h"
#include "shell/core/shell_services.h"
#include "shell/items/fake_item_test_support.h"

namespace {

// A display window that answers only the dialog state it is given.
class CDialogStateWindow : public platform::Window {
 public:
  void OnRequest(platform::WindowRequest& request) override {
    auto* pRequest = display_req::TypedRequest::From(request);
    if (!pRequest) return;
    // The answer is written into the request itself; other kinds of request are left as they came.
    if (auto* pState = std::get_if<display_req::SGetDialogState>(pRequest)) *pState = m_state;
  }

  display_req::SGetDialogState m_state;
};

class DisplayItemMessages : public testing::Test {
 protected:
  DisplayItemMessages() {
    platform::InitWindowMessages();
    RegisterTestItemKinds();
    m_pDisplay->SetWindow(m_window.GetHandle());
    m_shell.AddItem(L"d", m_pDisplay, 0);
    m_shell.AddItem(L"m", &m_menu, 0);
  }
  // This body runs before the members are destroyed, so m_window still exists while the display
  // item closes its handle.
  ~DisplayItemMessages() override {
    while (SItemNode* pNode = m_shell.GetItemTable().GetHead()) m_shell.DeleteItem(pNode);
  }

  std::wstring KeyText() {
    // The message carries the display item's address, and 'A' is the 65 in the expected texts.
    platform::ThreadMessage msg{shell_msg::kKey, 0, reinterpret_cast<intptr_t>(m_pDisplay)};
    msg.payload = std::make_unique<platform::TypedPayload<shell_msg::Payload>>(shell_msg::SKey{'A', false, false});
    return m_shell.MakeMessageText(msg);
  }

  CDialogStateWindow m_window;
  CFakeItem m_menu{CShell::kMenu};
  // Never added to m_shell, so the shell has no name for it and the text falls back to the
  // display.
  CFakeItem m_foreign{CShell::kMenu};
  CDisplayItem* m_pDisplay = new CDisplayItem;
  CShellServices m_services;
  // Declared last, so the shell is built after the services it points to and destroyed before
  // them.
  CShell m_shell{nullptr, &m_services};
};

// Only a dialog-only display whose dialog a MENU item of this shell holds
// speaks for that item.
TEST_F(DisplayItemMessages, ADialogOnlyDisplayReportsForItsMenuItem) {
  struct SCase {
    bool bDialogOnly;
    const CItem* pSender;
    const wchar_t* pszExpected;
  };
  const SCase cases[] = {
      {true, &m_menu, L"MENU m KEY 65 a"},
      {false, &m_menu, L"DISPLAY d KEY 65 a"},      // graphs beside the dialog
      {true, nullptr, L"DISPLAY d KEY 65 a"},       // no MENU item yet
      {true, &m_foreign, L"DISPLAY d KEY 65 a"},    // another shell's item
  };
  for (const SCase& c : cases) {
    m_window.m_state.m_bDialogOnly = c.bDialogOnly;
    m_window.m_state.m_pSender = c.pSender;
    EXPECT_EQ(KeyText(), c.pszExpected) << c.bDialogOnly << ' ' << (c.pSender == &m_menu);
  }
}

}  // namespace
