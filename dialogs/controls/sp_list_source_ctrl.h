#pragma once

#include <optional>
#include <string>

#include "dialogs/controls/sp_ctrl.h"

namespace dialogs {

// What the list controls share: a list of entries from a source, the rows
// of a TABLE item (with their tags) or the text of a variable cut at a
// delimiter. Put empties the list, reads the source and has the control
// show the entries and the bound variable's selection; without a variable or
// a source the control reads and writes nothing.
class CSPListSourceCtrl : public CSPCtrl {
 public:
  int Put() final;

 protected:
  CSPListSourceCtrl(IControlHost& host, int windowId, std::wstring variable, std::wstring source, bool bTable,
                    wchar_t delimiter);

  bool HasList() const { return !GetVariable().empty() && !m_strSource.empty(); }
  const std::wstring& Source() const { return m_strSource; }
  bool IsTable() const { return m_bTable; }
  // The bound variable's number when it is the index of one of count entries.
  std::optional<int> VariableIndex(int count) const;

  // Empties the widget's list before the source is read.
  virtual void ClearEntries() = 0;
  // Shows the source's entries in the emptied list, then the selection.
  virtual void ShowEntries(const STableRows& rows) = 0;

 private:
  std::wstring m_strSource;
  bool m_bTable;
  wchar_t m_cDelimiter;
};

}  // namespace dialogs
