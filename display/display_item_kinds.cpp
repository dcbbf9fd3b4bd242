/*
 * Turns parsed NEW DISPLAY and NEW GRAPH commands into shell items backed by windows. Each creator
 * parses its words first, then makes the item, then the window or graph that gets the item's
 * address, and hands the item over when that window exists. A graph is made through the proxy of
 * its display, so the display must be there before it. Registration links both creators to their
 * kind names and installs what their windows and pictures need.
 */
#include "display/display_item_kinds.h"

#include <memory>

#include "display/display_thread.h"
#include "display/gui_display_windows.h"
#include "display_items/display_item.h"
#include "display_items/display_layout.h"
#include "display_items/display_proxy.h"
#include "display_items/new_display_args.h"
#include "platform/gdi/image_bitmap_loader.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell.h"
#include "shell/language/command_words.h"

namespace {

// An owner named by O: a MENU item's display (the display that hosts its
// dialog), else a DISPLAY item's window; none when the name is neither.
platform::WindowHandle FindOwnerWindow(CShell& shell, const std::wstring& name) {
  if (name.empty()) return 0;
  // A MENU item wins over a DISPLAY item of the same name, and its display is returned even when
  // that is 0: there is no second look-up then.
  if (const auto* pMenu = dynamic_cast<const CDisplayPart*>(shell.FindItem(name, CShell::kMenu)))
    return pMenu->GetDisplay();
  const CDisplayItem* pDisplay = shell.FindItemOf<CDisplayItem>(name);
  return pDisplay ? pDisplay->GetWindow() : 0;
}

}  // namespace

SNewItem CreateNewDisplay(CShell& shell, int32_t argc, std::span<CommandWord> argv,
                          std::span<const OptionEntry> options) {
  SNewDisplayArgs args;
  // A non-zero code ends the command before any item or window is made.
  if (const int32_t nCode = ParseNewDisplayArgs(argv.first(static_cast<size_t>(argc)), options, args))
    return {nullptr, nCode};
  auto pItem = std::make_unique<CDisplayItem>();
  SDisplayCreation creation;
  creation.m_strCaption = args.m_strTitle;
  creation.m_nKind = args.m_nStyle;
  creation.m_nFlags = args.m_nPanePosition;
  creation.m_nClassIndex = args.m_nIcon;
  creation.m_hParent = FindOwnerWindow(shell, args.m_strOwner);
  // Modal needs a display to disable, so without an owner window the flag is dropped and the
  // display opens as an ordinary one.
  creation.m_bModal = args.m_bModal && creation.m_hParent != 0;
  creation.m_pOwner = &shell;
  // The address stays good after the return, since release() hands over this same object.
  creation.m_pSender = pItem.get();
  pItem->SetWindow(CSPDisplayThread::CreateDisplay(creation));
  if (pItem->GetWindow() == 0) return {};
  if (!args.m_cellKinds.empty()) {
    CDisplayProxy proxy(pItem->GetWindow());
    if (SDisplayLayout* pLayout = proxy.ModifyLayout()) {
      // The window exists before its cells are laid out, as the layout is reached through the
      // window's handle.
      const std::vector<SGraphCell> cells = MakeEqualCells(args.m_cellKinds);
      pLayout->m_nCellCount = static_cast<int32_t>(cells.size());
      std::copy(cells.begin(), cells.end(), pLayout->m_cells.begin());
    }
  }
  return {pItem.release(), 0};
}

SNewItem CreateNewGraph(CShell& shell, int32_t argc, std::span<CommandWord> argv,
                        std::span<const OptionEntry> options) {
  SNewGraphArgs args;
  if (const int32_t nCode = ParseNewGraphArgs(argv.first(static_cast<size_t>(argc)), options, args))
    return {nullptr, nCode};
  const CDisplayItem* pDisplay = shell.FindItemOf<CDisplayItem>(args.m_strDisplay);
  // The display is the fourth word after NEW (GRAPH, name, inputs, display), hence this code for
  // an unknown name or a display without a window.
  if (!pDisplay || pDisplay->GetWindow() == 0) return {nullptr, rc::kFourthArgumentInvalid};
  auto pItem = std::make_unique<CGraphItem>(pDisplay->GetWindow());
  CDisplayProxy proxy(pDisplay->GetWindow());
  pItem->SetWindow(proxy.NewGraph(args.m_nInputs, args.m_bKindFlag ? 1u : 0u, args.m_nCell, args.m_nPane,
                                  args.m_nFlags, pItem.get()));
  // pItem still owns the item here, so a graph that could not be made takes its item with it.
  if (pItem->GetWindow() == 0) return {};
  return {pItem.release(), 0};
}

void RegisterDisplayItemKinds() {
  InstallGuiDisplayWindows();
  // Meta segments of the graphs fill with pictures read by Qt.
  static const platform::ImageBitmapLoader loader;
  // The loader is handed over by address and is static so that it outlives this call.
  platform::SetBitmapLoader(&loader);
  CItemKindRegistry& registry = CItemKindRegistry::Get();
  registry.Register({CShell::kDisplay, L"DISPLAY", L"D", CreateNewDisplay});
  registry.Register({CShell::kGraph, L"GRAPH", L"G", CreateNewGraph});
}
