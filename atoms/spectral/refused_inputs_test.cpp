// A spectral atom refuses a parameter of the wrong kind at preparation,
// naming the input, where it once read it as its default.

#include <map>

#include "atoms/spectral/spectral_atoms_test_support.h"

namespace {

struct SRefusedInput {
  const wchar_t* m_pszKeyword;
  std::map<std::wstring, SOperandValue> m_fed;
  std::map<std::wstring, std::wstring> m_texts;
  const wchar_t* m_pszError;
};

using RefusedInputs = SpectralAtoms;

TEST_F(RefusedInputs, NameTheInputAndWhy) {
  const std::vector<double> frame(64, 1.0);
  const SOperandValue x = {frame, true};
  const SRefusedInput cases[] = {
      {L"SPECTRUM", {{L"X", x}}, {{L"PMV", L"zero"}}, L"atom SPECTRUM, PMV is no number"},
      {L"SPECTRUM", {{L"X", x}}, {{L"C", L"one"}}, L"atom SPECTRUM, C is no number"},
      {L"CEPSTRUM", {{L"X", Vec({1, 2, 3})}}, {{L"I", L"first"}}, L"atom CEPSTRUM, I is no number"},
      {L"LPSPECTRUM", {{L"X", x}}, {{L"D", L"high"}}, L"atom LPSPECTRUM, D is no number"},
      {L"DENOISE1", {{L"X", Vec({1, 2, 3})}}, {{L"O", L"loud"}}, L"atom DENOISE1, O is no number"},
      {L"XCORR", {{L"A", Vec({1, 2})}, {L"B", Sc(1)}}, {}, L"atom XCORR, B is no vector"},
  };
  for (const SRefusedInput& c : cases) {
    CAtomHarness h(c.m_pszKeyword);
    ASSERT_TRUE(h.IsValid()) << testing::PrintToString(c.m_pszKeyword);
    for (const auto& [name, value] : c.m_fed) FeedValue(h, name.c_str(), value);
    for (const auto& [name, text] : c.m_texts) ASSERT_TRUE(h.SetConstant(name.c_str(), text));
    EXPECT_FALSE(h.Prepare()) << testing::PrintToString(c.m_pszKeyword);
    EXPECT_EQ(h.Error(), c.m_pszError);
  }
}

}  // namespace
