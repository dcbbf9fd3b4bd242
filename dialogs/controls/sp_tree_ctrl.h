#pragma once

#include <QPersistentModelIndex>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/controls/sp_ctrl.h"
#include "dialogs/controls/tree_ctrl_ex.h"

class CShellFile;
class CShellItem;
class CShellTable;

namespace dialogs {

// The TREEVIEW control: the elements of an XML FILE item (its second name)
// as a tree. Each item is tied to its element by a position saved in the
// file under a key, "P#n" (single selection) or "T#n" (multiple selection)
// with n from the file's counter; the macro reaches the element with that
// key through the FILE commands. Get stores the selection's keys in the
// variable, or as the rows of the TABLE item it names (multiple selection);
// Put renews every key and selects what the variable or table names.
class CSPTreeCtrl : public CTreeCtrlEx, public CSPCtrl {
 public:
  // Tree flags: options X, E and V.
  enum : uint32_t { kMultiSelection = 1, kExpand = 2, kRememberExpansion = 4 };
  // Elements nested deeper get no item: a deep document cannot exhaust the stack.
  static constexpr int kMaxDepth = 100;

  CSPTreeCtrl(IControlHost& host, int windowId, std::wstring variable, std::wstring secondName, uint32_t flags);
  ~CSPTreeCtrl() override;
  QWidget* GetWnd() override { return this; }
  int Put() override;
  int Get() override;
  // Return ends the editing of a label.
  bool TakesReturn() const override { return state() == EditingState; }

  // The item's key; empty for none.
  std::wstring ItemKey(const QTreeWidgetItem* item) const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  struct STransfer;
  struct SRelease {
    void operator()(CShellItem* item) const;
  };

  // Finds and locks the items of a transfer; false when a lock cannot be
  // had or a multi-selection tree lacks its TABLE or FILE item.
  bool BindItems(STransfer& transfer);
  // Builds the tree of the whole document, or gives its items new keys.
  void WalkDocument(CShellFile& file, bool build);
  void WalkLevel(CShellFile& file, QTreeWidgetItem* parent, int depth, bool build);
  // The first item whose key names the same element as the position name.
  QTreeWidgetItem* FindItemByPosition(CShellFile& file, const std::wstring& name) const;
  // Expands the item's ancestors: only visible items count as selected.
  static void ShowItem(QTreeWidgetItem* item);
  std::vector<std::wstring> AllKeys() const;
  // The selected visible items' keys, which a multi-selection tree's table
  // takes as its rows.
  std::vector<std::wstring> SelectedKeys() const;
  // The selected keys as the table's rows.
  void WriteSelectionTo(CShellTable& table);
  // Writes the expansion changes that could not be written when they happened.
  void WritePendingExpansions(CShellFile& file);
  void OnExpansionChanged(QTreeWidgetItem* item, bool expanded);

  const std::wstring m_strSecondName;
  const bool m_bExpand;
  const bool m_bRememberExpansion;
  // The FILE item the tree was built from (a reference of its own, so that
  // it outlives a DELETE until the next transfer) and its text then.
  std::unique_ptr<CShellFile, SRelease> m_pBuiltFrom;
  std::wstring m_strBuiltText;
  LockOwner m_owner = LockOwner::kNone;  // the owning shell, as the last transfer named it
  std::vector<std::pair<QPersistentModelIndex, bool>> m_pendingExpansions;
};

}  // namespace dialogs
