/*
 * Fills a Qt list from supplied entries and turns the user's selection back into variable text or
 * table tags. ShowEntries works inward and Get outward, both relying on widget row i being source
 * entry i. Selection changes and double clicks go out through Notify.
 */
#include "dialogs/controls/sp_list_box.h"

namespace dialogs {

CSPListBox::CSPListBox(IControlHost& host, int windowId, std::wstring variable, std::wstring secondName, bool bTable,
                       bool bMultiple)
    : CSPListSourceCtrl(host, windowId, std::move(variable), std::move(secondName), bTable || bMultiple, L' '),
      m_bMultiple(bMultiple) {
  setSelectionMode(bMultiple ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
  connect(this, &QListWidget::itemSelectionChanged, this, [this] { Notify(kNotifyUpdate); });
  connect(this, &QListWidget::itemDoubleClicked, this, [this] { Notify(kNotifyCommand); });
}

void CSPListBox::ShowEntries(const STableRows& rows) {
  for (size_t i = 0; i < rows.m_texts.size(); ++i) {
    addItem(QString::fromStdWString(rows.m_texts[i]));
    // Tags may be fewer than texts; rows past their end stay unselected.
    if (m_bMultiple && i < rows.m_tagged.size() && rows.m_tagged[i]) item(static_cast<int>(i))->setSelected(true);
  }
  if (!m_bMultiple)
    if (const auto n = VariableIndex(count())) setCurrentRow(*n);
}

// Qt can keep a current item that is not selected, so being current alone does not count.
int CSPListBox::SelectedRow() const { return currentItem() && currentItem()->isSelected() ? currentRow() : -1; }

int CSPListBox::Get() {
  if (!HasList()) return 0;
  if (!IsTable()) {
    WriteVariable(std::to_wstring(SelectedRow()));
    return 0;
  }
  std::vector<bool> tagged(static_cast<size_t>(count()));
  int nSelected = 0;
  for (int i = 0; i < count(); ++i)
    if (item(i)->isSelected()) tagged[static_cast<size_t>(i)] = true, ++nSelected;
  const int code = Host().WriteTableTags(Source(), tagged);
  // Leaves before the variable is touched; other negative codes write 0 and still return 0.
  if (code == kItemLocked) return code;
  if (code < 0)
    WriteVariable(L"0");
  else
    WriteVariable(std::to_wstring(m_bMultiple ? nSelected : SelectedRow()));
  return 0;
}

}  // namespace dialogs
