/*
 * Turns request structs into toolbars and menus on a frame, and clicks on them into posted codes.
 * A button calls OnToolCommand and a menu item calls OnMenuCommand, and both end in m_post.
 * Lookups go through m_toolBars by id and m_menus by index, so the two lists must match the
 * widgets that exist. A create or change request that finds nothing to act on leaves m_nResult as
 * it came.
 */
#include "display/display_command_bars.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>

#include "display/menu_builder.h"
#include "display/sp_tool_bar.h"
#include "shell/core/shell.h"

namespace {

// The toolbar and menu ranges don't overlap. The menu range holds 50 ids, so an offset within it
// stays below the 100 that separates two popups in a menu code.
constexpr int kFirstToolCommand = 4001, kLastToolCommand = 4099;
constexpr uint32_t kFirstMenuCommand = 4100, kLastMenuCommand = 4149;

}  // namespace

CDisplayCommandBars::CDisplayCommandBars(QMainWindow& frame, Post post) : m_frame(frame), m_post(std::move(post)) {}

void CDisplayCommandBars::OnToolCommand(int command) {
  CSPToolBar* pToolBar = FindToolBarWith(command);
  QAction* pButton = pToolBar ? pToolBar->FindButton(command) : nullptr;
  uint32_t nCode = shell_msg::kToolCommand;
  // A checkable button reports the state it has now; one that isn't checkable, or a command
  // without a button, goes out as kToolCommand.
  if (pButton && pButton->isCheckable()) nCode = pButton->isChecked() ? shell_msg::kToolCheck : shell_msg::kToolUncheck;
  m_post(nCode, static_cast<uintptr_t>(command));
}

void CDisplayCommandBars::OnMenuCommand(int popup, uint32_t id) {
  if (id < kFirstMenuCommand || id > kLastMenuCommand) return;
  // Popup 2 with id 4103 posts 2 * 100 + 3 = 203; SSetMenuItemState takes its code apart the same
  // way.
  m_post(shell_msg::kMenuCommand, static_cast<uintptr_t>(popup * 100 + static_cast<int>(id - kFirstMenuCommand)));
}

int CDisplayCommandBars::ToolBarsHeight() const {
  int nBars = 0;
  for (const CSPToolBar* pToolBar : m_toolBars) nBars += pToolBar->sizeHint().height();
  return nBars;
}

// --- toolbars -------------------------------------------------------------------

CSPToolBar* CDisplayCommandBars::FindToolBar(int id) const {
  for (CSPToolBar* pToolBar : m_toolBars)
    if (pToolBar->Id() == id) return pToolBar;
  return nullptr;
}

CSPToolBar* CDisplayCommandBars::FindToolBarWith(int command) const {
  const int nCount = std::max<int>(1, static_cast<int>(m_toolBars.size()));
  for (int id = 1; id <= nCount; ++id) {
    CSPToolBar* pToolBar = FindToolBar(id);
    if (pToolBar && pToolBar->FindButton(command)) return pToolBar;
  }
  return nullptr;
}

void CDisplayCommandBars::RemoveToolBar(CSPToolBar* pToolBar) {
  // The toolbar must be in the list, since erasing end() is undefined. It leaves the list before
  // the delete, so no lookup meets a dead pointer.
  m_toolBars.erase(std::find(m_toolBars.begin(), m_toolBars.end(), pToolBar));
  m_frame.removeToolBar(pToolBar);
  delete pToolBar;
}

