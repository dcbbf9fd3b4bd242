/*
 * Binds a shell item to the dialog that a display window hosts. Creation accepts a display only if
 * its dialog answers, then makes the new item the dialog's sender; statements and attributes go
 * out through the window handle, and control values come back as thread messages carrying the
 * sender's address. Since the dialog side holds that address, destruction has to settle who the
 * sender is, or remove the display, before the item is deleted.
 */
#include "dialogs/menu_item.h"

#include <memory>

#include "dialogs/controls/control_value_store.h"
#include "dialogs/dialog_proxy.h"
#include "dialogs/menu_attribute.h"
#include "dialogs/menu_command.h"
#include "dialogs/sp_dialog.h"
#include "display_items/display_command.h"
#include "display_items/display_proxy.h"
#include "items/table/shell_table.h"
#include "shell/core/return_codes.h"
#include "shell/items/item_kind_registry.h"
#include "shell/language/command_words.h"

namespace {

// The MENU command's hand on the display and the shell's items.
class CMenuHost final : public IMenuHost {
 public:
  CMenuHost(CShell& shell, platform::WindowHandle hDisplay) : m_shell(shell), m_hDisplay(hDisplay), m_display(hDisplay) {}

  bool IsDialogDisplay() override { return m_display.GetDialogState().m_bDialogOnly; }
  void SetDialogPane(bool show, int32_t mode) override { m_display.SetDialogPane(show, mode, &m_shell); }
  void SetCaption(const std::wstring& text) override { m_display.SetCaption(text); }
  int32_t RunDisplayCommand(std::span<const CommandWord> words, std::span<const OptionEntry> options) override {
    return SetDisplayCommand(m_shell, words, options, m_hDisplay);
  }
  const CShellTable* FindTable(const std::wstring& name) override { return m_shell.FindItemOf<CShellTable>(name); }
  CSPOut* FindOutPort(const std::wstring& name, bool& spu) override {
    // Set first, so the caller reads a defined value even if the lookup finds nothing.
    spu = false;
    return m_shell.FindOutPort(name, &spu, nullptr);
  }

 private:
  CShell& m_shell;
  const platform::WindowHandle m_hDisplay;
  CDisplayProxy m_display;
};

// Another MENU item of the shell in the same display, or none.
CMenuItem* OtherMenuItem(CShell& shell, const CMenuItem& item) {
  for (SItemNode* pNode = shell.GetItemTable().GetHead(); pNode; pNode = pNode->m_pNext) {
    auto* pMenu = dynamic_cast<CMenuItem*>(pNode->m_pValue);
    // The item itself is skipped by address, so the search works while it is still in the table.
    if (pMenu && pMenu != &item && pMenu->GetDisplay() == item.GetDisplay()) return pMenu;
  }
  return nullptr;
}

SNewItem CreateNewMenu(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry>) {
  // Must come before argv[2] is read, since span indexing is not bounds-checked.
  if (argc < 3) return {nullptr, rc::kTooFewArguments};
  const CDisplayItem* pDisplay = shell.FindItemOf<CDisplayItem>(argv[2].m_strText);
  if (!pDisplay || !CDialogProxy(pDisplay->GetWindow()).GetInfo().m_bAnswered)
    return {nullptr, rc::kThirdArgumentInvalid};
  auto pItem = std::make_unique<CMenuItem>(pDisplay->GetWindow());
  // The sender is a raw pointer; ownership goes to the caller with release().
  CDisplayProxy(pDisplay->GetWindow()).SetDialogSender(pItem.get());
  return {pItem.release(), 0};
}

}  // namespace

int32_t CMenuItem::RunCommand(CShell& shell, std::span<const CommandWord> words,
                              std::span<const OptionEntry> options) {
  CDialogProxy dialog(m_hDisplay, &shell);
  CMenuHost host(shell, m_hDisplay);
  return SetMenuCommand(words, options, dialog, host);
}

void CMenuItem::AppendAttribute(CShell& shell, const std::vector<std::wstring>& args, std::wstring& text) {
  std::wstring attribute;
  ReadMenuAttribute(shell, attribute, static_cast<int>(args.size()), args.data(), m_hDisplay);
  text += attribute;
}

bool CMenuItem::OnMessage(CShell& shell, const platform::ThreadMessage& msg) {
  // Another item's message gives false, so it can still reach its owner. A message for this item
  // counts as handled even without a payload.
  if (msg.message != shell_msg::kStoreControlValue || msg.lParam != reinterpret_cast<intptr_t>(this)) return false;
  if (const auto* pValue = shell_msg::PayloadOf<shell_msg::SControlValue>(msg)) dialogs::StoreControlValue(shell, *pValue);
  return true;
}

void CMenuItem::Destroy(CShell& shell) {
  CDisplayProxy display(m_hDisplay);
  if (CMenuItem* pOther = OtherMenuItem(shell, *this)) {
    display.SetDialogSender(pOther);
  } else if (display.GetDialogState().m_bDialogOnly) {
    for (SItemNode* pNode = shell.GetItemTable().GetHead(); pNode; pNode = pNode->m_pNext) {
      auto* pDisplay = dynamic_cast<CDisplayItem*>(pNode->m_pValue);
      if (!pDisplay || pDisplay->GetWindow() != m_hDisplay) continue;
      // The node leaves the table before its display is destroyed, and the break matters: pNode
      // must not be used to step on afterwards.
      shell.DropItemNode(pNode);
      pDisplay->Destroy(shell);
      break;
    }
  } else {
    display.SetDialogSender(nullptr);
    display.SetDialogPane(true, display_req::kPaneNewDialog);
  }
  // Comes last, as every branch above still needs the item; it relies on the item having been made
  // with new.
  delete this;
}

void RegisterDialogItemKinds() {
  CItemKindRegistry::Get().Register({CShell::kMenu, L"MENU", L"M", CreateNewMenu});
  SetHostedDialogFactory(dialogs::MakeScriptDialog);
}
