// LARGEIN2TABLE writes up to twenty inputs into a TABLE item, a row per
// cycle or, in column mode, a field per input and a row per element;
// LARGETABLE2OUT reads a block of numeric cells onto up to twenty outputs.
// Both keep a share of the table while they live and hold its lock, with
// the circuit as owner, during each cycle's transfer.

#include <array>
#include <string>

#include "atoms/spectral/spectral_atoms.h"
#include "items/table/shell_table.h"
#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "spu/item_share.h"
#include "spu/kit_atom.h"
#include "spu/table_block_atom.h"

namespace {

constexpr const wchar_t* kPorts[] = {L"X0",  L"X1",  L"X2",  L"X3",  L"X4",  L"X5",  L"X6",
                                     L"X7",  L"X8",  L"X9",  L"X10", L"X11", L"X12", L"X13",
                                     L"X14", L"X15", L"X16", L"X17", L"X18", L"X19"};
constexpr int32_t kPortCount = static_cast<int32_t>(std::size(kPorts));

// X1 .. X19 mean for the fields after the one before what X0 means.
constexpr const wchar_t* kNextInput = L"as X0, into the fields after those of the inputs before it";
constexpr const wchar_t* kNextOutput = L"the field after the one before, in Number and Vector";

class LargeIn2TableAtom : public AtomOf<LargeIn2TableAtom, KitAtom> {
 public:
  // TABLE is taken and C checked against its fields in Setup.
  static constexpr SInputDecl kInputs[] = {
      {L"TABLE", EInputKind::kText, L"name of the extended TABLE item written"},
      {L"C", EInputKind::kInteger, 0.0, L"first field written, from 0"},
      {L"MODE", EInputKind::kSwitch, 0.0,
       L"no: one row per cycle, rows 0, 1, ... overwritten, then appended; yes: one field per input and one row per "
       L"element, rows from 0 each cycle"},
      {L"X0", EInputKind::kAny,
       L"a value written from field C on: a text (into a text field), a number, or a vector (one numeric field per "
       L"element; with MODE one field, its elements down the rows); empty: skipped"},
      {L"X1", EInputKind::kAny, kNextInput}, {L"X2", EInputKind::kAny, kNextInput},
      {L"X3", EInputKind::kAny, kNextInput}, {L"X4", EInputKind::kAny, kNextInput},
      {L"X5", EInputKind::kAny, kNextInput}, {L"X6", EInputKind::kAny, kNextInput},
      {L"X7", EInputKind::kAny, kNextInput}, {L"X8", EInputKind::kAny, kNextInput},
      {L"X9", EInputKind::kAny, kNextInput}, {L"X10", EInputKind::kAny, kNextInput},
      {L"X11", EInputKind::kAny, kNextInput}, {L"X12", EInputKind::kAny, kNextInput},
      {L"X13", EInputKind::kAny, kNextInput}, {L"X14", EInputKind::kAny, kNextInput},
      {L"X15", EInputKind::kAny, kNextInput}, {L"X16", EInputKind::kAny, kNextInput},
      {L"X17", EInputKind::kAny, kNextInput}, {L"X18", EInputKind::kAny, kNextInput},
      {L"X19", EInputKind::kAny, kNextInput}};
  static constexpr SAtomDescription kDescription{
      L"LARGEIN2TABLE", kInputs, {}, L"up to twenty values written into a TABLE item each cycle: a row per cycle, "
      L"or a field per input and a row per element"};
  static constexpr InputId kTable = InputOf(kInputs, L"TABLE");
  static constexpr InputId kC = InputOf(kInputs, L"C");
  static constexpr InputId kMode = InputOf(kInputs, L"MODE");
  static constexpr std::array<InputId, kPortCount> kX = InputsOf(kInputs, kPorts);

 protected:
  bool Setup() override;
  bool Compute() override;

