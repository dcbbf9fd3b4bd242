#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "items/table/refused_item.h"
#include "items/table/table_cell_format.h"
#include "items/table/table_field.h"
#include "items/table/table_row.h"
#include "platform/sync/critical_section.h"
#include "shell/items/item.h"
#include "shell/items/shell_item.h"
#include "shell/language/command_options.h"
#include "shell/language/command_words.h"
#include "shell/values/num_matrix.h"
#include "shell/values/table_number_reader.h"

class CShellData;

// Row order, tags and view saved by a lock with snapshot. While it exists
// the table keeps, for each present row, the row number it had when the
// snapshot was taken.
struct STableSnapshot {
  uint32_t m_nMode = 0;
  bool m_bRanged = false;
  int32_t m_nRows = 0;
  int32_t m_nTagged = 0;
  std::vector<bool> m_tags;
  std::vector<int32_t> m_origins;
};

// The TABLE item: rows of typed cells under a fixed number of field slots.
// Plain tables have one STRING field; extended tables typed fields;
// directory tables begin with Name, Begin and Length; parameter tables hold
// only INT and NUM values, as doubles in one array per field: the columns of
// a matrix, which an expression reading the table shares instead of copying
// (a cell write gives the table its own copy while such a reader lives).
// Other tables keep one array of cells per row. Every public operation
// holds the table's critical section. Row numbers are those GetRow takes;
// entries are the rows of the current view (all rows, or the tagged rows
// when ranged).
class CShellTable : public CItem, public CShellItem, public CTableNumberReader {
 public:
  static constexpr int32_t kTypeCode = 2;
  // Kind flags.
  enum : uint32_t { kExtended = 1, kDirectory = 2, kParameter = 4 };
  // Mode flags.
  enum : uint32_t { kModeEntries = 1, kModeRawRows = 2, kModeDataText = 4 };
  // Change flags.
  enum : uint32_t { kChangedRows = 1, kChangedFields = 2, kChangedData = 4 };

  CShellTable(CShell* shell, int32_t fieldCount, uint32_t kind, int32_t startSize, int32_t chunkSize);
  ~CShellTable() override;
  // Whether a table of so many field slots stays within what a matrix may
  // take (a refusal counts as a failed allocation): a count a macro gives
  // is refused before the slots are made.
  static bool HoldsFields(int32_t fieldCount);

  // Copies: rowSelection 0 none, 1 the tagged rows, 2 all rows. Null when
  // the copy's fields (a turned copy's or a matrix's columns) would take
  // more than a matrix may, refused as a failed allocation before they are
  // made.
  static std::unique_ptr<CShellTable> CShellTableFromTable(CShell* shell, CShellTable& source, int rowSelection,
                                                           bool transpose, const std::wstring& prefix,
                                                           int32_t startSize, int32_t chunkSize);
  static std::unique_ptr<CShellTable> CShellTableFromData(CShell* shell, const CShellData& value, bool transpose,
                                                          const std::wstring& prefix, int32_t startSize,
                                                          int32_t chunkSize);
  static std::unique_ptr<CShellTable> CShellTableFromMatrix(CShell* shell, const CNumMatrix& matrix, bool transpose,
                                                            const std::wstring& prefix, int32_t startSize,
                                                            int32_t chunkSize);

  // The item as the shell sees it (table_item.cpp): SET commands,
  // attributes, the entry count, assignment (a whole assignment replaces the
  // table by a new one of the same name) and the release of a share.
  int GetTypeCode() const override { return kTypeCode; }
  int32_t RunCommand(CShell& shell, std::span<const CommandWord> words, std::span<const OptionEntry> options) override;
  void AppendAttribute(CShell& shell, const std::vector<std::wstring>& args, std::wstring& text) override;
  std::wstring GetCountText() override;
  int32_t AssignWhole(CShell& shell, SItemNode& self, SItemNode* pSource, const std::wstring& value) override;
  int32_t AssignElements(CShell& shell, SItemNode& self, const std::vector<std::wstring>& args, SItemNode* pSource,
                         const std::wstring& value) override;
  void Destroy(CShell& shell) override { ReleaseFrom(shell); }