void CDisplayCommandBars::Handle(display_req::SCreateToolBar& r) {
  // The old toolbar goes first, because commands still on it would be refused to the new one
  // below.
  if (CSPToolBar* pOld = FindToolBar(r.m_nId)) RemoveToolBar(pOld);
  auto* pToolBar = new CSPToolBar(r.m_nId, QString::fromStdWString(r.m_strName), &m_frame);
  bool bAny = false;
  for (int32_t command : r.m_buttons) {
    // Zero is a separator. A command out of range or already on a listed toolbar is skipped
    // without failing the request.
    if (command == 0) {
      pToolBar->addSeparator();
    } else if (command >= kFirstToolCommand && command <= kLastToolCommand && !FindToolBarWith(command)) {
      bAny |= pToolBar->AddButton(command, [this](int id) { OnToolCommand(id); });
    }
  }
  // A toolbar with no button, even if it has separators, is dropped. It isn't in m_toolBars yet,
  // so a plain delete is enough.
  if (!bAny) {
    delete pToolBar;
    return;
  }
  // Each new toolbar docks right of the one before, on the top line.
  m_frame.addToolBar(Qt::TopToolBarArea, pToolBar);
  m_toolBars.push_back(pToolBar);
  r.m_nResult = 1;
}

void CDisplayCommandBars::Handle(display_req::SDestroyToolBar& r) {
  if (CSPToolBar* pToolBar = FindToolBar(r.m_nId)) RemoveToolBar(pToolBar);
}

void CDisplayCommandBars::Handle(display_req::SShowToolBar& r) {
  if (CSPToolBar* pToolBar = FindToolBar(r.m_nId)) pToolBar->setVisible(r.m_bShow);
}

void CDisplayCommandBars::Handle(display_req::SSetToolBarButton& r) {
  CSPToolBar* pToolBar = FindToolBarWith(r.m_nCommand);
  if (!pToolBar) return;
  QAction* pButton = pToolBar->FindButton(r.m_nCommand);
  // For these fields a negative value means leave as it is, zero off and positive on.
  if (r.m_nEnable >= 0) pButton->setEnabled(r.m_nEnable > 0);
  if (r.m_nCheck >= 0 && pButton->isCheckable()) pButton->setChecked(r.m_nCheck > 0);
  // Applied last, so a style change overrides the two settings above: m_nEnable 0 with
  // m_nCheckStyle 1 ends enabled and unchecked.
  if (r.m_nCheckStyle >= 0) {
    pButton->setCheckable(r.m_nCheckStyle > 0);
    pButton->setChecked(false);
    pButton->setEnabled(true);
  }
  r.m_nResult = 1;
}

// --- menu bar -------------------------------------------------------------------

void CDisplayCommandBars::FillMenuPopup(size_t popup) {
  SMenuPopup& entry = m_menus[popup];
  entry.m_pMenu->clear();
  // The callback keeps the index, not a reference to the entry, because m_menus may move its
  // entries when it grows.
  const int nPopup = static_cast<int>(popup);
  FillMenu(*entry.m_pMenu, BuildMenuEntries(entry.m_items.Items(), kFirstMenuCommand),
           [this, nPopup](uint32_t id) { OnMenuCommand(nPopup, id); });
}

void CDisplayCommandBars::Handle(display_req::SBuildMenu& r) {
  QMenu* pMenu = m_frame.menuBar()->addMenu(QString::fromStdWString(r.m_strName));
  SMenuPopup popup{pMenu, {}};
  popup.m_items.Replace(r.m_items);
  m_menus.push_back(std::move(popup));
  FillMenuPopup(m_menus.size() - 1);
}

void CDisplayCommandBars::Handle(display_req::SSetMenuItemState& r) {
  // Needed before the division: -5 / 100 is 0 and would pick the first popup.
  if (r.m_nCode < 0) return;
  const size_t nPopup = static_cast<size_t>(r.m_nCode / 100);
  if (nPopup >= m_menus.size()) return;
  if (!m_menus[nPopup].m_items.SetItemState(r.m_nCode % 100, r.m_nEnable, r.m_nCheck)) return;
  FillMenuPopup(nPopup);
  r.m_nResult = 1;
}

void CDisplayCommandBars::Handle(display_req::SRemoveMenu& r) {
  // The entries point to menus that go with the menu bar, so they are dropped first. Popup numbers
  // start at 0 again.
  m_menus.clear();
  m_frame.setMenuBar(nullptr);
  r.m_nResult = 1;
}
