#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "display_items/display_item.h"
#include "shell/core/shell.h"
#include "shell/items/item.h"

// A MENU item: the dialog its display hosts. It keeps the display, not the
// dialog: every statement, attribute and message reaches whichever dialog
// the display hosts at that moment (NOWINDOW puts a new one in place).
class CMenuItem : public CItem, public CDisplayPart {
 public:
  static constexpr int kTypeCode = CShell::kMenu;

  explicit CMenuItem(platform::WindowHandle hDisplay) : m_hDisplay(hDisplay) {}

  int GetTypeCode() const override { return kTypeCode; }
  int32_t RunCommand(CShell& shell, std::span<const CommandWord> words, std::span<const OptionEntry> options) override;
  void AppendAttribute(CShell& shell, const std::vector<std::wstring>& args, std::wstring& text) override;
  // The last MENU item of a dialog-only display takes the display along;
  // otherwise the display gets a new empty dialog.
  void Destroy(CShell& shell) override;
  // Stores what a control of the dialog handed to the shell.
  bool OnMessage(CShell& shell, const platform::ThreadMessage& msg) override;

  platform::WindowHandle GetDisplay() const override { return m_hDisplay; }

 private:
  const platform::WindowHandle m_hDisplay;
};

// NEW MENU name display, and the displays' dialogs; called at start-up.
void RegisterDialogItemKinds();
