// DCTRANS: the orthonormal discrete cosine transform of a vector per cycle,
// forwards, backwards, or as a low-pass or high-pass smoother.

#include <algorithm>
#include <vector>

#include "atoms/spectral/spectral_atoms.h"
#include "dsp/vec/dct.h"
#include "dsp/vec/status.h"
#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "spu/kit_atom.h"

namespace {

// The order must match kDirections, because the word chosen for DIR is compared with these values
// as an index.
enum EDirection { kForward, kInverse, kLowpass, kHighpass };
constexpr const wchar_t* kDirections[] = {L"Forward", L"Inverse", L"Lowpass", L"Highpass"};

// N sets the inverse transform's length: bounded so that a slip cannot ask
// for gigabytes.
constexpr double kMaxCount = 1 << 20;

// Setup fixes the lengths and sizes the two work buffers; Compute then reuses them in every cycle
// and relies on X keeping its length.
class DcTransAtom : public AtomOf<DcTransAtom, KitAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"X", EInputKind::kVector, L"the values, n of them: samples, or coefficients for Inverse; keeps its length"},
      {L"DIR", EInputKind::kWord, kForward, 0.0, 0.0, kDirections,
       L"Forward (DCT-II), Inverse (DCT-III), Lowpass or Highpass (forward, coefficients cleared, back)"},
      {L"N", EInputKind::kInteger, 0.0, -kMaxCount, kMaxCount, {}, L"is no integer of at most 1048576",
       L"coefficients: Forward keeps the first N, Inverse uses the first N (or pads to N above n), Lowpass keeps "
       L"the first N, Highpass clears them; 0 or below: all"}};
  static constexpr SOutputDecl kOutputs[] = {
      {L"Y", L"the orthonormal transform (N values for Forward with N below n), or the smoothed values"}};
  static constexpr SAtomDescription kDescription{
      L"DCTRANS", kInputs, kOutputs, L"the orthonormal discrete cosine transform of a vector, or a low-pass or "
      L"high-pass smoothing by it"};
  static constexpr InputId kX = InputOf(kInputs, L"X");
  static constexpr InputId kDir = InputOf(kInputs, L"DIR");
  static constexpr InputId kN = InputOf(kInputs, L"N");
  static constexpr OutputId kY = OutputOf(kOutputs, L"Y");

 protected:
  bool Setup() override {
    const CShellData* pX = Value(kX);
    if (IsEmptyValue(pX)) return Refuse(L"{} missing", kX);
    m_nInput = ElementsOf(*pX).size();
    m_direction = Word(kDir);
    // A negative N becomes 0, which stands for all coefficients from here on.
    m_count = static_cast<size_t>(std::max(Integer(kN), 0));
    const size_t n = m_nInput;
    const size_t count = m_count;
    const bool bCounted = count > 0 && count < n;
    // Only Inverse can lengthen the transform: 9 coefficients with N = 18 give M = 18, while
    // Forward with N = 30 stays at 9.
    m_nTransform = m_direction == kInverse && count > n ? count : n;
    // Forward with n = 9 and N = 3 still transforms all 9 values; only the output is shortened to
    // 3.
    const size_t nOutput = m_direction == kForward && bCounted ? count : m_nTransform;
    if (ShapeVector(kY, static_cast<int32_t>(nOutput)).empty()) return Refuse(L"{} is empty", kX);
    if (m_dct.Init(m_nTransform) != vec::kOk) return Refuse(L"{} is too long to transform", kX);
    m_first.assign(m_nTransform, 0.0);
    m_second.assign(m_nTransform, 0.0);
    return true;
  }

  bool Compute() override {
    // Must come before the copy below, as a longer X would run past the end of m_first.
    if (!KeepsLength(kX, m_nInput)) return false;
    const std::span<const double> x = ElementsOf(In(kX));
    std::copy(x.begin(), x.end(), m_first.begin());
    // Pads with zeros when Inverse has N above n; otherwise M equals n and nothing is filled.
    std::fill(m_first.begin() + static_cast<ptrdiff_t>(m_nInput), m_first.end(), 0.0);
    // Coefficients from `from` on are cleared (before `to`).
    auto clear = [](std::vector<double>& v, size_t from, size_t to) {
      std::fill(v.begin() + static_cast<ptrdiff_t>(from), v.begin() + static_cast<ptrdiff_t>(to), 0.0);
    };
    const size_t count = m_count;
    // With N at or above M nothing is cut, so both smoothers return X, Highpass included, instead
    // of clearing everything.
    const bool bCut = count > 0 && count < m_nTransform;
    const std::vector<double>* pResult = &m_second;
    switch (m_direction) {
      case kForward: m_dct.Forward(m_first, m_second); break;
      case kInverse:
        // With n = 9 and N = 3, coefficients 3 to 8 are zeroed and the transform keeps its 9
        // points.
        if (count > 0 && count < m_nInput) clear(m_first, count, m_nInput);
        m_dct.Inverse(m_first, m_second);
        break;
      // Both smoothers: transform, clear one side of coefficient N, transform back. The way back
      // overwrites the input copy in m_first, so the result pointer has to move there.
      default:
        m_dct.Forward(m_first, m_second);
        if (bCut && m_direction == kLowpass) clear(m_second, count, m_nTransform);
        if (bCut && m_direction == kHighpass) clear(m_second, 0, count);
        m_dct.Inverse(m_second, m_first);
        pResult = &m_first;
    }
    const std::span<double> y = ElementsOf(Out(kY));
    // The length of Y decides how much is taken, which is where Forward drops the coefficients
    // from N on.
    std::copy_n(pResult->begin(), y.size(), y.begin());
    return true;
  }

 private:
  size_t m_nInput = 0;      // X's length, fixed at preparation
  size_t m_nTransform = 0;  // the transform's length M
  // An EDirection value, held as the index of the word.
  int32_t m_direction = kForward;
  size_t m_count = 0;  // N, 0 when not above 0
  vec::Dct m_dct;
  // X padded to M on entry, and the smoothed values at the end for Lowpass and Highpass.
  std::vector<double> m_first;
  // What the first transform delivers: the result for Forward and Inverse, the coefficients to be
  // cleared for the smoothers.
  std::vector<double> m_second;
};

}  // namespace

void RegisterDctAtom() { RegisterAtom<DcTransAtom>(); }
