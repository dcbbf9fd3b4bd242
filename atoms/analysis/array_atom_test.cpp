#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

#include "atoms/analysis/array_atoms_test_support.h"
#include "spu/atom_test_harness.h"
#include "spu/wave_test_support.h"

namespace array_atom_test {

using Complex = std::complex<double>;

constexpr double kRate = 8000.0;
constexpr int kSpec = 64, kHop = 48, kLength = 400;

// A 2 x 2 array hearing a source at 1000 Hz, bin 8 of 64 at 8000 Hz.
struct SArray {
  SPointSource m_source;
  std::vector<float> m_frames;
  CAtomHarness m_h{L"ARRAY"};
  explicit SArray(int nspec = kSpec, int frames = 8) {
    m_source.m_x0 = 0.03;
    m_source.m_y0 = -0.08;
    m_frames = m_source.Frames(kLength, kRate);
    m_h.AddOwnedItem(L"w", CShellWave::kTypeCode, MakeWave(4, kRate, m_frames));
    m_h.SetConstant(L"SIGNAL", std::wstring(L"w"));
    const std::pair<const wchar_t*, double> numbers[] = {
        {L"HOPSIZE", kHop}, {L"FRAMES", frames}, {L"NX", 2},    {L"NY", 2},     {L"NKX", 5},   {L"NKY", 5},
        {L"NOX", 2},        {L"NOY", 2},         {L"NSPEC", nspec}, {L"ISPEC", 8}, {L"DX", 0.1}, {L"DY", 0.1},
        {L"DKX", 4.0},      {L"DKY", 4.0},       {L"DOX", 0.1}, {L"DOY", 0.1},  {L"Z", 0.0},   {L"C", 340.0},
        {L"ICOMP", 1},      {L"OUTTYP", 0}};
    for (const auto& [name, value] : numbers) m_h.SetConstant(name, value);
    m_h.Feed(L"TASK").SetScalar(0.0);
  }
  // Runs one cycle of the task; true when it was processed.
  bool Task(int task) { return m_h.Run(1, [&](int) { m_h.Feed(L"TASK").SetScalar(task); }) == 1; }
  // The measured cross-spectrum X_j conj(X_i) / N^2 of the bin, averaged
  // over the frames (samples past the end 0), by the plain sum.
  Complex Measured(int i, int j, int bin, int frames) const {
    Complex sum = 0.0;
    for (int f = 0; f < frames; ++f) {
      Complex xi = 0.0, xj = 0.0;
      for (int k = 0; k < kSpec && f * kHop + k < kLength; ++k) {
        const auto at = static_cast<size_t>((f * kHop + k) * 4);
        const Complex turn = std::polar(1.0, -2.0 * std::numbers::pi * bin * k / kSpec);
        xi += static_cast<double>(m_frames[at + static_cast<size_t>(i)]) * turn;
        xj += static_cast<double>(m_frames[at + static_cast<size_t>(j)]) * turn;
      }
      sum += xj * std::conj(xi) / double(kSpec * kSpec);
    }
    return sum / double(frames);
  }
};

TEST_F(AnalysisAtoms, ArrayTaskThreeAtZEqualZeroGivesTheMeasuredMatrix) {
  // Eight frames at a hop of 48: the last runs past the end (zeros).
  SArray a;
  ASSERT_TRUE(a.m_h.Prepare());
  const CShellData& psdr = a.m_h.Output(L"PSDR");
  EXPECT_EQ(psdr.GetRows(), kSpec);
  EXPECT_EQ(psdr.GetColumns(), kSpec);
  ASSERT_TRUE(a.Task(0));
  ASSERT_TRUE(a.Task(1));
  ASSERT_TRUE(a.Task(3));
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      const Complex expected = a.Measured(i, j, 8, 8);
      EXPECT_NEAR(psdr.GetElement(i, j), expected.real(), 1e-9 * std::abs(expected)) << i << " " << j;
      EXPECT_NEAR(a.m_h.Output(L"PSDI").GetElement(i, j), expected.imag(), 1e-9 * std::abs(expected));
    }
  EXPECT_EQ(psdr.GetElement(4, 0), 0.0);  // beyond M x M nothing is written

  // OUTTYP 3: the magnitude and the angle atan2(real, imaginary).
  a.m_h.SetConstant(L"OUTTYP", 3.0);
  ASSERT_TRUE(a.Task(3));
  const Complex s = a.Measured(0, 1, 8, 8);
  EXPECT_NEAR(psdr.GetElement(0, 1), std::abs(s), 1e-9 * std::abs(s));
  EXPECT_NEAR(a.m_h.Output(L"PSDI").GetElement(0, 1), std::atan2(s.real(), s.imag()), 1e-9);

  // A second TASK 1 averages over all sixteen blocks since the TASK 0: the
  // same frames again leave the average as it was.
  a.m_h.SetConstant(L"OUTTYP", 0.0);
  ASSERT_TRUE(a.Task(1));
  ASSERT_TRUE(a.Task(3));
  EXPECT_NEAR(psdr.GetElement(2, 3), a.Measured(2, 3, 8, 8).real(), 1e-9 * std::abs(a.Measured(2, 3, 8, 8)));
}

