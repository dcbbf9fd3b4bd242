/*
 * Shows the elements of a shell file as a tree and keeps a saved file position for each item,
 * named by ItemKey. Put and Get lock the file, and the table of a multiple selection, through
 * BindItems for their whole run. Put rebuilds the tree or only renews its position names, restores
 * the selection and writes the new names to the variable or table. Expansions by the user wait in
 * m_pendingExpansions until the file can be locked, and a right click posts the selection to the
 * shell.
 */
#include "dialogs/controls/sp_tree_ctrl.h"

#include <QMouseEvent>
#include <optional>

#include "dialogs/controls/item_transfer_lock.h"
#include "dialogs/controls/table_rows.h"
#include "items/file/shell_file.h"
#include "items/table/shell_table.h"

namespace dialogs {

namespace {

constexpr int kNumberRole = Qt::UserRole;
constexpr const wchar_t* kExpandAttribute = L"Expand";

// A name for a position of the tree's own that no position of the macro's
// has: the base, or the base with "#2", "#3", ...
std::wstring FreePositionName(CShellFile& file, const std::wstring& base) {
  std::wstring name = base;
  // A position is compared with itself to learn whether the name exists, so the loop ends at the
  // first name that is still free.
  for (int n = 2; file.IsSamePosition(name, name); ++n) name = base + L'#' + std::to_wstring(n);
  return name;
}

// Keeps the file's position while the tree moves through it.
class CPositionKeeper {
 public:
  explicit CPositionKeeper(CShellFile& file) : m_file(file), m_strName(FreePositionName(file, L"CSPTreeCtrl")) {
    m_bSaved = file.SavePosition(m_strName);
  }
  ~CPositionKeeper() {
    // Pops only what was saved, or a failed save would take a position that is not the keeper's.
    if (m_bSaved) m_file.PopPosition(m_strName);
  }
  CPositionKeeper(const CPositionKeeper&) = delete;
  CPositionKeeper& operator=(const CPositionKeeper&) = delete;

 private:
  CShellFile& m_file;
  const std::wstring m_strName;
  bool m_bSaved;
};

}  // namespace

// What one transfer works on, locked for its time.
struct CSPTreeCtrl::STransfer {
  CShellFile* m_pFile = nullptr;
  CShellTable* m_pTable = nullptr;
  std::wstring m_strText;  // single selection: the variable's text
  // The locks are optional because they can be made only once the items are found. They are
  // released when the transfer goes out of scope, the table's before the file's.
  std::optional<CItemTransferLock> m_fileLock;
  std::optional<CItemTransferLock> m_tableLock;
};

// Gives back the reference that Put adds for m_pBuiltFrom.
void CSPTreeCtrl::SRelease::operator()(CShellItem* item) const { item->Release(); }

CSPTreeCtrl::CSPTreeCtrl(IControlHost& host, int windowId, std::wstring variable, std::wstring secondName,
                         uint32_t flags)
    : CTreeCtrlEx(flags & kMultiSelection),
      CSPCtrl(host, windowId, std::move(variable)),
      m_strSecondName(std::move(secondName)),
      m_bExpand(flags & kExpand),
      m_bRememberExpansion(flags & kRememberExpansion) {
  connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { OnExpansionChanged(item, true); });
  connect(this, &QTreeWidget::itemCollapsed, this,
          [this](QTreeWidgetItem* item) { OnExpansionChanged(item, false); });
}

CSPTreeCtrl::~CSPTreeCtrl() = default;

// Names the item's saved position, such as "P#7", or "T#7" in a multiple selection. No item gives
// an empty name, which FindItemByPosition never matches.
std::wstring CSPTreeCtrl::ItemKey(const QTreeWidgetItem* item) const {
  if (!item) return {};
  return (IsMultiSelection() ? L"T#" : L"P#") + std::to_wstring(item->data(0, kNumberRole).toInt());
}

// --- transfers -------------------------------------------------------------------------------

