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
#include "spu/output_write.h"

namespace {

constexpr const wchar_t* kDataPorts[] = {L"X0", L"X1", L"X2", L"X3", L"X4", L"X5", L"X6", L"X7", L"X8", L"X9"};
constexpr int kDataPortCount = 10;

class Table2OutAtom : public AtomOf<Table2OutAtom, KitAtom> {
 public:
  static constexpr const wchar_t* kModes[] = {L"Number", L"Vector", L"Array", L"TArray", L"Rows", L"Columns"};
  // TABLE is taken in Setup; C, NC, R and NR default to the table's extent,
  // so Setup reads them too.
  static constexpr SInputDecl kInputs[] = {
      {L"TABLE"}, {L"MODE", EInputKind::kWord, 0.0, 0.0, 0.0, kModes, L"is no known word"},
      {L"C"},     {L"NC"},
      {L"R"},     {L"NR"}};
  static constexpr SAtomDescription kDescription{L"TABLE2OUT", kInputs, kDataPorts};
  static constexpr InputId kTable = InputOf(kInputs, L"TABLE");
  static constexpr InputId kMode = InputOf(kInputs, L"MODE");
  static constexpr InputId kC = InputOf(kInputs, L"C");
  static constexpr InputId kNc = InputOf(kInputs, L"NC");
  static constexpr InputId kR = InputOf(kInputs, L"R");
  static constexpr InputId kNr = InputOf(kInputs, L"NR");
  static constexpr std::array<OutputId, kDataPortCount> kX = OutputsOf(kDataPorts, kDataPorts);
  enum Mode : int32_t { kNumber, kVector, kArray, kTArray, kRows, kColumns };

 protected:
  bool Setup() override;
  bool Compute() override;

