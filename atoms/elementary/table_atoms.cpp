// TABLE2OUT reads numeric cells of a TABLE item onto its outputs; IN2TABLE
// writes its inputs into a TABLE item, a row per cycle or a block of rows.
// Both keep a share of the table while they live and hold its lock, with
// the circuit as owner, during each transfer.

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "items/table/shell_table.h"
#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "spu/kit_atom.h"
#include "atoms/elementary/elementary_atoms.h"
#include "spu/item_share.h"
#include "spu/table_block_atom.h"

namespace {

// Both atoms resolve their ports by these names, and the order of the list is the order in which
// the fields of the table are laid onto them.
constexpr const wchar_t* kDataPorts[] = {L"X0", L"X1", L"X2", L"X3", L"X4", L"X5", L"X6", L"X7", L"X8", L"X9"};
constexpr int kDataPortCount = 10;

// One text serves X1 to X9, as their first field depends on how many fields the X inputs before
// them take.
constexpr const wchar_t* kIn2TableValue = L"a number, a vector or a text written after the X before it";

// Only the port tables and texts are declared here. There is no Setup or Compute: the base class
// does the work on what the constructor passes it in kBlock.
class Table2OutAtom : public AtomOf<Table2OutAtom, TableBlockAtom> {
 public:
  // The order counts: the position of a word is also its number as a MODE value, so Number is 0
  // and Columns is 5, and 6 is refused.
  static constexpr const wchar_t* kModes[] = {L"Number", L"Vector", L"Array", L"TArray", L"Rows", L"Columns"};
  // TABLE names an extended TABLE item, taken in Setup.
  static constexpr SInputDecl kInputs[] = {
      {L"TABLE", EInputKind::kText, L"the name of the extended TABLE item read"},
      {L"MODE", EInputKind::kWord, 0.0, 0.0, 0.0, kModes, L"is no known word",
       L"the shape: a number per field from row R + run (Number), a vector per field (Vector), the block as an "
       L"array (Array) or transposed (TArray), a row per run (Rows), a field per run (Columns)"},
      kC,
      kNC.Means(L"the number of fields; not given: up to the last field; at most 10 in modes Number and Vector"),
      kR,
      kNR};
  static constexpr SOutputDecl kOutputs[] = {
      {L"X0", L"field C (Number, Vector), or the whole block (Array, TArray, Rows, Columns)"},
      {L"X1", L"field C + 1"}, {L"X2", L"field C + 2"}, {L"X3", L"field C + 3"}, {L"X4", L"field C + 4"},
      {L"X5", L"field C + 5"}, {L"X6", L"field C + 6"}, {L"X7", L"field C + 7"}, {L"X8", L"field C + 8"},
      {L"X9", L"field C + 9"}};
  static constexpr SAtomDescription kDescription{
      L"TABLE2OUT", kInputs, kOutputs,
      L"A block of numeric cells of a TABLE item on its outputs, in one of six shapes."};
  static constexpr std::array<OutputId, kDataPortCount> kX = OutputsOf(kOutputs, kDataPorts);
  // Bundles the inputs, the ten outputs and the text reported when a read fails, for instance once
  // the run count has gone past the last row.
  static constexpr SPorts kBlock =
      PortsOf(kInputs, kX, L"get table entry data failed");

