// Every family of elementary atoms refuses a bad preparation with a text of
// its own, in the one format "atom KEYWORD, what"; a value of the wrong kind
// is refused unless the atom's own rule reads it as another, which it logs.

#include "atoms/elementary/elementary_atoms_test_support.h"

namespace {

using RefusedPrepares = ElementaryAtoms;

// Each row gives the keyword, the values fed, the inputs set to a text, and the whole message
// expected. Changing the wording of a refusal in an atom therefore means changing its row here.
TEST_F(RefusedPrepares, LeaveTheAtomsOwnText) {
  // Where several inputs are bad, the row also fixes which one is named: MIX lacks both factors
  // but reports KA, and RESAMPLE with two unknown items reports WI, which it opens before WO. The
  // size rows lie beyond their limits: 2147483648 is one more than a 32-bit signed integer holds,
  // 2e6 taps exceed 1048576, and an FPB of 2^20 times a NUM of 64 is already 67108864 before S is
  // counted, against a limit of 16777216.
  const SRefusal cases[] = {
      {L"ABS", {}, {}, L"atom ABS, A missing"},
      {L"ADD", {{L"A", Sc(1)}, {L"B", Vec({1, 2})}}, {}, L"atom ADD, B is a vector but A is none"},
      {L"DIV", {{L"A", Vec({1, 2, 3})}, {L"B", Vec({1, 2})}}, {}, L"atom DIV, B differs from A in length"},
      {L"LOG", {{L"A", Vec({1})}}, {{L"B", L"ten"}}, L"atom LOG, B is no number or vector"},
      {L"DOT", {{L"A", Vec({1, 2})}, {L"B", Sc(1)}}, {}, L"atom DOT, B is not of A's kind"},
      {L"MIX", {{L"A", Vec({1, 2})}, {L"B", Vec({1, 2})}}, {}, L"atom MIX, KA missing"},
      {L"EXSTAT", {{L"X", Vec({1, 2})}, {L"NORM", Sc(2)}}, {}, L"atom EXSTAT, NORM out of range 0 to 1"},
      {L"EXSTAT", {{L"X", Sc(1)}}, {}, L"atom EXSTAT, neither X nor PX is a vector"},
      {L"SELECTAB", {{L"B", Sc(1)}}, {{L"A", L"a"}}, L"atom SELECTAB, A is no number or vector"},
      {L"MASKABC", {{L"A", Vec({1, 2})}, {L"B", Sc(1)}}, {}, L"atom MASKABC, C missing"},
      {L"AVR", {{L"X", Sc(1)}}, {{L"TYP", L"cubic"}},
       L"atom AVR, TYP is none of Linear/Exponential/Minimum/Maximum: cubic"},
      {L"ZEROCROSS", {{L"X", Sc(1)}}, {}, L"atom ZEROCROSS, X is no vector"},
      {L"ASIGIN", {}, {{L"SIG", L"nowave"}}, L"atom ASIGIN, SIG names no readable WAVE item"},
      {L"RSIGIN", {{L"L", Sc(2)}}, {{L"SIG", L"nowave"}}, L"atom RSIGIN, L is no integer of 4 or more"},
      {L"SIGOUT", {}, {{L"SIG", L"nowave"}}, L"atom SIGOUT, SIG names no writable WAVE item"},
      {L"MIXALL", {}, {}, L"atom MIXALL, no X input is a vector, or the vectors differ in length"},
      {L"RESAMPLE", {}, {{L"WI", L"nowave"}, {L"WO", L"nowave"}}, L"atom RESAMPLE, WI names no readable WAVE item"},
      {L"RESAMPLE", {}, {{L"WI", L"in"}, {L"WO", L"out"}, {L"NBL", L"many"}}, L"atom RESAMPLE, NBL is no integer"},
      {L"RESAMPLE", {{L"M", Sc(2e6)}}, {{L"WI", L"in"}, {L"WO", L"out"}},
       L"atom RESAMPLE, M at most 1048576"},
      {L"MIXALL", {{L"X1", Vec({1, 2})}}, {{L"MODE", L"sum"}}, L"atom MIXALL, MODE is no integer"},
      {L"TABLE2OUT", {}, {{L"TABLE", L"notable"}}, L"atom TABLE2OUT, TABLE names no extended TABLE item"},
      {L"IN2TABLE", {}, {{L"TABLE", L"notable"}}, L"atom IN2TABLE, TABLE names no extended TABLE item"},
      {L"WAVEIN", {{L"L", Sc(16)}, {L"S", Sc(20)}}, {}, L"atom WAVEIN, S out of range 4 to L"},
      {L"WAVEIN", {{L"SR", Sc(0)}}, {}, L"atom WAVEIN, SR out of range 1 to inf"},
      {L"WAVEOUT", {}, {}, L"atom WAVEOUT, neither X1 nor X2 is a vector"},
      {L"WAVEOUT", {{L"X1", Sc(1)}}, {}, L"atom WAVEOUT, neither X1 nor X2 is a vector"},
      // Sizes read from inputs are bounded.
      {L"WAVEIN", {{L"L", Sc(2147483648.0)}}, {}, L"atom WAVEIN, L out of range 16 to 16777216"},
      {L"WAVEIN", {{L"FPB", Sc(1 << 20)}, {L"NUM", Sc(64)}}, {}, L"atom WAVEIN, FPB x S x NUM is above 16777216"},
      {L"WAVEOUT", {{L"X1", Vec({1, 2})}, {L"FPB", Sc(1 << 30)}}, {},
       L"atom WAVEOUT, FPB x NUM x the length of X1 is above 16777216"},
  };
  ExpectRefusals(cases);
}

// A value the atom's own rule reads as another passes, with one line in the log.
TEST_F(RefusedPrepares, SpareTheValuesTheAtomReadsAsOthers) {
  // Both rows feed a number where a vector belongs. EXSTAT takes such a PX as not given and weighs
  // each position 1. WAVEOUT passes here only because X2 is a vector; the same X1 alone is refused
  // in the table above.
  const struct {
    const wchar_t* m_pszKeyword;
    std::map<std::wstring, SOperandValue> m_fed;
    const wchar_t* m_pszLog;
  } cases[] = {
      {L"EXSTAT", {{L"X", Vec({1, 2})}, {L"PX", Sc(1)}}, L"atom EXSTAT, PX is no vector: 1 read as nothing"},
      {L"WAVEOUT", {{L"X1", Sc(1)}, {L"X2", Vec({1, 2})}}, L"atom WAVEOUT, X1 is no vector: 1 read as nothing"},
  };
  for (const auto& c : cases) {
    CAtomHarness h(c.m_pszKeyword);
    for (const auto& [name, value] : c.m_fed) FeedValue(h, name.c_str(), value);
    // A failure prints the atom's own refusal text, which tells which input was turned down.
    ASSERT_TRUE(h.Prepare()) << h.Error();
    // The whole log is compared, so a missing line, a second one or a different wording fails the
    // test.
    EXPECT_EQ(h.LogLines(), std::vector<std::wstring>{c.m_pszLog});
  }
}

}  // namespace
