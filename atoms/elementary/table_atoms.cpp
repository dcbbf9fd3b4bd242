// TABLE2OUT reads numeric cells of a TABLE item onto its outputs; IN2TABLE
// writes its inputs into a TABLE item, a row per cycle or a block of rows.
// Both keep a share of the table while they live and hold its lock, with
// the circuit as owner, during each transfer.

#include <algorithm>
#include <vector>

#include "items/table/shell_table.h"
#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "spu/checked_atom.h"
#include "atoms/elementary/elementary_atoms.h"
#include "spu/item_share.h"
#include "spu/output_write.h"

namespace {

constexpr const wchar_t* kDataPorts[] = {L"X0", L"X1", L"X2", L"X3", L"X4", L"X5", L"X6", L"X7", L"X8", L"X9"};
constexpr int kDataPortCount = 10;

// The table's lock for the circuit (nested locking by the circuit is
// harmless), held for one transfer.
class CTableLock {
 public:
  CTableLock(CShellTable& table, const AtomBase& atom)
      : m_table(table), m_bHeld(table.Lock(LockOwnerOf(*atom.GetOwner()), false)) {}
  ~CTableLock() { m_table.Unlock(m_bHeld); }
  CTableLock(const CTableLock&) = delete;
  CTableLock& operator=(const CTableLock&) = delete;

 private:
  CShellTable& m_table;
  bool m_bHeld;
};

class Table2OutAtom : public AtomOf<Table2OutAtom, CheckedAtom> {
 public:
  static constexpr SInputSpec kInputs[] = {{L"TABLE"}, {L"MODE"}, {L"C"}, {L"NC"}, {L"R"}, {L"NR"}};
  static constexpr const wchar_t* kModes[] = {L"Number", L"Vector", L"Array", L"TArray", L"Rows", L"Columns"};
  static constexpr SAtomDescription kDescription{L"TABLE2OUT", kInputs, kDataPorts};
  enum Mode : int32_t { kNumber, kVector, kArray, kTArray, kRows, kColumns };

  bool Compute() override;

 protected:
  bool PrepareInputs() override;