 private:
  ItemShare<CShellTable> m_table;
  int32_t m_nMode = kNumber;
  int32_t m_nC = 0, m_nNC = 0, m_nR = 0, m_nNR = 0;
};

bool Table2OutAtom::Setup() {
  if (IsTrial()) return true;
  if (!m_table.Take(*this, Value(kTable))) return Fail(L"TABLE names no extended TABLE item");
  m_nMode = Word(kMode);
  const int fields = m_table->GetFieldCount(false);
  if (!ReadInteger(Value(kC), 0, &m_nC) || !ReadInteger(Value(kNc), fields - m_nC, &m_nNC)) return Fail(L"C or NC is no integer");
  if (m_nC < 0 || m_nNC < 1 || m_nNC > fields - m_nC) return Fail(L"C and NC name no fields of TABLE");
  if ((m_nMode == kNumber || m_nMode == kVector) && m_nNC > kDataPortCount) return Fail(L"NC out of range 1 to 10");
  if (!m_table->AreFieldsNumeric(m_nC, m_nNC)) return Fail(L"the fields C to C+NC-1 are not all numeric");
  const int entries = m_table->GetEntryCount();
  if (!ReadInteger(Value(kR), 0, &m_nR) || !ReadInteger(Value(kNr), entries - m_nR, &m_nNR)) return Fail(L"R or NR is no integer");
  if (m_nR < 0 || m_nNR < 1 || m_nNR > entries - m_nR) return Fail(L"R and NR name no rows of TABLE");

  bool bShaped = true;
  switch (m_nMode) {
    case kNumber:
      for (int k = 0; k < m_nNC; ++k) ShapeScalar(kX[static_cast<size_t>(k)]);
      break;
    case kVector:
      for (int k = 0; k < m_nNC && bShaped; ++k) bShaped = !ShapeVector(kX[static_cast<size_t>(k)], m_nNR).empty();
      break;
    case kArray:
      bShaped = ShapeMatrix(kX[0], m_nNR, m_nNC);
      break;
    case kTArray:
      bShaped = ShapeMatrix(kX[0], m_nNC, m_nNR);
      break;
    case kRows:
      bShaped = !ShapeVector(kX[0], m_nNC).empty();
      break;
    default:
      bShaped = !ShapeVector(kX[0], m_nNR).empty();
      break;
  }
  if (!bShaped) return Fail(L"the outputs cannot be shaped");
  return true;
}

bool Table2OutAtom::Compute() {
  const int n = GetOwner()->GetRunCount(false);
  bool bRead = true;
  {
    CTableLock lock(*m_table, *GetOwner());
    const CShellTable& table = *m_table;
    auto cell = [&](int row, int field, double* pValue) {
      return bRead = bRead && table.GetCellNumber(row, field, pValue);
    };
    switch (m_nMode) {
      case kNumber:
        for (int k = 0; k < m_nNC && bRead; ++k) {
          double v = 0.0;
          if (cell(m_nR + n, m_nC + k, &v)) WriteScalar(Out(kX[static_cast<size_t>(k)]), v);
        }
        break;
      case kVector:
        for (int k = 0; k < m_nNC && bRead; ++k) {
          double* p = ElementsOf(Out(kX[static_cast<size_t>(k)])).data();
          for (int j = 0; j < m_nNR && cell(m_nR + j, m_nC + k, p + j);) ++j;
        }
        break;
      case kArray:
        for (int k = 0; k < m_nNC && bRead; ++k) {
          double* p = WriteColumn(Out(kX[0]), k);
          for (int j = 0; j < m_nNR && cell(m_nR + j, m_nC + k, p + j);) ++j;
        }
        break;
      case kTArray:
        for (int j = 0; j < m_nNR && bRead; ++j) {
          double* p = WriteColumn(Out(kX[0]), j);
          for (int k = 0; k < m_nNC && cell(m_nR + j, m_nC + k, p + k);) ++k;
        }
        break;
      case kRows: {
        double* p = ElementsOf(Out(kX[0])).data();
        for (int k = 0; k < m_nNC && cell(m_nR + n, m_nC + k, p + k);) ++k;
        break;
      }
      default: {
        double* p = ElementsOf(Out(kX[0])).data();
        for (int j = 0; j < m_nNR && cell(m_nR + j, m_nC + n, p + j);) ++j;
        break;
      }
    }
  }
  if (!bRead) return Fail(L"get table entry data failed");
  return true;
}

class In2TableAtom : public AtomOf<In2TableAtom, KitAtom> {
 public:
  // TABLE is taken and C checked against its fields in Setup; an X input is
  // a number, a vector or a text, and any other value is passed over.
  static constexpr SInputDecl kInputs[] = {
      {L"TABLE"}, {L"C"},  {L"MODE", EInputKind::kSwitch, 0.0},
      {L"X0"},    {L"X1"}, {L"X2"}, {L"X3"}, {L"X4"}, {L"X5"}, {L"X6"}, {L"X7"}, {L"X8"}, {L"X9"}};
  static constexpr SAtomDescription kDescription{L"IN2TABLE", kInputs, {}};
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
  int32_t m_nRow = 0;
  int32_t m_nColumnRows = 0;  // rows per step in column mode; 0 in row mode
};

bool In2TableAtom::Setup() {
  if (IsTrial()) return true;
  if (!m_table.Take(*this, Value(kTable))) return Fail(L"TABLE names no extended TABLE item");
  const int fields = m_table->GetFieldCount(false);
  if (!ReadInteger(Value(kC), 0, &m_nC) || m_nC < 0 || m_nC >= fields) return Fail(L"C names no field of TABLE");
  const bool bColumns = Switch(kMode);
  int32_t nField = m_nC;
  int32_t nVectorRows = 0;
  for (int32_t i = 0; i < kDataPortCount; ++i) {
    const InputId x = kX[static_cast<size_t>(i)];
    const CShellData* pValue = Value(x);
    const int type = pValue ? pValue->GetType() : CShellData::TypeEmpty;
    // Wired to an output that gives nothing (a channel the WAVE item lacks).
    if (type == CShellData::TypeEmpty && InputAt(x.m_nIndex + 1)->IsConnected())
      return Fail(L"X" + std::to_wstring(i) + L" has no value");
    if (type == CShellData::TypeScalar || type == CShellData::TypeVector) {
      const auto n = static_cast<int32_t>(ElementsOf(*pValue).size());
      const int32_t nFields = bColumns ? 1 : n;
      // In column mode vectors must agree in length; a scalar fills every row.
      if (bColumns && type == CShellData::TypeVector) {
        if (nVectorRows && n != nVectorRows) return Fail(L"the X vectors differ in length");
        nVectorRows = n;
      }
      if (nField + nFields > fields || !m_table->AreFieldsNumeric(nField, nFields)) return Fail(L"an X input meets a field that is not numeric");
      nField += nFields;
    } else if (type == CShellData::TypeString && !bColumns) {
      if (nField >= fields || !m_table->AreFieldsText(nField, 1)) return Fail(L"a text X input meets a field that is not text");
      ++nField;
    }
  }
  if (nField == m_nC) return Fail(L"no X input is given");
  m_nColumnRows = bColumns ? std::max(nVectorRows, 1) : 0;
  m_nRow = 0;
  return true;
}

bool In2TableAtom::Compute() {
  bool bWritten = true;
  {
    CTableLock lock(*m_table, *GetOwner());
    CShellTable& table = *m_table;
    int code = 0;
    const int32_t nRows = m_nColumnRows ? m_nColumnRows : m_nRow + 1;
    if (nRows > table.GetEntryCount()) {
      int32_t first = 0;
      const int32_t nMissing = nRows - table.GetEntryCount();
      bWritten = table.AppendRows(first, nMissing) && first + nMissing == nRows;
    }
    const int32_t nFirstRow = m_nColumnRows ? 0 : m_nRow;
    for (int32_t row = nFirstRow; row < nRows && bWritten; ++row) {
      int32_t nField = m_nC;
      for (int32_t i = 0; i < kDataPortCount && bWritten; ++i) {
        const CShellData& value = In(kX[static_cast<size_t>(i)]);
        switch (value.GetType()) {
          case CShellData::TypeString:
            if (!m_nColumnRows) bWritten = table.SetCellText(row, nField++, *value.GetString(), &code);
            break;
          case CShellData::TypeScalar:
            bWritten = table.SetCellNumber(row, nField++, value.GetScalar(), &code);
            break;
          case CShellData::TypeVector: {
            const std::span<const double> x = ElementsOf(value);
            if (m_nColumnRows) {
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
  if (!m_nColumnRows) ++m_nRow;
  if (!bWritten) return Fail(L"set table entry data failed");
  return true;
}

}  // namespace

void RegisterTableAtoms() {
  RegisterAtom<Table2OutAtom>();
  RegisterAtom<In2TableAtom>();
}