  // Item lock with an optional snapshot of row order, tags and view.
  bool Lock(LockOwner owner, bool snapshot) override;
  void Unlock(bool stillHeld) override;
  bool LockTimed(LockOwner owner, uint32_t milliseconds, bool snapshot) override;
  bool TryLock(LockOwner owner, bool* alreadyOwner, uint32_t milliseconds, bool snapshot) override;
  void Describe(std::wstring& text) override;
  bool HasSnapshot() const;

  // Kind, mode and view.
  uint32_t GetKind() const { return m_nKind; }
  bool IsExtended() const { return (m_nKind & kExtended) != 0; }
  bool IsParameter() const { return (m_nKind & kParameter) != 0; }
  bool IsDirectory() const { return (m_nKind & kDirectory) != 0; }
  bool IsRanged() const;
  uint32_t GetMode() const;
  void SetMode(uint32_t mode);
  wchar_t GetDecimalChar() const;
  void SetDecimalChar(wchar_t decimal);
  int32_t GetStartSize() const { return m_nStartSize; }
  int32_t GetChunkSize() const { return m_nChunkSize; }
  uint32_t GetAndClearChangeFlags(uint32_t mask);
  int GetMemorySize(bool allocated) const;

  // Structure.
  int GetEntryCount() const override;
  int32_t GetRowCount() const;
  int32_t GetTaggedCount() const;
  bool NextEntry(int32_t& row) const;
  bool EntryToRow(int32_t& row, int32_t entry) const;
  // The row exists and is an entry of the present view.
  bool IsRowReachable(int32_t row) const;
  const STableField* GetField(int32_t slot) const;
  int GetFieldCount(bool visibleOnly) const override;
  bool AreFieldsText(int32_t first, int32_t count) const;
  bool AreFieldsNumeric(int32_t first, int32_t count) const;
  // False too when the rows' cells would take more than a matrix may.
  [[nodiscard]] bool AppendRows(int32_t& firstRow, int32_t count);
  // Appends rows that are entries of the present view (tagged when ranged).
  [[nodiscard]] bool AppendEntryRows(int32_t& firstRow, int32_t count);
  // Appends entry rows until the entry exists; false when that failed.
  [[nodiscard]] bool AppendUpTo(int32_t entry);
  // Whether count more rows stay within what a matrix may take.
  bool HoldsMoreRows(int64_t count) const;
  // Why the entry cannot be made, when the rows up to it would be more than
  // a matrix may take ("entry N would take more rows than a table holds");
  // empty otherwise.
  std::wstring RowLimitReason(int32_t entry) const;
  bool DeleteRow(int32_t row);
  // Keeps the first rowCount rows: takes back what a failed command appended.
  void DropRowsFrom(int32_t rowCount);
  // Takes back the last row, appended and then not filled whole, without
  // allocating (memory may have just refused).
  void DropLastRow();
  // -1 delete, 0 untag, 1 tag, 2 invert every tag.
  void ModifyAllRows(int operation);
  bool SetRowTag(int32_t row, int tag, int* code);
  bool IsRowTagged(int32_t row) const;
  // -1 keeps the view.
  void SetRanged(int on);
  void RebuildTagIndex();

