/*
 * Connects the shell's display and graph items to the windows behind them. Commands and attribute
 * reads are forwarded together with the item's window handle, while dialog state, graph outputs
 * and graph removal go through proxies. Destroy ends in delete this, so an item must live on the
 * heap and must not be touched afterwards. ItemNameOfWindow goes the other way, from a handle back
 * to an item's name.
 */
#include "display_items/display_item.h"

#include "display_items/display_attribute.h"
#include "display_items/display_command.h"
#include "display_items/display_proxy.h"
#include "display_items/display_windows.h"
#include "display_items/graph_attribute.h"
#include "display_items/graph_command.h"
#include "display_items/graph_proxy.h"

CDisplayItem::~CDisplayItem() {
  // The handle stays 0 until SetWindow is called, and then there is no window to close.
  if (m_hDisplay == 0) return;
  DisplayWindows().CloseDisplay(m_hDisplay);
}

int32_t CDisplayItem::RunCommand(CShell& shell, std::span<const CommandWord> words,
                                 std::span<const OptionEntry> options) {
  return SetDisplayCommand(shell, words, options, m_hDisplay);
}

void CDisplayItem::AppendAttribute(CShell& shell, const std::vector<std::wstring>& args, std::wstring& text) {
  std::wstring attribute;
  ReadDisplayAttribute(shell, attribute, static_cast<int>(args.size()), args.data(), m_hDisplay);
  text += attribute;
}

void CDisplayItem::Destroy(CShell& shell) {
  // The graphs and the dialog go with the display's window: their items go
  // without asking it.
  SItemNode* pNode = shell.GetItemTable().GetHead();
  while (pNode) {
    // The successor is read before the node is dropped, because the node cannot be relied on
    // afterwards.
    SItemNode* pNext = pNode->m_pNext;
    const auto* pPart = dynamic_cast<const CDisplayPart*>(pNode->m_pValue);
    if (pPart && pPart->GetDisplay() == m_hDisplay) {
      CItem* pItem = pNode->m_pValue;
      shell.DropItemNode(pNode);
      // A plain delete bypasses CGraphItem::Destroy and its RemoveGraph request.
      delete pItem;
    }
    pNode = pNext;
  }
  delete this;
}

const CItem* CDisplayItem::GetMessageSender() {
  const display_req::SGetDialogState state = CDisplayProxy(m_hDisplay).GetDialogState();
  return state.m_bDialogOnly && state.m_pSender ? state.m_pSender : this;
}

int32_t CGraphItem::RunCommand(CShell& shell, std::span<const CommandWord> words,
                               std::span<const OptionEntry> options) {
  return SetGraphCommand(shell, words, options, m_hGraph);
}

void CGraphItem::AppendAttribute(CShell& shell, const std::vector<std::wstring>& args, std::wstring& text) {
  std::wstring attribute;
  ReadGraphAttribute(shell, attribute, static_cast<int>(args.size()), args.data(), m_hDisplay, m_hGraph);
  text += attribute;
}

CSPOut* CGraphItem::GetOutPort(const std::wstring_view* pPort, bool* pSpu) {
  // Cleared first, so that the caller's flag is set on the early return too.
  if (pSpu) *pSpu = false;
  if (!pPort || pPort->empty()) return nullptr;
  return CGraphProxy(m_hGraph).GetOutputByName(std::wstring(*pPort));
}

void CGraphItem::Destroy(CShell&) {
  if (m_hGraph != 0) CDisplayProxy(m_hDisplay).RemoveGraph(m_hGraph);
  delete this;
}

std::wstring ItemNameOfWindow(CShell& shell, int nType, platform::WindowHandle hWnd) {
  if (hWnd == 0) return L"*";
  for (SItemNode* pNode = shell.GetItemTable().GetHead(); pNode; pNode = pNode->m_pNext) {
    if (!pNode->m_pValue || pNode->m_pValue->GetTypeCode() != nType) continue;
    // The type test above makes these casts valid. Every kind other than kDisplay is taken for a
    // graph, so nType must be one of those two.
    const platform::WindowHandle hItem = nType == CShell::kDisplay
                                             ? static_cast<const CDisplayItem*>(pNode->m_pValue)->GetWindow()
                                             : static_cast<const CGraphItem*>(pNode->m_pValue)->GetWindow();
    if (hItem == hWnd) return std::wstring(pNode->GetKey());
  }
  return L"*";
}