 private:
  // What Setup found an input to hold and the fields it was given: the
  // cycles write there and nowhere else.
  struct SSlot {
    enum Kind : uint8_t { kNone, kText, kNumbers } m_kind = kNone;
    int32_t m_nField = 0;
    size_t m_nLength = 0;  // numbers: the elements
  };
  bool WriteRow(CShellTable& table, int32_t nRow);
  bool WriteColumns(CShellTable& table);
  // Row nRow, appended when the table ends before it.
  static bool MakeRow(CShellTable& table, int32_t nRow);

  ItemShare<CShellTable> m_table;
  std::array<SSlot, kPortCount> m_slots;
  bool m_bColumns = false;
  int32_t m_nRow = 0;          // the row of the next cycle in row mode
  int32_t m_nColumnRows = 0;   // the common length in column mode
};

bool LargeIn2TableAtom::Setup() {
  if (IsTrial()) return true;
  if (!m_table.Take(*this, Value(kTable))) return Refuse(L"{} names no extended TABLE item", kTable);
  const int32_t nFields = m_table->GetFieldCount(false);
  const int32_t nFirst = Integer(kC);
  if (nFirst < 0 || nFirst >= nFields) return Refuse(L"{} names no field of {}", kC, kTable);
  m_bColumns = Switch(kMode);
  int32_t nField = nFirst;
  int64_t nLength = -1;  // column mode: the common length, none yet
  for (int32_t i = 0; i < kPortCount; ++i) {
    const InputId x = kX[static_cast<size_t>(i)];
    const CShellData* pValue = Value(x);
    const int nType = pValue ? pValue->GetType() : CShellData::TypeEmpty;
    SSlot& slot = m_slots[static_cast<size_t>(i)];
    slot = {SSlot::kNone, nField, 0};
    if (nType == CShellData::TypeEmpty) {
      // Wired to an output that gives nothing: its cycles would find no value.
      if (InputAt(x.m_nIndex + 1)->IsConnected()) return Refuse(L"{} has no value", x);
      continue;
    }
    if (nType == CShellData::TypeString) {
      if (m_bColumns) return Refuse(L"{} is a text, which column mode cannot write", x);
      if (nField >= nFields || !m_table->AreFieldsText(nField, 1))
        return Refuse(L"{} meets a field that is no text", x);
      slot.m_kind = SSlot::kText;
      ++nField;
      continue;
    }
    if (nType != CShellData::TypeScalar && nType != CShellData::TypeVector)
      return Refuse(L"{} is no text, number or vector", x);
    slot.m_kind = SSlot::kNumbers;
    slot.m_nLength = ElementsOf(*pValue).size();
    const auto nWidth = static_cast<int32_t>(m_bColumns ? 1 : slot.m_nLength);
    if (int64_t{nField} + nWidth > nFields || !m_table->AreFieldsNumeric(nField, nWidth))
      return Refuse(L"{} meets a field that is not numeric", x);
    nField += nWidth;
    if (!m_bColumns || slot.m_nLength == 0) continue;
    if (nLength >= 0 && static_cast<size_t>(nLength) != slot.m_nLength) return Fail(L"the X inputs differ in length");
    nLength = static_cast<int64_t>(slot.m_nLength);
  }
  if (nField == nFirst) return Fail(L"no X input is given");
  m_nColumnRows = nLength > 0 ? static_cast<int32_t>(nLength) : 0;
  m_nRow = 0;
  return true;
}

bool LargeIn2TableAtom::Compute() {
  for (size_t i = 0; i < m_slots.size(); ++i)
    if (m_slots[i].m_kind == SSlot::kNumbers && !KeepsLength(kX[i], m_slots[i].m_nLength)) return false;
  bool bWritten = false;
  {
    CTableLock lock(*m_table, *GetOwner());
    bWritten = m_bColumns ? WriteColumns(*m_table) : WriteRow(*m_table, m_nRow++);
  }
  if (!bWritten) return Fail(L"add/set table entry failed");
  return true;
}

bool LargeIn2TableAtom::MakeRow(CShellTable& table, int32_t nRow) {
  if (nRow < table.GetEntryCount()) return true;
  int32_t nNew = 0;
  return table.AppendRows(nNew, 1) && nNew == nRow;
}

bool LargeIn2TableAtom::WriteRow(CShellTable& table, int32_t nRow) {
  if (!MakeRow(table, nRow)) return false;
  int code = 0;
  bool bWritten = true;
  for (size_t i = 0; i < m_slots.size() && bWritten; ++i) {
    const SSlot& slot = m_slots[i];
    const CShellData& value = In(kX[i]);
    if (slot.m_kind == SSlot::kText) {
      bWritten = value.GetType() == CShellData::TypeString && table.SetCellText(nRow, slot.m_nField, *value.GetString(), &code);
    } else if (slot.m_kind == SSlot::kNumbers) {
      const std::span<const double> x = ElementsOf(value);
      for (size_t k = 0; k < x.size() && bWritten; ++k)
        bWritten = table.SetCellNumber(nRow, slot.m_nField + static_cast<int32_t>(k), x[k], &code);
    }
  }
  return bWritten;
}

bool LargeIn2TableAtom::WriteColumns(CShellTable& table) {
  int code = 0;
  bool bWritten = true;
  for (int32_t j = 0; j < m_nColumnRows && bWritten; ++j) {
    bWritten = MakeRow(table, j);
    for (size_t i = 0; i < m_slots.size() && bWritten; ++i) {
      const SSlot& slot = m_slots[i];
      const std::span<const double> x = ElementsOf(In(kX[i]));
      // An empty vector holds its field but writes nothing.
      if (slot.m_kind == SSlot::kNumbers && !x.empty())
        bWritten = table.SetCellNumber(j, slot.m_nField, x[static_cast<size_t>(j)], &code);
    }
  }
  return bWritten;
}

class LargeTable2OutAtom : public AtomOf<LargeTable2OutAtom, TableBlockAtom> {
 public:
  static constexpr const wchar_t* kModes[] = {L"Number", L"Vector", L"Array", L"TArray"};
  // TABLE is taken in Setup; C, NC, R and NR default to the table's extent,
  // so Setup reads them too.
  static constexpr SInputDecl kInputs[] = {
      {L"TABLE", EInputKind::kText, L"name of the extended TABLE item read"},
      {L"MODE", EInputKind::kWord, 0.0, 0.0, 0.0, kModes,
       L"Number: a number per field from row R + the cycles done, so successive rows; Vector: a vector of NR values "
       L"per field; Array: X0 a matrix of NR rows and NC columns; TArray: its transpose"},
      kC.Means(L"first field read, from 0"),
      kNC.Means(L"number of fields read, at most 20 for Number and Vector; not given: up to the last"),
      kR.Means(L"first row read, from 0"),
      kNR.Means(L"number of rows read; not given: up to the last")};
  static constexpr SOutputDecl kOutputs[] = {
      {L"X0", L"field C: a number (Number), a vector (Vector), or the whole block as a matrix (Array, TArray)"},
      {L"X1", kNextOutput}, {L"X2", kNextOutput}, {L"X3", kNextOutput}, {L"X4", kNextOutput}, {L"X5", kNextOutput},
      {L"X6", kNextOutput}, {L"X7", kNextOutput}, {L"X8", kNextOutput}, {L"X9", kNextOutput}, {L"X10", kNextOutput},
      {L"X11", kNextOutput}, {L"X12", kNextOutput}, {L"X13", kNextOutput}, {L"X14", kNextOutput}, {L"X15", kNextOutput},
      {L"X16", kNextOutput}, {L"X17", kNextOutput}, {L"X18", kNextOutput}, {L"X19", kNextOutput}};
  static constexpr SAtomDescription kDescription{
      L"LARGETABLE2OUT", kInputs, kOutputs, L"a block of numeric cells of a TABLE item read onto up to twenty outputs "
      L"each cycle"};
  static constexpr std::array<OutputId, kPortCount> kX = OutputsOf(kOutputs, kPorts);
  static constexpr SPorts kBlock = PortsOf(kInputs, kX, L"read table entry failed");

  LargeTable2OutAtom() : AtomOf(kBlock) {}
};

}  // namespace

void RegisterLargeTableAtoms() {
  RegisterAtom<LargeIn2TableAtom>();
  RegisterAtom<LargeTable2OutAtom>();
}