  // Fields. With soft the soft twins of the codes are reported.
  bool DefineField(bool soft, int* code, int32_t slot, int32_t type, const std::wstring& name, int numbering,
                   int32_t start);
  // Count fields of one type from the slot on, named the name and a number
  // each: start, start + 1, ... refusing a name in use, as count DefineField
  // calls without numbering would; with renumber as count calls with
  // numbering 2 from start, start + 1, ... would. Time linear in the fields:
  // the names in use are read once for the run. A stop comes between
  // fields and ends the run with kNotExecuted.
  bool DefineNumberedRun(bool soft, int* code, int32_t slot, int32_t count, int32_t type, const std::wstring& name,
                         bool renumber, int32_t start);
  bool RenameField(bool soft, int* code, int32_t slot, const std::wstring& name);
  bool UndefineField(int32_t slot);
  int32_t FindField(std::wstring_view name) const;
  int32_t LookupField(const std::wstring* name) const;
  // Negative visible, prefix and missing mode keep; scale 0 keeps; a null or
  // empty format keeps; a null missing symbol keeps.
  bool SetFieldFormat(int32_t slot, int visible, int prefix, double scale, const std::wstring* format, int missingMode,
                      const std::wstring* missingSymbol, double missingValue);
  bool SetColumnFormat(int32_t slot, const std::wstring* header, double width, int align, int sortable, int editable,
                       int multiRow);
  bool SetValueTable(int32_t slot, const std::wstring* tableName, int32_t valueField, bool only, bool byDefault,
                     bool userDefault, bool multiRow);
  bool SetFieldFlag(int32_t slot, uint32_t flag, bool on);
  bool SetFieldValueTableName(int32_t slot, const std::wstring& name);
  bool SetFieldValueField(int32_t slot, int32_t valueField);
  bool GetFieldFormatText(int32_t slot, std::wstring& text) const;
  bool GetFieldAttribute(int32_t slot, std::wstring_view attribute, std::wstring& text) const;
  bool IsFieldVisible(int32_t slot) const;
  bool IsFieldMultiRow(int32_t slot) const;
  bool IsFieldEditable(int32_t slot) const;
  CShellTable* GetFieldValueTable(int32_t slot) const;
  bool HasFieldValueTable(int32_t slot) const { return GetFieldValueTable(slot) != nullptr; }
  bool GetColumnInfo(int32_t slot, std::wstring& header, double& width, bool& align, bool& sortable, bool& sortMark,
                     bool& editable, bool& multiRow) const;
  void SetColumnInfo(int32_t slot, double width, int sortMark, bool editable);

  // Display text.
  bool FormatCell(int32_t row, int32_t slot, std::wstring& text) const;
  // How the field's cells are shown, for readers that show copies of them.
  SCellFormat GetCellFormat(int32_t slot) const;
  // Hands the cells of the slots of every entry, entry after entry, to take
  // under one hold of the table (a parameter table's values as NUM cells,
  // an undefined slot's as empty cells).
  void ReadEntryCells(std::span<const int32_t> slots, const std::function<void(const STableCell&)>& take) const;
  void FormatRow(int32_t row, std::wstring& text) const;

  // Cells.
  [[nodiscard]] bool SetCellText(int32_t row, int32_t slot, const std::wstring& text, int* code);
  // SetCellText of a text the program wrote for a cell (row text, XML): a
  // NUMBER field also takes back what numbers that are not finite are
  // written as ("inf", "-inf", "nan"), which commands do not take.
  [[nodiscard]] bool SetCellWrittenText(int32_t row, int32_t slot, const std::wstring& text, int* code);
  // One field-value pair of a row: the slot (negative for no field) and the
  // text (none for an empty one).
  struct SCellText {
    int32_t m_nSlot;
    const std::wstring* m_pText;
  };
  static constexpr size_t kMaxCellTexts = kMaxCommandWords / 2;
  // A row's cells from up to kMaxCellTexts pairs, all or none: the first
  // pair that SetCellText would refuse stops them with its code before any
  // cell is written.
  [[nodiscard]] bool SetCellTexts(int32_t row, std::span<const SCellText> cells, int* code);
  bool SetCellNumber(int32_t row, int32_t slot, double value, int* code);
  bool GetCellText(int32_t row, int32_t slot, std::wstring& text) const;
  // Takes a row number like every cell operation; in the normal view that
  // is also the entry that the number reader's callers mean.
  bool GetCellNumber(int row, int slot, double* value) const override;
  void SetRowNumbers(int32_t entry, const double* values, int count);
  void GetRowNumbers(int entry, double* values, int count) const override;
  void SetColumnNumbers(int32_t slot, const double* values, int count);
  void GetColumnNumbers(int slot, double* values, int count) const override;
  bool ShareMatrix(CNumMatrix& matrix) const override;