TEST_F(AnalysisAtoms, ArrayPointSourceHasOneDominantComponent) {
  SArray a;
  ASSERT_TRUE(a.m_h.Prepare());
  // Nothing decomposed yet: the output field is 0.
  ASSERT_TRUE(a.Task(2));
  EXPECT_EQ(a.m_h.Output(L"DATR").GetElement(0, 0), 0.0);
  ASSERT_TRUE(a.Task(1));
  ASSERT_TRUE(a.Task(2));
  // PSDR, PSDI row i: sqrt(lambda_i) times component i of every
  // eigenvector, so row i carries lambda_i. A point source: the last row
  // holds the trace of the matrix, the others next to nothing.
  double trace = 0.0;
  for (int m = 0; m < 4; ++m) trace += a.Measured(m, m, 8, 8).real();
  auto rowPower = [&](int i) {
    double sum = 0.0;
    for (int j = 0; j < 4; ++j)
      sum += std::pow(a.m_h.Output(L"PSDR").GetElement(i, j), 2) + std::pow(a.m_h.Output(L"PSDI").GetElement(i, j), 2);
    return sum;
  };
  EXPECT_NEAR(rowPower(3), trace, 1e-6 * trace);
  for (int i = 0; i < 3; ++i) EXPECT_LT(rowPower(i), 1e-6 * trace) << i;
  // The strongest component's field reaches the output grid.
  EXPECT_NE(a.m_h.Output(L"DATR").GetElement(1, 1), 0.0);

  // A bin outside 1 .. N/2 - 1 is not decomposed: the last decomposition stays.
  const double before = a.m_h.Output(L"PSDR").GetElement(3, 2);
  a.m_h.SetConstant(L"ISPEC", 32.0);
  ASSERT_TRUE(a.Task(2));
  EXPECT_EQ(a.m_h.Output(L"PSDR").GetElement(3, 2), before);
}

TEST_F(AnalysisAtoms, ArrayCyclesAllocateNothing) {
  SArray a;
  ASSERT_TRUE(a.m_h.Prepare());
  const int tasks[] = {0, 1, 2, 3, 1, 2, 0, 1, 3};
  EXPECT_TRUE(a.m_h.RunSteady(9, [&](int n) { a.m_h.Feed(L"TASK").SetScalar(tasks[n]); }));
}

TEST_F(AnalysisAtoms, ArrayRefusesBadTasksAndInputs) {
  struct SCase {
    const char* m_pszName;
    int m_nTask;
    const wchar_t* m_pszInput;  // set to a text, or none
    double m_icomp;
    const wchar_t* m_pszError;
  };
  const SCase cases[] = {
      {"task 4", 4, nullptr, 1, L"atom ARRAY, invalid input value for input TASK (must be 0,1,2 or 3)"},
      {"task -1", -1, nullptr, 1, L"atom ARRAY, invalid input value for input TASK (must be 0,1,2 or 3)"},
      {"ICOMP 0", 2, nullptr, 0, L"atom ARRAY, invalid input value for input ICOMP (must be 1 to 4)"},
      {"ICOMP 5", 2, nullptr, 5, L"atom ARRAY, invalid input value for input ICOMP (must be 1 to 4)"},
  };
  for (const SCase& c : cases) {
    SArray a;
    a.m_h.SetConstant(L"ICOMP", c.m_icomp);
    if (c.m_pszInput) a.m_h.SetConstant(c.m_pszInput, std::wstring(L"x"));
    ASSERT_TRUE(a.m_h.Prepare()) << c.m_pszName;
    EXPECT_FALSE(a.Task(c.m_nTask)) << c.m_pszName;
    EXPECT_EQ(a.m_h.Error(), c.m_pszError) << c.m_pszName;
  }
  // A text where a number is due is refused before the cycles that read it.
  for (const auto& [pszInput, pszError] : {std::pair{L"C", L"atom ARRAY, C is no number"},
                                           std::pair{L"ICOMP", L"atom ARRAY, ICOMP is no integer"}}) {
    SArray text;
    text.m_h.SetConstant(pszInput, std::wstring(L"x"));
    EXPECT_FALSE(text.m_h.Prepare());
    EXPECT_EQ(text.m_h.Error(), pszError);
  }
  // TASK 3 needs no ICOMP.
  SArray noComponent;
  noComponent.m_h.SetConstant(L"ICOMP", 0.0);
  ASSERT_TRUE(noComponent.m_h.Prepare());
  EXPECT_TRUE(noComponent.Task(3));

  // PSDR and PSDI hold NSPEC x NSPEC values, the components M x M.
  SArray shortSpectrum(3);
  EXPECT_FALSE(shortSpectrum.m_h.Prepare());
  EXPECT_EQ(shortSpectrum.m_h.Error(), L"atom ARRAY, NSPEC is below the channel count of SIGNAL");
  // Sizes read from inputs are bounded: by 2^24, and the frames by the signal.
  const std::tuple<const wchar_t*, double, const wchar_t*> refusals[] = {
      {L"NX", 3.0, L"atom ARRAY, NX x NY differs from the channel count of SIGNAL"},
      {L"HOPSIZE", 0.0, L"atom ARRAY, HOPSIZE out of range 1 to inf"},
      {L"NSPEC", 2147483648.0, L"atom ARRAY, NSPEC out of range 1 to 16777216"},
      {L"FRAMES", 2147483648.0, L"atom ARRAY, FRAMES frames HOPSIZE apart reach past the end of SIGNAL"},
  };
  for (const auto& [pszInput, value, pszError] : refusals) {
    SArray refused;
    refused.m_h.SetConstant(pszInput, value);
    EXPECT_FALSE(refused.m_h.Prepare());
    EXPECT_EQ(refused.m_h.Error(), pszError);
  }
}

}  // namespace
