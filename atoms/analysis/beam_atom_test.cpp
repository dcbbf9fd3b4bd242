#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "atoms/analysis/array_atoms_test_support.h"
#include "spu/atom_test_harness.h"
#include "spu/wave_test_support.h"

namespace beam_atom_test {

using Complex = std::complex<double>;

constexpr double kRate = 8000.0;

// BEAM over a recording of `channels` channels: a block of 100 frames from
// frame 10, read 5 samples on, into a spectrum of 128 (more than the block
// holds: the rest counts as 0).
struct SBeam {
  std::vector<float> m_frames;
  CAtomHarness m_h{L"BEAM"};
  SBeam(int nx, int ny, std::vector<float> frames) : m_frames(std::move(frames)) {
    m_h.AddOwnedItem(L"w", CShellWave::kTypeCode, MakeWave(nx * ny, kRate, m_frames));
    m_h.SetConstant(L"SIGNAL", std::wstring(L"w"));
    const std::pair<const wchar_t*, double> numbers[] = {
        {L"START", 10}, {L"LENGTH", 100}, {L"OFFSET", 5}, {L"NX", nx},      {L"NY", ny},     {L"NOX", 1},
        {L"NOY", 1},    {L"NSPEC", 128},  {L"ISPEC", 5},  {L"DX", 0.2},     {L"DY", 0.2},    {L"DOX", 0.1},
        {L"DOY", 0.1},  {L"Z", 1.0},      {L"C", 340.0},  {L"OUTTYP", 0.0}, {L"WTYPE", 0.0}};
    for (const auto& [name, value] : numbers) m_h.SetConstant(name, value);
  }
  double Datr() { return m_h.Output(L"DATR").GetElement(0, 0); }
  double Dati() { return m_h.Output(L"DATI").GetElement(0, 0); }
};

std::vector<float> Signal(int channels, int length) {
  std::vector<float> frames(static_cast<size_t>(channels * length));
  for (size_t k = 0; k < frames.size(); ++k)
    frames[k] = static_cast<float>(std::sin(0.37 * static_cast<double>(k)) + 0.2 * std::cos(0.05 * static_cast<double>(k * k % 97)));
  return frames;
}

TEST_F(AnalysisAtoms, BeamWritesTheImaginaryPartToDatrAndTheRealPartToDati) {
  // One microphone under the one point: no delay, gain 1. The bin of the
  // windowed block from frame 10 + 5; the block's last sample has no
  // neighbour to interpolate with and counts as 0, as do those past it.
  SBeam b(1, 1, Signal(1, 200));
  ASSERT_TRUE(b.m_h.Prepare());
  ASSERT_EQ(b.m_h.Run(1), 1);
  Complex x = 0.0;
  for (int n = 0; n + 5 <= 98; ++n)
    x += 2.0 * std::sin(std::numbers::pi * n / 128) * static_cast<double>(b.m_frames[static_cast<size_t>(15 + n)]) *
         std::polar(1.0, -2.0 * std::numbers::pi * 5 * n / 128);
  EXPECT_NEAR(b.Datr(), x.imag(), 1e-9);
  EXPECT_NEAR(b.Dati(), x.real(), 1e-9);
  // OUTTYP 3: the magnitude and atan2(imaginary, real).
  b.m_h.SetConstant(L"OUTTYP", 3.0);
  ASSERT_EQ(b.m_h.Run(1), 1);
  EXPECT_NEAR(b.Datr(), std::abs(x), 1e-9);
  EXPECT_NEAR(b.Dati(), std::atan2(x.imag(), x.real()), 1e-12);
}

TEST_F(AnalysisAtoms, BeamShadesTheMicrophonesWithWtypeOne) {
  // Two microphones at x = -0.1 and 0.1, a quarter of the array's width
  // (2 x 0.2) off the centre: shading weighs both with exp(-1/2).
  SBeam b(2, 1, Signal(2, 200));
  ASSERT_TRUE(b.m_h.Prepare());
  ASSERT_EQ(b.m_h.Run(1), 1);
  const double plain = b.Datr();
  ASSERT_NE(plain, 0.0);
  b.m_h.SetConstant(L"WTYPE", 1.0);
  ASSERT_EQ(b.m_h.Run(1), 1);
  EXPECT_NEAR(b.Datr(), std::exp(-0.5) * plain, 1e-12 * std::abs(plain));
}

TEST_F(AnalysisAtoms, BeamCyclesAllocateNothing) {
  SPointSource source;
  SBeam b(2, 2, source.Frames(400, kRate));
  b.m_h.SetConstant(L"NOX", 5.0);
  b.m_h.SetConstant(L"NOY", 4.0);
  ASSERT_TRUE(b.m_h.Prepare());
  EXPECT_TRUE(b.m_h.RunSteady(4, [&](int n) { b.m_h.SetConstant(L"Z", 0.5 + 0.1 * n); }));
  EXPECT_EQ(b.m_h.Output(L"DATR").GetRows(), 5);
  EXPECT_EQ(b.m_h.Output(L"DATR").GetColumns(), 4);
}

TEST_F(AnalysisAtoms, BeamRefusesABinOutsideTheSpectrumAndMissingInputs) {
  struct SCase {
    const char* m_pszName;
    const wchar_t* m_pszInput;
    double m_value;  // NaN: a text
    const wchar_t* m_pszError;
  };
  const SCase cases[] = {
      {"bin 0", L"ISPEC", 0.0, L"atom BEAM, invalid input value for input ISPEC (must be 1 to 63)"},
      {"bin 64", L"ISPEC", 64.0, L"atom BEAM, invalid input value for input ISPEC (must be 1 to 63)"},
      {"text C", L"C", NAN, L"atom BEAM, C is no number"},
      {"text WTYPE", L"WTYPE", NAN, L"atom BEAM, WTYPE is no integer"},
  };
  for (const SCase& c : cases) {
    SBeam b(1, 1, Signal(1, 200));
    // A text is refused at preparation; a bin is checked by the cycle.
    const bool bText = std::isnan(c.m_value);
    if (bText) b.m_h.SetConstant(c.m_pszInput, std::wstring(L"x"));
    else b.m_h.SetConstant(c.m_pszInput, c.m_value);
    ASSERT_EQ(b.m_h.Prepare(), !bText) << c.m_pszName;
    if (!bText) {
      EXPECT_EQ(b.m_h.Run(1), 0) << c.m_pszName;
    }
    EXPECT_EQ(b.m_h.Error(), c.m_pszError) << c.m_pszName;
  }
  SBeam wrongGrid(1, 1, Signal(1, 200));
  wrongGrid.m_h.SetConstant(L"NY", 2.0);
  EXPECT_FALSE(wrongGrid.m_h.Prepare());
  EXPECT_EQ(wrongGrid.m_h.Error(), L"atom BEAM, NX x NY differs from the channel count of SIGNAL");
  SBeam hugeSpectrum(1, 1, Signal(1, 200));
  hugeSpectrum.m_h.SetConstant(L"NSPEC", 2147483648.0);
  EXPECT_FALSE(hugeSpectrum.m_h.Prepare());
  EXPECT_EQ(hugeSpectrum.m_h.Error(), L"atom BEAM, NSPEC out of range 1 to 16777216");
}

}  // namespace