 private:
  ItemShare<CShellTable> m_table;
  int32_t m_nMode = kNumber;
  int32_t m_nC = 0, m_nNC = 0, m_nR = 0, m_nNR = 0;
};

bool Table2OutAtom::PrepareInputs() {
  if (!m_table.Take(*this, InputValue(1))) return Fail(L"TABLE names no extended TABLE item");
  if (!ReadKeyword(InputValue(2), kModes, kNumber, &m_nMode)) return Fail(L"MODE is no known word");
  const int fields = m_table->GetFieldCount(false);
  if (!ReadInteger(InputValue(3), 0, &m_nC) || !ReadInteger(InputValue(4), fields - m_nC, &m_nNC)) return Fail(L"C or NC is no integer");
  if (m_nC < 0 || m_nNC < 1 || m_nNC > fields - m_nC) return Fail(L"C and NC name no fields of TABLE");
  if ((m_nMode == kNumber || m_nMode == kVector) && m_nNC > kDataPortCount) return Fail(L"NC out of range 1 to 10");
  if (!m_table->AreFieldsNumeric(m_nC, m_nNC)) return Fail(L"the fields C to C+NC-1 are not all numeric");
  const int entries = m_table->GetEntryCount();
  if (!ReadInteger(InputValue(5), 0, &m_nR) || !ReadInteger(InputValue(6), entries - m_nR, &m_nNR)) return Fail(L"R or NR is no integer");
  if (m_nR < 0 || m_nNR < 1 || m_nNR > entries - m_nR) return Fail(L"R and NR name no rows of TABLE");

  auto shape = [&](int k, auto write) {
    CSPOut* pOutput = OutputAt(k + 1);
    if (!pOutput->Lock()) return Fail(L"an output cannot be written");
    const bool bDone = write(pOutput->GetValue());
    pOutput->Unlock(false);
    return bDone;
  };
  auto vector = [](int n) {
    return [n](CShellData& value) {
      double* p = WriteVector(value, n);
      if (p) std::fill_n(p, n, 0.0);
      return p != nullptr;
    };
  };
  auto matrix = [](int rows, int columns) {
    return [rows, columns](CShellData& value) { return WriteMatrix(value, rows, columns); };
  };
  bool bShaped = true;
  switch (m_nMode) {
    case kNumber:
      for (int k = 0; k < m_nNC; ++k) SetOutputScalar(*this, k + 1, 0.0);
      break;
    case kVector:
      for (int k = 0; k < m_nNC && bShaped; ++k) bShaped = shape(k, vector(m_nNR));
      break;
    case kArray:
      bShaped = shape(0, matrix(m_nNR, m_nNC));
      break;
    case kTArray:
      bShaped = shape(0, matrix(m_nNC, m_nNR));
      break;
    case kRows:
      bShaped = shape(0, vector(m_nNC));
      break;
    default:
      bShaped = shape(0, vector(m_nNR));
      break;
  }
  if (!bShaped) return Fail(L"the outputs cannot be shaped");
  return true;
}

bool Table2OutAtom::Compute() {
  const int n = GetOwner()->GetRunCount(false);
  bool bRead = true;
  {
    CTableLock lock(*m_table, *this);
    const CShellTable& table = *m_table;
    auto cell = [&](int row, int field, double* pValue) {
      return bRead = bRead && table.GetCellNumber(row, field, pValue);
    };
    switch (m_nMode) {
      case kNumber:
        for (int k = 0; k < m_nNC && bRead; ++k) {
          double v = 0.0;
          if (cell(m_nR + n, m_nC + k, &v)) WriteScalar(Out(k), v);
        }
        break;
      case kVector:
        for (int k = 0; k < m_nNC && bRead; ++k) {
          double* p = ElementsOf(Out(k)).data();
          for (int j = 0; j < m_nNR && cell(m_nR + j, m_nC + k, p + j);) ++j;
        }
        break;
      case kArray:
        for (int k = 0; k < m_nNC && bRead; ++k) {
          double* p = WriteColumn(Out(0), k);
          for (int j = 0; j < m_nNR && cell(m_nR + j, m_nC + k, p + j);) ++j;
        }
        break;
      case kTArray:
        for (int j = 0; j < m_nNR && bRead; ++j) {
          double* p = WriteColumn(Out(0), j);
          for (int k = 0; k < m_nNC && cell(m_nR + j, m_nC + k, p + k);) ++k;
        }
        break;
      case kRows: {
        double* p = ElementsOf(Out(0)).data();
        for (int k = 0; k < m_nNC && cell(m_nR + n, m_nC + k, p + k);) ++k;
        break;
      }
      default: {
        double* p = ElementsOf(Out(0)).data();
        for (int j = 0; j < m_nNR && cell(m_nR + j, m_nC + n, p + j);) ++j;
        break;
      }
    }
  }
  if (!bRead) return Fail(L"get table entry data failed");
  return true;
}

class In2TableAtom : public AtomOf<In2TableAtom, CheckedAtom> {
 public:
  static constexpr SInputSpec kInputs[] = {{L"TABLE"}, {L"C"}, {L"MODE"}, {L"X0"}, {L"X1"}, {L"X2"}, {L"X3"}, {L"X4"}, {L"X5"}, {L"X6"}, {L"X7"}, {L"X8"}, {L"X9"}};
  static constexpr SAtomDescription kDescription{L"IN2TABLE", kInputs, {}};
  static constexpr int32_t kFirstData = 3;  // input index of X0

  bool Compute() override;

 protected:
  bool PrepareInputs() override;

 private:
  ItemShare<CShellTable> m_table;
  int32_t m_nC = 0;
  int32_t m_nRow = 0;
  int32_t m_nColumnRows = 0;  // rows per step in column mode; 0 in row mode
};

bool In2TableAtom::PrepareInputs() {
  if (!m_table.Take(*this, InputValue(1))) return Fail(L"TABLE names no extended TABLE item");
  const int fields = m_table->GetFieldCount(false);
  if (!ReadInteger(InputValue(2), 0, &m_nC) || m_nC < 0 || m_nC >= fields) return Fail(L"C names no field of TABLE");
  bool bColumns = false;
  if (!ReadSwitch(InputValue(3), &bColumns)) return Fail(L"MODE is no switch");
  int32_t nField = m_nC;
  int32_t nVectorRows = 0;
  for (int32_t i = 0; i < kDataPortCount; ++i) {
    const CShellData* pValue = InputValue(kFirstData + i + 1);
    const int type = pValue ? pValue->GetType() : CShellData::TypeEmpty;
    // Wired to an output that gives nothing (a channel the WAVE item lacks).
    if (type == CShellData::TypeEmpty && InputAt(kFirstData + i + 1)->IsConnected())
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
    CTableLock lock(*m_table, *this);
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
        const CShellData& value = In(kFirstData + i);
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