bool CSPTreeCtrl::BindItems(STransfer& t) {
  if (!IsLive()) return false;
  const std::wstring& variable = GetVariable();
  // With either name missing nothing is bound. A single selection then succeeds with no file, and
  // Put and Get return 0 without doing anything.
  if (!variable.empty() && !m_strSecondName.empty()) {
    if (IsMultiSelection())
      t.m_pTable = dynamic_cast<CShellTable*>(Host().FindOwnerItem(variable, CShellTable::kTypeCode));
    else
      t.m_strText = ReadVariable(variable).value_or(std::wstring());
    t.m_pFile = dynamic_cast<CShellFile*>(Host().FindOwnerItem(m_strSecondName, CShellFile::kTypeCode));
    const LockOwner owner = Host().OwnerLock();
    // Failing here or at the table returns false, and the caller's STransfer releases whatever was
    // already locked.
    if (t.m_pFile && !t.m_fileLock.emplace(*t.m_pFile, owner).IsHeld()) return false;
    if (t.m_pTable && !t.m_tableLock.emplace(*t.m_pTable, owner).IsHeld()) return false;
    // Kept past the transfer, since OnExpansionChanged locks the file later under the same owner.
    m_owner = owner;
  }
  // A multiple selection needs both items, so a missing table or file also ends as kItemLocked.
  return !IsMultiSelection() || (t.m_pTable && t.m_pFile);
}

// The old positions must outlive the walk: the wanted names are resolved against them after the
// items have got new numbers. Only then are they removed and the new names written out.
int CSPTreeCtrl::Put() {
  STransfer t;
  if (!BindItems(t)) return kItemLocked;
  if (!t.m_pFile) return 0;
  CShellFile& file = *t.m_pFile;
  const QSignalBlocker quiet(this);  // the tree's own expansions are no user's
  WritePendingExpansions(file);
  // The selection is read while the old keys still name their elements:
  // each key is a position name, ours or the macro's.
  std::vector<std::wstring> wanted;
  std::wstring current;
  if (t.m_pTable) {
    ReadTableRowTexts(*t.m_pTable, m_owner, wanted);
  } else if (!t.m_strText.empty()) {
    wanted.push_back(t.m_strText);
  } else {
    // Without a text in the variable the tree selects the element at which the file stands now. It
    // is saved under a name of its own, because the walk moves the file.
    current = FreePositionName(file, L"Put");
    if (file.SavePosition(current)) wanted.push_back(current);
  }
  const std::vector<std::wstring> oldKeys = AllKeys();

  const std::wstring text = file.GetDocumentText();
  // The same file with the same text keeps its items, and with them what the user has opened; only
  // the numbers are renewed. Anything else builds the tree from scratch.
  if (m_pBuiltFrom.get() != &file || text != m_strBuiltText) {
    clear();
    WalkDocument(file, true);
    if (m_bExpand && topLevelItemCount() > 0) topLevelItem(0)->setExpanded(true);
    // The reference is added before reset releases the old one, which may be to the same file.
    file.AddRef();
    m_pBuiltFrom.reset(&file);
    // Read again after the walk, which may have set expansion attributes. With the earlier text
    // the next Put would take these for a change and rebuild.
    m_strBuiltText = file.GetDocumentText();
  } else {
    WalkDocument(file, false);
  }

  if (IsMultiSelection()) {
    DeselectAll();
    // Names that match no item are passed over, and the last match becomes the caret.
    for (const std::wstring& key : wanted) {
      if (QTreeWidgetItem* item = FindItemByPosition(file, key)) {
        ShowItem(item);
        item->setSelected(true);
        SetCaret(item);
      }
    }
  } else {
    QTreeWidgetItem* item = wanted.empty() ? nullptr : FindItemByPosition(file, wanted.front());
    if (item) {
      ShowItem(item);
      setCurrentItem(item);
    } else {
      clearSelection();
      setCurrentItem(nullptr);
    }
  }
  for (const std::wstring& key : oldKeys) file.RemovePosition(key, false);
  if (!current.empty()) file.RemovePosition(current, false);
  // The renewed keys take the old ones' place.
  if (t.m_pTable) {
    WriteSelectionTo(*t.m_pTable);
  } else if (!t.m_strText.empty()) {
    WriteVariable(ItemKey(Caret()));
  }
  return 0;
}

