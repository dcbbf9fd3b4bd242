#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "display_items/menu_items.h"
#include "platform/draw/drawing_context.h"

class QMenu;
class QWidget;

// A graph's popup menu: the script's items, a separator, "Copy/Print...".
// The script's items go to the owning shell as their index; the fixed item
// starts the copy or print choice.
class CGraphPopupMenu {
 public:
  struct SHooks {
    // The widget the menu pops up over (none before the window is made).
    std::function<QWidget*()> parent;
    std::function<void()> copyOrPrint;
    // A script's item was chosen: its index.
    std::function<void(uint32_t item)> itemChosen;
  };
  explicit CGraphPopupMenu(SHooks hooks);
  ~CGraphPopupMenu();

  CMenuItemList& Items() { return m_items; }
  // Pops the menu up at a point of the parent, or its centre for (-1, -1).
  // It does not block.
  void Show(platform::Point at);
  QMenu* GetMenu() const { return m_pMenu.get(); }
  // Closes the menu that shows, before its parent goes.
  void Close();
  // An item of the menu was chosen.
  void OnCommand(uint32_t id);

  static constexpr uint32_t kCopyPrintId = 0x8006;
  static constexpr uint32_t kFirstItemId = 0x8008;
  static constexpr uint32_t kLastItemId = 0x806C;

 private:
  SHooks m_hooks;
  CMenuItemList m_items;
  std::unique_ptr<QMenu> m_pMenu;
};
