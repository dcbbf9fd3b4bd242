// A spectral atom refuses a parameter of the wrong kind at preparation,
// naming the input, unless its own rule reads the value as another, which
// it logs once.

#include "atoms/spectral/spectral_atoms_test_support.h"

namespace {

using RefusedInputs = SpectralAtoms;

TEST_F(RefusedInputs, NameTheInputAndWhy) {
  const SRefusal cases[] = {
      {L"CEPSTRUM", {{L"X", Vec({1, 2, 3})}}, {{L"I", L"first"}}, L"atom CEPSTRUM, I is no number"},
  };
  ExpectRefusals(cases);
}

// A number read each cycle that is no number takes its default; a B of XCORR
// that is no vector leaves A with itself.
TEST_F(RefusedInputs, SpareTheValuesTheAtomReadsAsOthers) {
  const std::vector<double> frame(64, 1.0);
  const SOperandValue x = {frame, true};
  const SRefusal cases[] = {  // m_pszError: the line logged
      {L"SPECTRUM", {{L"X", x}}, {{L"PMV", L"zero"}}, L"atom SPECTRUM, PMV is no scalar: zero read as 0"},
      {L"SPECTRUM", {{L"X", x}}, {{L"C", L"one"}}, L"atom SPECTRUM, C is no scalar: one read as nothing"},
      {L"LPSPECTRUM", {{L"X", x}}, {{L"D", L"high"}}, L"atom LPSPECTRUM, D is no scalar: high read as 0"},
      {L"DENOISE1", {{L"X", x}}, {{L"O", L"loud"}}, L"atom DENOISE1, O is no scalar: loud read as 18"},
      {L"XCORR", {{L"A", Vec({1, 2})}, {L"B", Sc(1)}}, {}, L"atom XCORR, B is no vector: 1 read as nothing"},
  };
  for (const SRefusal& c : cases) {
    CAtomHarness h(c.m_pszKeyword);
    for (const auto& [name, value] : c.m_fed) FeedValue(h, name.c_str(), value);
    for (const auto& [name, text] : c.m_texts) ASSERT_TRUE(h.SetConstant(name.c_str(), text));
    ASSERT_TRUE(h.Prepare()) << h.Error();
    EXPECT_EQ(h.Run(2), 2) << h.Error();
    EXPECT_EQ(h.LogLines(), std::vector<std::wstring>{c.m_pszError});
  }
}

}  // namespace
