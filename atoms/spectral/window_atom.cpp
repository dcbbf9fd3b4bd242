// WINDOW: a window of n values, or each frame multiplied by the window of
// its length, with the window's noise gain.

#include <algorithm>
#include <vector>

#include "atoms/spectral/spectral_atoms.h"
#include "dsp/kit/window_functions.h"
#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "spu/kit_atom.h"

namespace {

// The window is made once, in Setup, and its values are final from then on. For a number X, Setup
// also writes both outputs and Compute has nothing left to do; for a vector X, Compute multiplies
// each frame by the stored window.
class WindowAtom : public AtomOf<WindowAtom, KitAtom> {
 public:
  // The default 0 of C lies outside each range its text gives, so leaving C out selects the
  // fallbacks: -0.16, 8 or 3, by shape.
  static constexpr SInputDecl kInputs[] = {
      {L"X", EInputKind::kNumeric,
       L"a number n: Y is the window of n values; a vector: Y is X times the window of its length; 3 or more values"},
      {L"TYP", EInputKind::kWord, kWindowHanning, 0.0, 0.0, kWindowNameWords, L"is no window name", L"window shape"},
      {L"C", EInputKind::kNumber, 0.0,
       L"shape parameter: Blackman alpha -C (0 < C <= 0.25, else -0.16), Kaiser beta (above 0, else 8), Gaussian a "
       L"(0 < C < 20, else 3); the others ignore it"},
      {L"MODE", EInputKind::kSwitch, 1.0,
       L"yes: the window is multiplied by its noise gain K, so that windowed noise keeps its power"}};
  static constexpr SOutputDecl kOutputs[] = {
      {L"Y", L"the window, or the windowed frame"},
      {L"K", L"noise gain of the window: the factor that restores a random signal's power after windowing"}};
  static constexpr SAtomDescription kDescription{
      L"WINDOW", kInputs, kOutputs, L"a window function, or each frame multiplied by it, with the window's noise gain",
      L"Every window is symmetric: `w[k] = f(k / (n - 1))` for k = 0 .. n - 1, the form of numpy's `hanning(n)`, "
      L"`hamming(n)`, `blackman(n)` (C not in 0 to 0.25), `bartlett(n)` and `kaiser(n, C)` (8 when C is not above "
      L"0), which give the same values. With MODE yes (the default) Y is that window times K; give MODE no for the "
      L"plain window. K is `sqrt(sum r^2 / sum (w r)^2)` over the same n pseudo-random numbers on every call, "
      L"`r_k = ((s_k // 65536) % 32768) / 32767` with `s_k = (1103515245 s_(k-1) + 12345) mod 2^32` and s_0 = 1."};
  // The ids are found by name at compile time, so reordering the tables needs no change here,
  // while renaming an entry does. The tables must stay declared above these lines.
  static constexpr InputId kX = InputOf(kInputs, L"X");
  static constexpr InputId kTyp = InputOf(kInputs, L"TYP");
  static constexpr InputId kC = InputOf(kInputs, L"C");
  static constexpr InputId kMode = InputOf(kInputs, L"MODE");
  static constexpr OutputId kY = OutputOf(kOutputs, L"Y");
  static constexpr OutputId kK = OutputOf(kOutputs, L"K");

 protected:
  bool Setup() override {
    const CShellData* pX = Value(kX);
    if (IsEmptyValue(pX)) return Refuse(L"{} missing", kX);
    m_bApply = pX->GetType() == CShellData::TypeVector;
    // A vector counts by its rows, a number by its integer part, so 512.9 asks for 512 values.
    const double n = m_bApply ? pX->GetRows() : SaturatedTrunc(pX->GetScalar());
    // Written as a negated range test, this refuses a NaN as well, and the cast below meets only
    // values an int32_t holds.
    if (!(n >= 3 && n <= (1 << 24))) return Refuse(L"{} is no length of 3 to 16777216", kX);
    m_n = static_cast<int32_t>(n);
    // The buffer must hold ones before MakeWindow gets it; the tests prepare their expected
    // windows the same way.
    m_window.assign(static_cast<size_t>(m_n), 1.0);
    // MODE decides only whether the gain goes into the window; K reports it in both cases.
    const double gain = MakeWindow(Word(kTyp), Switch(kMode) ? 1 : 0, m_window.data(), m_n, Number(kC));
    const std::span<double> y = ShapeVector(kY, m_n);
    if (y.empty()) return Refuse(L"{} cannot be made", kY);
    if (!m_bApply) std::copy(m_window.begin(), m_window.end(), y.begin());
    ShapeScalar(kK, gain);
    return true;
  }

  bool Compute() override {
    if (!m_bApply) return true;
    // This check has to precede the loop, which indexes the frame and the window by the length
    // fixed in Setup.
    if (!KeepsLength(kX, m_window.size())) return false;
    const std::span<const double> x = ElementsOf(In(kX));
    const std::span<double> y = ElementsOf(Out(kY));
    for (size_t i = 0; i < y.size(); ++i) y[i] = x[i] * m_window[i];
    return true;
  }

 private:
  bool m_bApply = false;  // X a vector: Y is X times the window
  int32_t m_n = 0;
  // Already includes the noise gain when MODE is yes, so Compute must not apply K again.
  std::vector<double> m_window;
};

}  // namespace

void RegisterWindowAtom() { RegisterAtom<WindowAtom>(); }