  // Data text.
  // The first item the row's fields did not take (their cells left as they
  // were); none when all were taken.
  [[nodiscard]] SRefusedItem SetRowFromText(int32_t row, const std::wstring& text);
  // What SetRowFromText stores in the first field of an untagged table:
  // the first item of the text, without surrounding blanks.
  std::wstring_view FirstItemOfRowText(std::wstring_view text) const;
  void GetRowText(int32_t row, std::wstring& text) const;
  // The first slot whose cell the row's data text would not give back when
  // read with the same settings, or -1. lineCarries, when given, vets the
  // line up to each item as a file form keeps it.
  int32_t FindLostCell(int32_t row, const std::function<bool(std::wstring_view)>& lineCarries) const;
  // Tagged I/O -1 keeps; null or empty texts keep.
  void SetIOSettings(int taggedIO, const std::wstring* listSep, const std::wstring* valueSep,
                     const std::wstring* numFormat, const std::wstring* intFormat);
  void GetIOSettings(bool& taggedIO, std::wstring& listSep, std::wstring& valueSep, std::wstring& numFormat,
                     std::wstring& intFormat) const;
  bool GetDirectoryRange(const std::wstring& name, int32_t& begin, int32_t& end) const;
  bool SetDirectoryRange(const std::wstring& name, int32_t begin, int32_t end, bool replace);

  // Sort, search, filter. A key count below 1 reverses the rows.
  void Sort(int keyCount, const int32_t* keys, const int* descending, bool caseSensitive);
  bool FindNextRow(int32_t& row, bool taggedOnly, int32_t slot, const std::wstring* value, bool caseSensitive) const;
  int Filter(std::span<const CommandWord> words, std::span<const OptionEntry> options);

  // Element assignments; index 0 the row, 1 the field, 2 a count.
  int AssignValue(std::span<const std::wstring> indexes, const CNumMatrix& values);
  int AssignData(std::span<const std::wstring> indexes, const CShellData& value);
  int AssignTable(std::span<const std::wstring> indexes, CShellTable& source);
  int AssignText(std::span<const std::wstring> indexes, const std::wstring& text);

  // Clipboard exchange as Unicode text through the installed clipboard.
  // A row the table or memory does not take ends the paste (414, or the
  // refusal thrown on): the rows before it stay, a row half filled is taken
  // back, and cut hears how many of how many were taken.
  bool PasteFromClipboard(bool replace, bool emptyAfter, int* code, SRowsTaken* cut = nullptr);
  bool CopyToClipboard(bool dataText, int* code);

