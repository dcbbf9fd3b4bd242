// DELTA and DELTADELTA rewrite a numeric table in place: every field of
// every entry becomes its first- or second-order regression coefficient over
// the 2N + 1 entries centred on it; the N entries at each end, which have no
// full window, become 0 or are removed.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "atoms/analysis/analysis_atoms.h"
#include "atoms/analysis/mixture_model.h"
#include "spu/atom_registry.h"
#include "spu/kit_atom.h"

namespace {

// The two atoms differ only in DeltaSize's bound: the second order has
// offsets up to N = 7. Declared outside the template, so that the port
// look-ups are constant expressions for every compiler.
constexpr SInputDecl kTableInput{
    L"InTable", EInputKind::kText,
    L"name of a TABLE item of numbers, one entry per frame (e.g. MFCC rows); each field is rewritten in place"};
constexpr const wchar_t* kSizeMeaning =
    L"half width N of the regression window of 2N + 1 entries; must be given (DELTA: 1 or more, DELTADELTA: 1 to 7)";
constexpr SInputDecl kDeleteZeroesInput{
    L"DeleteZeroes", EInputKind::kInteger, 0.0,
    L"1: the N entries at each end, which have no full window, are removed; otherwise they become 0"};
constexpr SInputDecl kDeltaInputs[] = {
    kTableInput,
    {L"DeltaSize", EInputKind::kInteger, kRequired, 1.0, std::numeric_limits<double>::infinity(), kSizeMeaning},
    kDeleteZeroesInput};
constexpr SInputDecl kDeltaDeltaInputs[] = {
    kTableInput, {L"DeltaSize", EInputKind::kInteger, kRequired, 1.0, 7.0, kSizeMeaning}, kDeleteZeroesInput};
constexpr InputId kIn = InputOf(kDeltaInputs, L"InTable");
constexpr InputId kSize = InputOf(kDeltaInputs, L"DeltaSize");
constexpr InputId kDeleteZeroes = InputOf(kDeltaInputs, L"DeleteZeroes");
static_assert(InputOf(kDeltaDeltaInputs, L"DeltaSize").m_nIndex == kSize.m_nIndex);

template <bool bSecondOrder>
class DeltaAtom : public AtomOf<DeltaAtom<bSecondOrder>, KitAtom> {
 public:
  static constexpr const auto& kInputs = bSecondOrder ? kDeltaDeltaInputs : kDeltaInputs;
  static constexpr SAtomDescription kDescription{
      bSecondOrder ? L"DELTADELTA" : L"DELTA", kInputs, {},
      bSecondOrder ? L"second-order regression (acceleration) of every field of a table over 2N + 1 entries, in place"
                   : L"first-order regression (slope) of every field of a table over 2N + 1 entries, in place"};

 protected:
  bool Setup() override {
    if (this->IsTrial()) return true;
    if (!TakeNumericTable(*this, m_table, this->Value(kIn)))
      return this->Refuse(L"{} names no table with a numeric first field", kIn);
    m_nSize = this->Integer(kSize);
    if (m_table->GetEntryCount() < 2 * static_cast<int64_t>(m_nSize) + 1)
      return this->Refuse(L"{} has fewer than 2 {} + 1 entries", kIn, kSize);
    m_bDeleteZeroes = this->Integer(kDeleteZeroes) == 1;
    // The second-order offsets are the integer parts of N(N + 1) / 3.
    static constexpr double kOffsets[] = {0.0, 0.0, 2.0, 4.0, 6.0, 10.0, 14.0, 18.0};
    m_weights.assign(static_cast<size_t>(2 * m_nSize + 1), 0.0);
    double sum = 0.0;
    for (int k = -m_nSize; k <= m_nSize; ++k) {
      const double w = bSecondOrder ? static_cast<double>(k * k) - kOffsets[m_nSize] : k;
      m_weights[static_cast<size_t>(k + m_nSize)] = w;
      sum += w * w;
    }
    m_dInverseSum = 1.0 / sum;
    return true;
  }

  bool Compute() override {
    ReadTableMatrix(*m_table, *this->GetOwner(), m_source);
    const int entries = m_source.Rows(), fields = m_source.Columns(), n = m_nSize;
    const int first = m_bDeleteZeroes ? n : 0;
    m_result.Resize(std::max(m_bDeleteZeroes ? entries - 2 * n : entries, 0), fields);
    for (int f = 0; f < fields; ++f) {
      const double* x = m_source.Column(f);
      for (int t = n; t < entries - n; ++t) {
        double sum = 0.0;
        for (int k = -n; k <= n; ++k) sum += m_weights[static_cast<size_t>(k + n)] * x[t + k];
        m_result.At(t - first, f) = m_dInverseSum * sum;
      }
    }
    if (!WriteTableMatrix(*m_table, *this->GetOwner(), m_result)) return this->Fail(L"set table entry data failed");
    return true;
  }

 private:
  ItemShare<CShellTable> m_table;
  CTableMatrix m_source, m_result;
  std::vector<double> m_weights;
  double m_dInverseSum = 1.0;
  int32_t m_nSize = 1;
  bool m_bDeleteZeroes = false;
};

}  // namespace

void RegisterDeltaAtoms() {
  RegisterAtom<DeltaAtom<false>>();
  RegisterAtom<DeltaAtom<true>>();
}