  Table2OutAtom() : AtomOf(kBlock) {}
};

// Setup walks over the X inputs once and checks every field they will touch; Compute repeats the
// same walk and writes. The two must advance the field number by the same rules, or a value lands
// in a field that was checked for another one.
class In2TableAtom : public AtomOf<In2TableAtom, KitAtom> {
 public:
  // TABLE names an extended TABLE item, taken and C checked against its
  // fields in Setup; an X input is a number, a vector or a text, and any
  // other value is passed over.
  static constexpr SInputDecl kInputs[] = {
      {L"TABLE", EInputKind::kText, L"the name of the extended TABLE item written"},
      {L"C", EInputKind::kInteger, 0.0, L"the first field written, from 0"},
      {L"MODE", EInputKind::kSwitch, 0.0,
       L"no: a row per cycle, rows 0, 1, ... overwritten, then appended, from row 0 again at every preparation; "
       L"yes: every X fills one field down rows 0, 1, ..."},
      {L"X0", EInputKind::kAny,
       L"a number, a vector (a field per element; yes: a row per element) or a text, written at field C"},
      {L"X1", EInputKind::kAny, kIn2TableValue}, {L"X2", EInputKind::kAny, kIn2TableValue},
      {L"X3", EInputKind::kAny, kIn2TableValue}, {L"X4", EInputKind::kAny, kIn2TableValue},
      {L"X5", EInputKind::kAny, kIn2TableValue}, {L"X6", EInputKind::kAny, kIn2TableValue},
      {L"X7", EInputKind::kAny, kIn2TableValue}, {L"X8", EInputKind::kAny, kIn2TableValue},
      {L"X9", EInputKind::kAny, kIn2TableValue}};
  static constexpr SAtomDescription kDescription{
      L"IN2TABLE", kInputs, {},
      L"Writes its inputs into a TABLE item, a row per cycle or a block of rows."};
  static constexpr InputId kTable = InputOf(kInputs, L"TABLE");
  static constexpr InputId kC = InputOf(kInputs, L"C");
  static constexpr InputId kMode = InputOf(kInputs, L"MODE");
  static constexpr std::array<InputId, kDataPortCount> kX = InputsOf(kInputs, kDataPorts);

 protected:
  bool Setup() override;
  bool Compute() override;

