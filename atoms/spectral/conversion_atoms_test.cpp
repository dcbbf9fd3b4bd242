/*
 * Runs UCONV and CCONV through CAtomHarness and compares Y, or the error text, with values worked
 * out beforehand. Most tests are tables of SCase: Give hands each input to the harness, and
 * ExpectConverts prepares the atom, runs a few cycles and checks the type and values of Y. Other
 * tests change an input between cycles, to tell what an atom reads anew from what it fixed at
 * preparation. Refused inputs are checked at preparation, where the reason must match word for
 * word.
 */
#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "atoms/spectral/spectral_atoms_test_support.h"
#include "dsp/numeric/bark_scale.h"
#include "dsp/scales/frequency_scales.h"

namespace {

using ConversionAtoms = SpectralAtoms;

// An input of a case: a number, a vector or a word.
using SInput = std::variant<double, std::vector<double>, std::wstring>;

struct SInputValue {
  const wchar_t* m_pszName;
  SInput m_value;
};

// Numbers and vectors are fed as inputs, words are set as constants. The alternative held by the
// variant decides, so a word input given as a number, such as TYP 9.0, is fed as a number.
void Give(CAtomHarness& h, const SInputValue& input) {
  if (const auto* pNumber = std::get_if<double>(&input.m_value)) h.Feed(input.m_pszName).SetScalar(*pNumber);
  else if (const auto* pVector = std::get_if<std::vector<double>>(&input.m_value))
    FeedVector(h, input.m_pszName, *pVector);
  else h.SetConstant(input.m_pszName, std::get<std::wstring>(input.m_value));
}

// X has to be the first input, because ExpectConverts takes the expected type of Y from it. The
// table of refused inputs leaves m_want empty and does not use it.
struct SCase {
  const wchar_t* m_pszKeyword;
  std::vector<SInputValue> m_inputs;
  std::vector<double> m_want;  // Y's values (one for a number)
};

// Checks the type of Y as well as its values: a number must give a number, a vector a vector. The
// values may differ by 1e-9, as logarithms and powers do not come out exact.
void ExpectConverts(const SCase& c) {
  CAtomHarness h(c.m_pszKeyword);
  for (const SInputValue& input : c.m_inputs) Give(h, input);
  ASSERT_TRUE(h.Prepare()) << h.Error();
  ASSERT_TRUE(h.RunSteady(3));
  const CShellData& y = h.Output(L"Y");
  const bool bScalar = std::holds_alternative<double>(c.m_inputs[0].m_value);
  EXPECT_EQ(y.GetType(), bScalar ? CShellData::TypeScalar : CShellData::TypeVector);
  EXPECT_LE(MaxDifference(ValuesOf(y), c.m_want), 1e-9) << testing::PrintToString(ValuesOf(y));
}

TEST_F(ConversionAtoms, UconvConvertsEveryValueByItsScale) {
  // The Bark and ERB2Hz cases take their expected values from the library functions themselves, so
  // they check that the right function is called, not the scale it implements.
  const double bark = HzToBark(1000.0);
  const SCase cases[] = {
      {L"UCONV", {{L"X", 3.0}}, {3}},
      {L"UCONV", {{L"X", std::vector<double>{1, 2}}, {L"A", 2.0}, {L"B", 1.0}}, {3, 5}},
      {L"UCONV", {{L"X", std::vector<double>{1, 2}}, {L"A", 2.0}}, {2, 4}},
      {L"UCONV", {{L"X", 440.0}, {L"TYP", L"Hz2Cent"}}, {1200 * std::log2(440.0)}},
      {L"UCONV", {{L"X", 880.0}, {L"TYP", L"hz2c"}, {L"A", 440.0}}, {1200}},
      {L"UCONV", {{L"X", 0.0}, {L"TYP", L"Hz2Cent"}}, {kLogFloor}},
      {L"UCONV", {{L"X", std::vector<double>{1200, 0}}, {L"TYP", L"Cent2Hz"}, {L"A", 440.0}}, {880, 440}},
      {L"UCONV", {{L"X", 10.0}, {L"TYP", L"Lin2Log"}}, {20}},
      {L"UCONV", {{L"X", 20.0}, {L"TYP", L"Log2Lin"}}, {10}},
      {L"UCONV", {{L"X", 100.0}, {L"TYP", L"Lin2Log"}, {L"A", 10.0}, {L"B", 10.0}}, {10}},
      {L"UCONV", {{L"X", 1000.0}, {L"TYP", L"Hz2Bark"}}, {bark}},
      {L"UCONV", {{L"X", bark}, {L"TYP", L"Bark2Hz"}}, {BarkToHz(bark)}},
      {L"UCONV", {{L"X", std::vector<double>{0, 700}}, {L"TYP", L"Hz2Mel"}}, {0, 2595 * std::log10(2.0)}},
      {L"UCONV", {{L"X", 2595 * std::log10(2.0)}, {L"TYP", L"Mel2Hz"}}, {700}},
      {L"UCONV", {{L"X", 165.4}, {L"TYP", 9.0}}, {16.7 * std::log10(2.0)}},
      {L"UCONV", {{L"X", 5.0}, {L"TYP", L"ERB2"}}, {ERB2Hz(5.0)}},
  };
  for (const SCase& c : cases) ExpectConverts(c);
}

// Goes through all sixteen pairs of forms with c = 2. A factor other than 1 shows how often it was
// applied: Power to Complex has two steps, so 4 becomes 2 * sqrt(2 * 4), while Power to Power has
// one and gives 8.
TEST_F(ConversionAtoms, CconvChainsTheStepsOfEachFormPair) {
  const double level = std::pow(10.0, 8.0 / 20.0);  // 4 dB delevelled with c = 2
  // 3 + 4i has the magnitude 5, so its power with c = 2 is 4 * 25 = 100.
  const std::vector<double> complexValue{3, 4};
  const std::vector<double> realValue{4};
  struct SPair {
    const wchar_t* m_pszFrom;
    const wchar_t* m_pszTo;
    std::vector<double> m_want;  // with c = 2
  };
  const SPair pairs[] = {
      {L"Complex", L"Complex", {6, 8}},
      {L"Complex", L"Power", {100}},
      {L"Complex", L"LInear", {std::sqrt(200.0)}},
      {L"Complex", L"LOgarithmic", {10 * std::log10(200.0)}},
      {L"Power", L"Complex", {2 * std::sqrt(8.0), 0}},
      {L"Power", L"Power", {8}},
      {L"Power", L"LInear", {std::sqrt(8.0)}},
      {L"Power", L"LOgarithmic", {10 * std::log10(8.0)}},
      {L"LInear", L"Complex", {8, 0}},
      {L"LInear", L"Power", {64}},
      {L"L", L"LInear", {8}},
      {L"LInear", L"lo", {20 * std::log10(8.0)}},
      {L"LOgarithmic", L"Complex", {2 * level, 0}},
      {L"LOgarithmic", L"Power", {4 * level * level}},
      {L"LOgarithmic", L"LInear", {level}},
      {L"LOgarithmic", L"LOgarithmic", {8}},
  };
  for (const SPair& pair : pairs) {
    // Only a Complex input takes the re, im pair; the other forms get the single value 4. The
    // comparison is exact, so the table must spell "Complex" in full.
    const bool bComplex = std::wstring(pair.m_pszFrom) == L"Complex";
    ExpectConverts({L"CCONV",
                    {{L"X", bComplex ? complexValue : realValue},
                     {L"C", 2.0},
                     {L"XTYP", pair.m_pszFrom},
                     {L"YTYP", pair.m_pszTo}},
                    pair.m_want});
  }
}

// Checks the -600 dB floor for powers and amplitudes, a number that stays a number with YTYP
// Complex, and both layouts of complex input. The five-element X with a vector C cannot be pairs:
// 3 and 4 combine to the amplitude 5, -2 and 0 to 2.
TEST_F(ConversionAtoms, CconvShapesAndFloors) {
  const SCase cases[] = {
      {L"CCONV", {{L"X", 0.0}, {L"XTYP", L"Power"}}, {-600}},
      {L"CCONV", {{L"X", 0.0}, {L"XTYP", L"LInear"}}, {-600}},
      {L"CCONV", {{L"X", 3.0}, {L"YTYP", L"Power"}}, {9}},
      {L"CCONV", {{L"X", 4.0}, {L"XTYP", L"Power"}, {L"YTYP", L"Complex"}}, {2}},
      {L"CCONV", {{L"X", std::vector<double>{1, 0, 0, 2, 3, 4, 0, 0}}, {L"YTYP", L"Power"}}, {1, 4, 25, 0}},
      {L"CCONV", {{L"X", std::vector<double>{1, 4, 9}}, {L"C", 1.0}, {L"XTYP", L"P"}, {L"YTYP", L"C"}},
       {1, 0, 2, 0, 3, 0}},
      {L"CCONV",
       {{L"X", std::vector<double>{3, 0, 1, 0, -2}}, {L"C", std::vector<double>{4, 1, 0, 0, 0}}, {L"YTYP", L"LI"}},
       {5, 1, 1, 0, 2}},
      {L"CCONV",
       {{L"X", std::vector<double>{3, 0, 1, 0, -2}}, {L"C", std::vector<double>{4, 1, 0, 0, 0}}, {L"YTYP", L"C"}},
       {3, 4, 0, 1, 1, 0, 0, 0, -2, 0}},
  };
  for (const SCase& c : cases) ExpectConverts(c);
}

TEST_F(ConversionAtoms, ParametersAreReadEachCycle) {
  CAtomHarness h(L"UCONV");
  FeedVector(h, L"X", {1, 2});
  h.Feed(L"A").SetScalar(1.0);
  ASSERT_TRUE(h.Prepare());
  // A takes the cycle number, 0 to 3 over four cycles. Y must end as {1, 2} times 3; the A of 1
  // fed before preparation would leave {1, 2}.
  ASSERT_TRUE(h.RunSteady(4, [&](int n) { h.Feed(L"A").SetScalar(n); }));
  EXPECT_EQ(ValuesOf(h.Output(L"Y")), (std::vector<double>{3, 6}));
}

// Each case must fail in Prepare, before a cycle runs.
TEST_F(ConversionAtoms, BadInputsAreRefusedWithTheReason) {
  const SCase cases[] = {
      {L"UCONV", {{L"X", 1.0}, {L"TYP", L"Hz2Foo"}}, {}},
      {L"UCONV", {{L"X", 1.0}, {L"A", L"one"}}, {}},
      {L"UCONV", {{L"X", 1.0}, {L"B", L"ten"}}, {}},
      {L"CCONV", {{L"X", 1.0}, {L"YTYP", L"dB"}}, {}},
      {L"CCONV", {{L"X", std::vector<double>{1, 2}}, {L"C", std::vector<double>{1, 2}}, {L"XTYP", L"Power"}}, {}},
      {L"CCONV", {{L"X", std::vector<double>{1, 2}}, {L"C", std::vector<double>{1}}}, {}},
      {L"CCONV", {{L"X", std::vector<double>{1}}}, {}},
      {L"CCONV", {{L"X", 1.0}, {L"C", L"two"}}, {}},
      {L"CCONV", {{L"X", 1.0}, {L"C", std::vector<double>{1}}}, {}},
  };
  // reasons[i] belongs to cases[i], so a new case needs its text at the same position. Where an
  // input breaks several rules, the text also fixes which check comes first.
  const wchar_t* const reasons[] = {
      L"atom UCONV, TYP is none of Linear/Hz2Cent/Cent2Hz/Hz2Bark/Bark2Hz/Lin2Log/Log2Lin/Hz2Mel/Mel2Hz/Hz2ERB/ERB2Hz: Hz2Foo",
      L"atom UCONV, A is no number",
      L"atom UCONV, B is no number",
      L"atom CCONV, YTYP is none of Complex/Power/LInear/LOgarithmic: dB",
      L"atom CCONV, C is a vector but XTYP is not Complex",
      L"atom CCONV, C differs from X in length",
      L"atom CCONV, X holds no complex value",
      L"atom CCONV, C is no number or vector",
      L"atom CCONV, C is a vector but X is none",
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    CAtomHarness h(cases[i].m_pszKeyword);
    for (const SInputValue& input : cases[i].m_inputs) Give(h, input);
    EXPECT_FALSE(h.Prepare());
    EXPECT_EQ(h.Error(), reasons[i]);
  }
}

// The outputs are sized at preparation: a later cycle with a longer X would
// read and write past them.
TEST_F(ConversionAtoms, AnInputThatChangesItsLengthFailsTheCycle) {
  for (const wchar_t* pszKeyword : {L"UCONV", L"CCONV"}) {
    CAtomHarness h(pszKeyword);
    FeedVector(h, L"X", {1, 2, 3, 4});
    ASSERT_TRUE(h.Prepare());
    // Cycles 0 and 1 get four values as prepared and cycle 2 gets six, so the run stops there and
    // Run returns 2.
    EXPECT_EQ(h.Run(3, [&](int n) { FeedVector(h, L"X", std::vector<double>(n == 2 ? 6 : 4, 1.0)); }), 2);
    EXPECT_EQ(h.Error(), std::wstring(L"atom ") + pszKeyword + L", X has changed its length");
  }
  // With a vector C the imaginary parts are held to their length as well, while X stays as it was.
  CAtomHarness parts(L"CCONV");
  FeedVector(parts, L"X", {1, 2});
  FeedVector(parts, L"C", {1, 2});
  ASSERT_TRUE(parts.Prepare());
  // Cycle 0 already feeds one value where two were prepared, so no cycle succeeds and Run returns
  // 0.
  EXPECT_EQ(parts.Run(2, [&](int n) { FeedVector(parts, L"C", std::vector<double>(n + 1, 1.0)); }), 0);
  EXPECT_EQ(parts.Error(), L"atom CCONV, C has changed its length");
}

}  // namespace
