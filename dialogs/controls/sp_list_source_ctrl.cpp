/*
 * Fills a list in a fixed order, clear, read, show and repaint, with the clearing and showing left
 * to the derived control, which can call VariableIndex for a checked entry number.
 */
#include "dialogs/controls/sp_list_source_ctrl.h"

#include <QSignalBlocker>
#include <QWidget>

#include "dialogs/controls/list_text.h"
#include "dialogs/controls/value_text.h"

namespace dialogs {

CSPListSourceCtrl::CSPListSourceCtrl(IControlHost& host, int windowId, std::wstring variable, std::wstring source,
                                     bool bTable, wchar_t delimiter)
    : CSPCtrl(host, windowId, std::move(variable)),
      m_strSource(std::move(source)),
      m_bTable(bTable),
      m_cDelimiter(delimiter) {}

int CSPListSourceCtrl::Put() {
  if (!HasList()) return 0;
  QWidget* pWidget = GetWnd();
  const QSignalBlocker blocker(pWidget);
  ClearEntries();
  STableRows rows;
  if (m_bTable) {
    const int code = Host().ReadTable(m_strSource, rows);
    // The list is already empty here, so a locked table leaves it blank; after another code,
    // whatever rows holds is still shown.
    if (code == kItemLocked) return code;
  } else if (const auto list = ReadVariable(m_strSource)) {
    rows.m_texts = SplitListText(*list, m_cDelimiter);
  }
  ShowEntries(rows);
  pWidget->update();
  return 0;
}

std::optional<int> CSPListSourceCtrl::VariableIndex(int count) const {
  const auto value = ReadVariable(GetVariable());
  // Text that isn't a number and an index outside 0 to count - 1 both give nullopt.
  const std::optional<int> n = value ? ParseIndex(*value) : std::nullopt;
  return n && *n >= 0 && *n < count ? n : std::nullopt;
}

}  // namespace dialogs
