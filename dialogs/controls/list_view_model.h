#pragma once

#include <QAbstractTableModel>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "items/table/table_cell_format.h"

namespace dialogs {

// One column of a list view: a visible field of its TABLE item with the
// field's column and value-table attributes.
struct SListColumn {
  std::wstring m_strHeader;
  int32_t m_nField = -1;  // the table field shown
  SCellFormat m_format;   // how the field's cells are shown
  int m_nWidth = 0;            // pixels
  double m_dWidth = 0.0;       // the field's WIDTH in characters
  bool m_bWidthGiven = false;  // the field has a WIDTH; otherwise the cells widen the column
  bool m_bAlignRight = false;  // ALIGN (never the table's first field)
  bool m_bSortable = false;
  bool m_bEditable = false;
  int m_nLines = 1;  // text lines per row: rows per row for a MULTIROW field
  // The non-empty values of the field's value table (editable columns with
  // a usable VTABLE only): what a choice editor offers.
  std::vector<std::wstring> m_values;
  bool m_bHasValueTable = false;   // the field names a value table
  bool m_bChoiceEditable = false;  // VONLY "0": values outside the list too
  bool m_bDefaultChoice = false;   // VDEFAULT "1": an empty cell starts with the first value
  bool m_bKeepUserDefault = false;  // VUSERDEFAULT "1": the last text entered is the default
  std::wstring m_strUserDefault;
};

// A cell an editor changed since the last transfer.
struct SCellEdit {
  int m_nRow;
  int m_nColumn;
  std::wstring m_strText;
  bool operator==(const SCellEdit&) const = default;
};

// The rows and columns a list view shows: the cells of a TABLE item as its
// last load copied them, packed, and the cells an editor changed since,
// which show their new text until the next load. A cell is formatted only
// when it is asked for: painting costs the visible rows only.
class CListViewModel : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;

  // Loading: the columns, then every row's cells in column order.
  void BeginLoad(std::vector<SListColumn> columns, int rowCount);
  void AppendCell(const STableCell& cell);
  void EndLoad();

  int RowCount() const { return m_nRows; }
  int ColumnCount() const { return static_cast<int>(m_columns.size()); }
  const std::vector<SListColumn>& Columns() const { return m_columns; }
  // The column's attributes; null outside the columns.
  const SListColumn* Column(int column) const;
  SListColumn* Column(int column);

  // The cell's text as shown (an edit's new text); empty outside the list.
  std::wstring CellText(int row, int column) const;
  // An editor changed the cell: it shows the text, and the next transfer
  // writes it into the table. A column that keeps its user default takes a
  // text that is not empty as it. False outside the list.
  bool RecordEdit(int row, int column, std::wstring text);
  // A text the user entered in a column, changed or not: a column that
  // keeps its user default takes one that is not empty as it.
  void KeepUserDefault(int column, const std::wstring& text);
  // The edits not yet written, in row and column order; they stay shown.
  std::vector<SCellEdit> TakePendingEdits();

  // The text an editor starts with in a cell: an empty cell starts with the
  // column's user default, else its default choice; a cell showing the
  // default choice with the user default when the column has both.
  std::wstring StartingText(int row, int column) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  struct SEdited {
    std::wstring m_strText;
    bool m_bPending;
  };
  struct SStoredCell {
    double m_dValue;      // a number (an integer exactly)
    uint32_t m_nTextEnd;  // a text's end in m_text
    int32_t m_nType;
  };
  std::wstring StoredText(int row, int column) const;
  QVariant Alignment(int column) const;

  std::vector<SListColumn> m_columns;
  int m_nRows = 0;
  std::vector<SStoredCell> m_cells;  // row by row
  std::wstring m_text;               // the texts of the text cells, in cell order
  std::map<std::pair<int, int>, SEdited> m_edited;
  int m_nPending = 0;
};

}  // namespace dialogs