void CSPTreeCtrl::WriteSelectionTo(CShellTable& table) {
  std::wstring lost;
  WriteTableRowTexts(table, m_owner, SelectedKeys(), lost);
  // The tree goes on; the log says what the table did not keep.
  if (!lost.empty())
    Host().LogLine(L"TREE control " + std::to_wstring(GetId() - kFirstControlId) + L" (" + GetVariable() +
                   L"): " + lost);
}

int CSPTreeCtrl::Get() {
  STransfer t;
  if (!BindItems(t)) return kItemLocked;
  if (!t.m_pFile) return 0;
  // No new numbers are given here, so the names handed out by the last Put stay valid.
  WritePendingExpansions(*t.m_pFile);
  if (GetVariable().empty()) return 0;
  if (t.m_pTable) {
    WriteSelectionTo(*t.m_pTable);
  } else {
    WriteVariable(ItemKey(Caret()));
  }
  return 0;
}

// --- the walk over the document -------------------------------------------------------------

void CSPTreeCtrl::WalkDocument(CShellFile& file, bool build) {
  const CPositionKeeper keeper(file);
  // Climbs to the top first, so the walk covers the whole document wherever the macro left the
  // file.
  while (file.GoToParent()) {
  }
  if (file.FindFirstNode(L"", CShellFile::kSeekElement)) WalkLevel(file, nullptr, 1, build);
}

// Handles the current element and its following siblings, going into children before moving on.
// The file must be back on the same element after each descent, or the search for the next sibling
// would start at the wrong level.
void CSPTreeCtrl::WalkLevel(CShellFile& file, QTreeWidgetItem* parent, int depth, bool build) {
  int paired = 0;  // renewing: the items of this level taken so far
  do {
    // An element without a label has no item, nor have its children.
    std::wstring label;
    file.GetElementDisplayText(label);
    // In a do loop continue still evaluates the condition, so the walk moves on to the next
    // sibling.
    if (label.empty()) continue;
    QTreeWidgetItem* item = nullptr;
    if (build) {
      item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
      item->setText(0, QString::fromStdWString(label));
    } else {
      // Items are matched by order among labelled elements only, as they were created. If they run
      // out, this level ends and the caller climbs back.
      item = parent ? parent->child(paired) : topLevelItem(paired);
      if (!item) return;
      ++paired;
    }
    const int number = file.NextPositionId();
    // The number must be stored first, because ItemKey reads it to form the name of the position.
    item->setData(0, kNumberRole, number);
    file.SavePosition(ItemKey(item));
    if (depth < kMaxDepth && file.ShowsChildren() && file.CountChildren() > 0 && file.GoToFirstChild()) {
      if (file.FindFirstNode(L"", CShellFile::kSeekElement)) WalkLevel(file, item, depth + 1, build);
      // Undoes GoToFirstChild even when no element was found among the children.
      file.GoToParent();
    }
    if (build && m_bRememberExpansion) {
      // The file is back on the item's own element here. When everything counts as expanded the
      // attribute is set and not read, though Put itself opens just the first top item.
      if (m_bExpand)
        file.SetElementAttribute(kExpandAttribute, L"1");
      else if (file.GetAttribute(kExpandAttribute) == L"1")
        item->setExpanded(true);
    }
  } while (file.FindNextNode(L"", CShellFile::kSeekElement));
}

QTreeWidgetItem* CSPTreeCtrl::FindItemByPosition(CShellFile& file, const std::wstring& name) const {
  if (name.empty()) return nullptr;
  for (QTreeWidgetItem* item = FirstVisible(); item; item = NextInTree(item))
    if (file.IsSamePosition(ItemKey(item), name)) return item;
  return nullptr;
}

void CSPTreeCtrl::ShowItem(QTreeWidgetItem* item) {
  // Opens the parents only; the item's own children stay as they are.
  for (QTreeWidgetItem* parent = item->parent(); parent; parent = parent->parent()) parent->setExpanded(true);
}

std::vector<std::wstring> CSPTreeCtrl::AllKeys() const {
  std::vector<std::wstring> keys;
  for (QTreeWidgetItem* item = FirstVisible(); item; item = NextInTree(item)) keys.push_back(ItemKey(item));
  return keys;
}