 private:
  ItemShare<CShellTable> m_table;
  int32_t m_nC = 0;
  // Row mode only: the row the next cycle writes. Setup sets it to 0 and Compute moves it on by
  // one per cycle.
  int32_t m_nRow = 0;
  int32_t m_nColumnRows = 0;  // rows per step in column mode; 0 in row mode
};

// Lays the X inputs side by side from field C on, with nField as the next free field. With C = 1,
// a text, a vector of three and a number take field 1, fields 2 to 4 and field 5, and nField ends
// at 6.
bool In2TableAtom::Setup() {
  // A trial ends before the table is taken, so m_table holds nothing and the checks below do not
  // run.
  if (IsTrial()) return true;
  if (!m_table.Take(*this, Value(kTable))) return Refuse(L"{} names no extended TABLE item", kTable);
  const int fields = m_table->GetFieldCount(false);
  m_nC = Integer(kC);
  if (m_nC < 0 || m_nC >= fields) return Refuse(L"{} names no field of {}", kC, kTable);
  const bool bColumns = Switch(kMode);
  int32_t nField = m_nC;
  int32_t nVectorRows = 0;
  for (int32_t i = 0; i < kDataPortCount; ++i) {
    const InputId x = kX[static_cast<size_t>(i)];
    const CShellData* pValue = Value(x);
    // A missing value counts as empty. Unless the input is connected, it is passed over and takes
    // no field, so the next X moves up.
    const int type = pValue ? pValue->GetType() : CShellData::TypeEmpty;
    // Wired to an output that gives nothing (a channel the WAVE item lacks).
    if (type == CShellData::TypeEmpty && InputAt(x.m_nIndex + 1)->IsConnected())
      return Refuse(L"{} has no value", x);
    if (type == CShellData::TypeScalar || type == CShellData::TypeVector) {
      const auto n = static_cast<int32_t>(ElementsOf(*pValue).size());
      // In row mode a vector spreads over one field per element; in column mode it runs down a
      // single field, whatever its length.
      const int32_t nFields = bColumns ? 1 : n;
      // In column mode vectors must agree in length; a scalar fills every row.
      if (bColumns && type == CShellData::TypeVector) {
        // Zero means that no vector has been met yet, so the first one sets the length and later
        // ones are held to it: lengths 2 and 3 fail.
        if (nVectorRows && n != nVectorRows) return Fail(L"the X vectors differ in length");
        nVectorRows = n;
      }
      // The range is tested first, so the table is asked only about fields it has. With 5 fields
      // and nField = 4, a vector of two would end at 6 and fails.
      if (nField + nFields > fields || !m_table->AreFieldsNumeric(nField, nFields)) return Fail(L"an X input meets a field that is not numeric");
      nField += nFields;
    } else if (type == CShellData::TypeString && !bColumns) {
      // Texts are accepted in row mode only. In column mode they match neither branch, so they
      // take no field, and Compute skips them likewise.
      if (nField >= fields || !m_table->AreFieldsText(nField, 1)) return Fail(L"a text X input meets a field that is not text");
      ++nField;
    }
  }
  // The field number has not moved, so nothing would be written: no X is given, or the given ones
  // take no field, such as texts in column mode.
  if (nField == m_nC) return Fail(L"no X input is given");
  // With scalars alone one row is written. The value stays above 0 in column mode because Compute
  // also reads it as the mode flag.
  m_nColumnRows = bColumns ? std::max(nVectorRows, 1) : 0;
  m_nRow = 0;
  return true;
}

// Grows the table to the rows needed, then writes this cycle's row or the whole block. The first
// failing call clears bWritten, which stops both loops and makes the cycle fail.
bool In2TableAtom::Compute() {
  bool bWritten = true;
  {
    // The inner braces end the lock before the failure is reported and the cycle returns.
    CTableLock lock(*m_table, *GetOwner());
    CShellTable& table = *m_table;
    int code = 0;
    // The row count the table must reach, and the end of the row loop. In row mode with m_nRow = 3
    // it is 4, and only row 3 is written.
    const int32_t nRows = m_nColumnRows ? m_nColumnRows : m_nRow + 1;
    if (nRows > table.GetEntryCount()) {
      int32_t first = 0;
      const int32_t nMissing = nRows - table.GetEntryCount();
      // The new rows must directly follow the old ones: with 1 entry and nRows = 2, one row is
      // appended and first has to be 1.
      bWritten = table.AppendRows(first, nMissing) && first + nMissing == nRows;
    }
    const int32_t nFirstRow = m_nColumnRows ? 0 : m_nRow;
    for (int32_t row = nFirstRow; row < nRows && bWritten; ++row) {
      int32_t nField = m_nC;
      for (int32_t i = 0; i < kDataPortCount && bWritten; ++i) {
        const CShellData& value = In(kX[static_cast<size_t>(i)]);
        switch (value.GetType()) {
          case CShellData::TypeString:
            // The field number moves only when the text is written, as in Setup; otherwise the
            // inputs after a text would shift in column mode.
            if (!m_nColumnRows) bWritten = table.SetCellText(row, nField++, *value.GetString(), &code);
            break;
          case CShellData::TypeScalar:
            bWritten = table.SetCellNumber(row, nField++, value.GetScalar(), &code);
            break;
          case CShellData::TypeVector: {
            const std::span<const double> x = ElementsOf(value);
            if (m_nColumnRows) {
              // Row k takes element k. The length is tested again because the input may have
              // changed since Setup; a vector that is now too short fails the cycle and is not
              // read past its end.
              bWritten = static_cast<size_t>(row) < x.size() && table.SetCellNumber(row, nField++, x[row], &code);
            } else {
              for (size_t k = 0; k < x.size() && bWritten; ++k)
                bWritten = table.SetCellNumber(row, nField++, x[k], &code);
            }
            break;
          }
          default:
            break;
        }
      }
    }
  }
  // Column mode leaves the counter at 0 and rewrites the same rows from 0 in the next cycle.
  if (!m_nColumnRows) ++m_nRow;
  if (!bWritten) return Fail(L"set table entry data failed");
  return true;
}

}  // namespace

void RegisterTableAtoms() {
  RegisterAtom<Table2OutAtom>();
  RegisterAtom<In2TableAtom>();
}