 private:
  CShellTable(CShell* shell);
  void InitSlots(int32_t fieldCount, uint32_t kind, int32_t startSize, int32_t chunkSize);
  // False when the fields or the rows could not be had.
  bool InitFromMatrix(const CNumMatrix& matrix, bool transpose, const std::wstring& prefix, int32_t startSize,
                      int32_t chunkSize);
  void CopySettingsFrom(const CShellTable& source);
  bool IsFieldNameUsed(std::wstring_view name) const;
  // Whether a field may have the name.
  static bool IsFieldName(std::wstring_view name);
  // The code DefineField refuses a field with before its name is compared
  // with the others', or 0; fieldName tells whether its name is one.
  int DefinitionFault(bool soft, int32_t slot, int32_t type, bool fieldName) const;
  // The numbers n of the defined fields named the prefix and n.
  std::unordered_set<int64_t> NumbersInUse(std::wstring_view prefix) const;
  std::wstring UniqueFieldName(const std::wstring& prefix, int32_t number) const;
  void SetFieldSlot(int32_t slot, int32_t type, const std::wstring& name);
  // Every slot of a table without fields becomes a NUM field named the
  // prefix and its number; false when a stop came between them.
  bool DefineNumberedFields(const std::wstring& prefix);
  bool IsDefinedSlot(int32_t slot) const {
    return slot >= 0 && slot < m_nFieldCount && m_fields[static_cast<size_t>(slot)].IsDefined();
  }
  bool IsReachable(int32_t row) const {
    return row >= 0 && row < m_nRows && (!m_bRanged || m_tags[static_cast<size_t>(row)]);
  }
  // The row of an entry, or -1.
  int32_t EntryRow(int32_t entry) const;
  // A cell's number as read from its text, kept until it is stored.
  struct SCellNumber {
    int32_t m_nInteger;
    double m_dValue;
    // A text field's text, copied before the cell changes: memory that
    // refuses the copy leaves the cell as it was.
    std::wstring m_strText;
  };
  // Reads the text for the slot's field in the row; false with the code when
  // the cell cannot take it.
  bool ReadCellText(int32_t row, int32_t slot, std::wstring_view text, SCellNumber& number, int* code) const;
  // The same for the field alone, before its row stands.
  bool ReadFieldText(int32_t slot, std::wstring_view text, SCellNumber& number, int* code) const;
  // Stores what ReadCellText read; allocates nothing.
  void StoreCellText(int32_t row, int32_t slot, bool empty, SCellNumber& number);
  STableCell* Cells(int32_t row) { return CellsAt(row); }
  const STableCell* Cells(int32_t row) const { return CellsAt(row); }
  using CellChunks = std::vector<std::unique_ptr<STableCell[]>>;
  STableCell* CellsAt(int32_t row) const { return RowIn(m_cells, row); }
  STableCell* RowIn(const CellChunks& chunks, int32_t row) const {
    const auto at = static_cast<uint32_t>(row);
    const size_t inChunk = at & ((1u << m_nRowShift) - 1);
    return chunks[at >> m_nRowShift].get() + inChunk * static_cast<size_t>(m_nFieldCount);
  }
  // Rows of cells per chunk, as a power of two: chunks near 64 KB.
  static int RowShiftFor(int32_t fieldCount);
  void SetFieldCount(int32_t fieldCount);
  // The chunks that hold rows [0, rows): new ones come cleared.
  void GrowCells(int32_t rows);
  // Parameter tables: a field's values, for reading or (copied first while
  // a reader shares them) for writing.
  const double* Column(int32_t slot) const { return std::as_const(m_block).GetColumnPtr(slot); }
  double* WritableColumn(int32_t slot) { return m_block.GetColumnPtr(slot); }
  int32_t BlockRows() const { return m_block.IsValid() ? m_block.GetRows() : 0; }
  void ResizeBlock(int32_t rows);
  // An empty parameter table takes the block's rows (two or more) and
  // shares its values.
  void TakeBlock(const CNumMatrix& block);
  // Keeps the rows order names, in that order (row k is the old row
  // order[k]); the others go.
  void ReorderRows(const std::vector<int32_t>& order);
  void RemoveRows(const std::vector<bool>& remove);
  void TakeSnapshot();
  void RestoreSnapshot();
  void FormatIntegerText(const STableField& field, int32_t value, std::wstring& out) const;
  // A cell's item in the data text, and whether the row text writes one.
  void AppendItemText(int32_t row, int32_t slot, std::wstring& text) const;
  bool IsItemPresent(int32_t row, int32_t slot) const;
  bool NextToken(std::wstring_view& rest, bool& spent, std::wstring_view& item) const;
  int SetFieldFlags(std::span<const std::wstring> indexes, const std::wstring& text, int attribute);

  mutable platform::CriticalSection m_cs;
  uint32_t m_nChange = kChangedRows | kChangedFields | kChangedData;
  uint32_t m_nKind = 0;
  uint32_t m_nMode = kModeEntries;
  wchar_t m_cDecimal = L'.';
  bool m_bRanged = false;
  bool m_bTaggedIO = false;
  std::wstring m_strListSep = L";";
  std::wstring m_strValueSep = L"=";
  std::wstring m_strNumFormat = L"%.20lg";
  std::wstring m_strIntFormat = L"%i";
  int32_t m_nStartSize = 0;
  int32_t m_nChunkSize = 50;
  int32_t m_nFieldCount = 1;
  std::vector<STableField> m_fields;
  int32_t m_nCapacity = 0;  // row slots by the growth rule
  int32_t m_nRows = 0;
  int32_t m_nTagged = 0;
  std::vector<bool> m_tags;                            // one per row
  // Other tables: the cells row after row, in chunks of 2^m_nRowShift rows
  // near 64 KB each. Rows cost no allocation of their own, so a table that
  // grows while others are filled and emptied around it leaves no rows
  // scattered among their holes, and a large table grows without a block
  // twice its size. The first chunk grows by doubling (m_nFirstChunkRows),
  // so that a small table stays small.
  CellChunks m_cells;
  int m_nRowShift = 0;
  size_t m_nFirstChunkRows = 0;
  std::vector<int32_t> m_tagIndex;                     // ranged view: rows of the entries
  std::unique_ptr<STableSnapshot> m_pSnapshot;
  // Parameter tables: the values, one column per field slot, with room for
  // at least the rows in use (always two or more rows, or empty). A read as
  // a whole matrix may trade it for a copy without spare rows: the content
  // stays the same, hence mutable.
  mutable CNumMatrix m_block;
};
