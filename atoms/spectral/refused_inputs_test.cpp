// A spectral atom refuses a parameter of the wrong kind at preparation,
// naming the input, where it once read it as its default.

#include "atoms/spectral/spectral_atoms_test_support.h"

namespace {

using RefusedInputs = SpectralAtoms;

TEST_F(RefusedInputs, NameTheInputAndWhy) {
  const std::vector<double> frame(64, 1.0);
  const SOperandValue x = {frame, true};
  const SRefusal cases[] = {
      {L"SPECTRUM", {{L"X", x}}, {{L"PMV", L"zero"}}, L"atom SPECTRUM, PMV is no number"},
      {L"SPECTRUM", {{L"X", x}}, {{L"C", L"one"}}, L"atom SPECTRUM, C is no number"},
      {L"CEPSTRUM", {{L"X", Vec({1, 2, 3})}}, {{L"I", L"first"}}, L"atom CEPSTRUM, I is no number"},
      {L"LPSPECTRUM", {{L"X", x}}, {{L"D", L"high"}}, L"atom LPSPECTRUM, D is no number"},
      {L"DENOISE1", {{L"X", Vec({1, 2, 3})}}, {{L"O", L"loud"}}, L"atom DENOISE1, O is no number"},
      {L"XCORR", {{L"A", Vec({1, 2})}, {L"B", Sc(1)}}, {}, L"atom XCORR, B is no vector"},
  };
  ExpectRefusals(cases);
}

}  // namespace