std::vector<std::wstring> CSPTreeCtrl::SelectedKeys() const {
  std::vector<std::wstring> keys;
  for (QTreeWidgetItem* item = FirstSelected(); item; item = NextSelected(item)) keys.push_back(ItemKey(item));
  return keys;
}

// --- expansion ------------------------------------------------------------------------------------

void CSPTreeCtrl::OnExpansionChanged(QTreeWidgetItem* item, bool expanded) {
  if (!m_bRememberExpansion || !m_pBuiltFrom) return;
  // A persistent index turns invalid when its item is deleted, where a plain item pointer would
  // dangle until the next transfer.
  const QPersistentModelIndex index(indexFromItem(item));
  // One entry is kept for each item: opening and then closing it leaves just the closed state to
  // write.
  std::erase_if(m_pendingExpansions, [&index](const auto& pending) { return pending.first == index; });
  m_pendingExpansions.emplace_back(index, expanded);
  // The owning shell may hold the file and wait for this very thread: the
  // change is written now only when the lock comes within the time-out and
  // is not the shell's own, else at the next transfer.
  const CItemTransferLock lock(*m_pBuiltFrom, m_owner);
  if (lock.IsTaken()) WritePendingExpansions(*m_pBuiltFrom);
}

void CSPTreeCtrl::WritePendingExpansions(CShellFile& file) {
  // Changes noted for another file's tree mean nothing in this one and are dropped.
  if (&file != m_pBuiltFrom.get()) m_pendingExpansions.clear();
  if (m_pendingExpansions.empty()) return;
  // A change of the macro's own still rebuilds the tree at the next Put.
  const bool upToDate = file.GetDocumentText() == m_strBuiltText;
  {
    const CPositionKeeper keeper(file);
    for (const auto& [index, expanded] : m_pendingExpansions) {
      QTreeWidgetItem* item = index.isValid() ? itemFromIndex(index) : nullptr;
      // Closed items get an empty value, and WalkLevel opens only those with "1".
      if (item && file.RestorePosition(ItemKey(item))) file.SetElementAttribute(kExpandAttribute, expanded ? L"1" : L"");
    }
  }
  m_pendingExpansions.clear();
  // If the file matched the tree before, the attributes written here must not count as a change.
  // If it did not, the old text stays and forces the rebuild.
  if (upToDate) m_strBuiltText = file.GetDocumentText();
}

// --- the user -------------------------------------------------------------------------------------

void CSPTreeCtrl::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    // The variable names the clicked item before the shell hears of the
    // click; the shell stores it in its own thread.
    if (QTreeWidgetItem* item = ItemOnLabel(event->position().toPoint())) {
      if (!IsMultiSelection()) {
        setCurrentItem(item);
      } else if (!item->isSelected()) {
        // Only the caret item is deselected before the clicked one is added, so other selected
        // items stay selected.
        if (QTreeWidgetItem* caret = currentItem()) caret->setSelected(false);
        item->setSelected(true);
        SetCaret(item);
      } else {
        // A right click within the selection keeps it whole and moves just the caret, so a command
        // can apply to all of it.
        SetCaret(item);
      }
    }
    if (!GetVariable().empty() && m_pBuiltFrom) {
      shell_msg::SControlValue value{GetVariable(), IsMultiSelection(), {}};
      if (IsMultiSelection())
        value.m_texts = SelectedKeys();
      else
        value.m_texts.push_back(ItemKey(Caret()));
      // Posted before the base class sees the event, with the selection as it was set above.
      Host().PostOwnerValue(std::move(value));
    }
  }
  CTreeCtrlEx::mousePressEvent(event);
  // The base class has handled the click by now, so a Get in response reads the new selection.
  if (event->button() == Qt::LeftButton) Notify(kNotifyUpdate);
}

void CSPTreeCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
  CTreeCtrlEx::mouseDoubleClickEvent(event);
  Notify(kNotifyCommand);
}

void CSPTreeCtrl::keyPressEvent(QKeyEvent* event) {
  CTreeCtrlEx::keyPressEvent(event);
  // Sent after the base class for each key, even one that did not move the selection.
  Notify(kNotifyUpdate);
}

}  // namespace dialogs
