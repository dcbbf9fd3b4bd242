#include "dialogs/controls/sp_list_box.h"

#include <QSignalBlocker>

#include "dialogs/controls/list_text.h"
#include "dialogs/controls/value_text.h"

namespace dialogs {

CSPListBox::CSPListBox(IControlHost& host, int windowId, std::wstring variable, std::wstring secondName, bool bTable,
                       bool bMultiple)
    : CSPCtrl(host, windowId, std::move(variable)),
      m_strSecondName(std::move(secondName)),
      m_bTable(bTable || bMultiple),
      m_bMultiple(bMultiple) {
  setSelectionMode(bMultiple ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
  connect(this, &QListWidget::itemSelectionChanged, this, [this] { Notify(kNotifyUpdate); });
  connect(this, &QListWidget::itemDoubleClicked, this, [this] { Notify(kNotifyCommand); });
}

int CSPListBox::Put() {
  if (GetVariable().empty() || m_strSecondName.empty()) return 0;
  const QSignalBlocker blocker(this);
  clear();
  if (m_bTable) {
    STableRows rows;
    const int code = Host().ReadTable(m_strSecondName, rows);
    if (code == kItemLocked) return code;
    for (size_t i = 0; i < rows.m_texts.size(); ++i) {
      addItem(QString::fromStdWString(rows.m_texts[i]));
      if (m_bMultiple && i < rows.m_tagged.size() && rows.m_tagged[i]) item(static_cast<int>(i))->setSelected(true);
    }
  } else if (const auto list = ReadVariable(m_strSecondName)) {
    for (const std::wstring& entry : SplitListText(*list, L' ')) addItem(QString::fromStdWString(entry));
  }
  if (!m_bMultiple)
    if (const auto value = ReadVariable(GetVariable()))
      if (const auto n = ParseIndex(*value); n && *n >= 0 && *n < count()) setCurrentRow(*n);
  update();
  return 0;
}

int CSPListBox::Get() {
  if (GetVariable().empty() || m_strSecondName.empty()) return 0;
  if (!m_bTable) {
    WriteVariable(std::to_wstring(currentItem() && currentItem()->isSelected() ? currentRow() : -1));
    return 0;
  }
  std::vector<bool> tagged(static_cast<size_t>(count()));
  int nSelected = 0;
  for (int i = 0; i < count(); ++i)
    if (item(i)->isSelected()) tagged[static_cast<size_t>(i)] = true, ++nSelected;
  const int code = Host().WriteTableTags(m_strSecondName, tagged);
  if (code == kItemLocked) return code;
  if (code < 0)
    WriteVariable(L"0");
  else
    WriteVariable(std::to_wstring(m_bMultiple ? nSelected
                                              : (currentItem() && currentItem()->isSelected() ? currentRow() : -1)));
  return 0;
}

}  // namespace dialogs
