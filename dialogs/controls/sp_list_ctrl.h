#pragma once

#include <QFont>
#include <QRect>
#include <QTableView>
#include <memory>
#include <string>

#include "dialogs/controls/cell_editing.h"
#include "dialogs/controls/list_view_model.h"
#include "dialogs/controls/sp_ctrl.h"
#include "platform/ui/tool_tip_window.h"

class CShellTable;

namespace dialogs {

// The list flags of a list view (MENU options G, J, C, E and F).
namespace list_flag {
inline constexpr uint32_t kGridLines = 0x1;
inline constexpr uint32_t kFitWidths = 0x2;    // column widths fitted to the contents at every load
inline constexpr uint32_t kCentre = 0x4;       // the selected row comes to the middle after a transfer
inline constexpr uint32_t kEditCells = 0x8;    // cells of EDITABLE fields can be edited
inline constexpr uint32_t kKeyClasses = 0x1F0;  // keys the cell editors report
}  // namespace list_flag

// The LISTVIEW control: a TABLE item of the owning shell shown in columns,
// one per visible field, and one row per entry. Put loads the table when it
// changed (or a sort is pending) and sets the selection; Get writes the
// selection back as row tags and the bound variable (the selected row, or
// the number of selected rows), the cells an editor changed, and the
// column widths. A header click only records a sort that the next transfer
// makes. The table is locked for the owning shell for each transfer.
//
// A click on an editable cell of the focused row, or the shell's STARTEDIT,
// opens a text or choice editor over the cell (option E); its end goes to
// the shell with the new and the old text. A cell whose text does not fit
// shows it whole in a tip while the mouse is over it.
class CSPListCtrl : public QTableView, public CSPCtrl, private ICellEditHost {
 public:
  // style: the window style of the control (single selection, no header,
  // no sort header, cell editing).
  CSPListCtrl(IControlHost& host, int windowId, std::wstring variable, std::wstring tableName, uint32_t listFlags,
              int rowsPerRow, uint32_t style);
  int Put() override;
  int Get() override;
  QWidget* GetWnd() override { return this; }

  uint32_t Flags() const { return m_nListFlags; }
  int RowsPerRow() const { return m_nRowsPerRow; }
  // The font of one text line of a cell: with rows several lines high the
  // list's own font is enlarged to their height, and cells are drawn (and
  // tips measured) in the font of one line.
  QFont LineFont() const;
  const std::wstring& SecondName() const { return m_strTable; }
  // Cells of EDITABLE fields may be opened in an editor (option E).
  bool CanEditCells() const { return (m_nListFlags & list_flag::kEditCells) != 0; }

  // What cell editors need. The rectangle of a cell in the viewport's
  // coordinates (empty outside the list); a column's attributes (null
  // outside the columns); a cell's text as shown; the text an editor starts
  // with (the column's default rule applied).
  QRect GetCellRect(int row, int column) const;
  const SListColumn* GetColumn(int column) const { return m_model.Column(column); }
  bool IsColumnEditable(int column) const;
  std::wstring GetCellText(int row, int column) const { return m_model.CellText(row, column); }
  std::wstring GetStartingText(int row, int column) const { return m_model.StartingText(row, column); }
  // An editor changed a cell: the list shows the new text and the next
  // transfer writes exactly this cell into the table (before the table is
  // loaded again). False outside the list.
  bool RecordCellEdit(int row, int column, std::wstring text);

  const CListViewModel& Model() const { return m_model; }

  // A cell editor is open.
  bool IsEditing() const { return m_cellEditing.IsEditing(); }
  // Cancels an open editor and opens the cell (list column and row) in one
  // when the list edits cells: 0, or the code of a cell outside the list
  // or not editable.
  int StartEdit(int column, int row);
  // The cell tip while it shows, else null.
  const platform::ToolTipWindow* CellTip() const;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  // Any scrolling (the list's own too) ends an open editor first.
  void scrollContentsBy(int dx, int dy) override;

 private:
  // Put with the table locked.
  void Load(CShellTable& table, uint32_t changes);
  std::vector<SListColumn> ReadColumns(const CShellTable& table) const;
  // Sorts by the column whose header was clicked (of the columns shown
  // from now on), or reverses when it was clicked twice.
  void SortPending(CShellTable& table, const std::vector<SListColumn>& columns);
  // Sets the column widths: with bFitAll every column fits its cells and title;
  // otherwise a column without a WIDTH does, up to a limit, and one with it keeps it.
  void FitWidths(bool bFitAll);
  void SelectRow(int row, bool centre);
  // Scrolls a row past the first half page to the middle of the page.
  void CentreRow(int row);
  void SelectTaggedRows(const CShellTable& table);
  std::vector<bool> SelectedRows() const;
  // Rows several lines high get an enlarged font (the header keeps the
  // normal one) and draw their own cells; once, when the list first shows
  // a table, its dialog's font then being its own.
  void SetRowFont();
  int RowHeight() const;
  // The pixels of one WIDTH unit, the same both ways.
  int CharWidth() const;

  // Cell editing and tips.
  bool OpenCell(int row, int column);
  void OnCellEditEnded(int row, int column, const std::optional<std::wstring>& text, CellEditEnd how) override;
  void ReportCellKey(uint32_t key) override { Notify(kNotifyKey, key); }
  // The user scrolls the list: it takes the keyboard focus first, which
  // ends an open editor.
  void TakeFocusToScroll();
  void ShowCellTip(QPoint at);
  void DestroyCellTip();

  CListViewModel m_model;
  std::wstring m_strTable;
  uint32_t m_nListFlags;
  int m_nRowsPerRow;
  bool m_bMultiple;
  int m_nSortColumn = -1;      // list column whose header was clicked
  int m_nLastSortColumn = -1;  // list column of the previous sort
  bool m_bColumnsMade = false;
  bool m_bRowFontMade = false;
  QFont m_lineFont;
  bool m_bDoubleClicked = false;  // the release that ends a double click
  CCellEditing m_cellEditing{*this, *this};
  std::unique_ptr<platform::ToolTipWindow> m_pTip;
  int m_nTipRow = -1, m_nTipColumn = -1;  // the cell the tip shows
};

}  // namespace dialogs
