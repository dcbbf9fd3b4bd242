/*
 * Runs SELECTAB and MASKABC through a harness and compares output Y, preparation results and log
 * lines with expected values. Two tables of cases cover the choice per element, and further tests
 * cover operand shapes and selectors that name no word. Each harness gets its operands and
 * selector before Prepare, because shapes and constants are settled there, and cycles run only
 * afterwards.
 */
#include <limits>

#include "atoms/elementary/elementary_atoms_test_support.h"

namespace {

using SelectionAtoms = ElementaryAtoms;

// The selector as a constant: a text, a number, or none.
struct SSelector {
  const wchar_t* m_pszText = nullptr;
  // Negative means no number; words are indexed from 0, so 0 has to remain a usable selector.
  double m_number = -1;
};

// Text wins over a number. With neither, the input is left unset and its declared default of 0
// selects the first word.
void SetSelector(CAtomHarness& h, const wchar_t* pszInput, const SSelector& selector) {
  if (selector.m_pszText) h.SetConstant(pszInput, std::wstring(selector.m_pszText));
  else if (selector.m_number >= 0) h.SetConstant(pszInput, selector.m_number);
}

// Keywords may be shortened and in lower case: "m" fits both MINIMUM and MAXIMUM and takes the
// earlier one, so {1, 5} against 3 gives {1, 3}. The number 1 picks B, while 7 lies past the four
// words and gives A.
TEST_F(SelectionAtoms, SelectAbChoosesPerSelector) {
  struct SCase {
    SOperandValue m_a, m_b;
    SSelector m_sel;
    std::vector<double> m_y;
  } const cases[] = {
      {Vec({1, 5}), Sc(3), {L"MINIMUM"}, {1, 3}},
      {Vec({1, 5}), Sc(3), {L"m"}, {1, 3}},
      {Vec({1, 5}), Sc(3), {L"MAXIMUM"}, {3, 5}},
      {Vec({1, 5}), Sc(3), {L"B"}, {3, 3}},
      {Vec({1, 5}), Sc(3), {L"A"}, {1, 5}},
      {Vec({1, 5}), Sc(3), {}, {1, 5}},
      {Vec({1, 5}), Sc(3), {L"X"}, {1, 5}},
      {Vec({1, 5}), Sc(3), {nullptr, 7}, {1, 5}},
      {Vec({1, 5}), Sc(3), {nullptr, 1}, {3, 3}},
      {Vec({1, 5}), Vec({4, 2}), {L"MIN"}, {1, 2}},
      {Vec({1, 5}), Vec({4, 2}), {L"MAX"}, {4, 5}},
      {Vec({1, 5}), Vec({4, 2}), {L"b"}, {4, 2}},
      {Sc(2), Sc(2), {L"MINIMUM"}, {2}},
      {Sc(2), Sc(9), {L"MAXIMUM"}, {9}},
  };
  for (const SCase& c : cases) {
    CAtomHarness h(L"SELECTAB");
    FeedValue(h, L"A", c.m_a);
    FeedValue(h, L"B", c.m_b);
    SetSelector(h, L"SEL", c.m_sel);
    ASSERT_TRUE(h.Prepare());
    ASSERT_TRUE(h.RunSteady(3));
    EXPECT_EQ(ValuesOf(h.Output(L"Y")), c.m_y) << testing::PrintToString(c.m_sel.m_pszText ? c.m_sel.m_pszText : L"");
  }
}

// With A {1, 2, 3}, B {3, 2, 1} and C {7, 8, 9}, ">" holds only for 3 > 1, so Y is {1, 2, 9}. A
// NaN in A fails the comparison and is passed on.
TEST_F(SelectionAtoms, MaskAbcTakesCWhereTheComparisonHolds) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct SCase {
    SOperandValue m_a, m_b, m_c;
    const wchar_t* m_pszCond;
    std::vector<double> m_y;
  } const cases[] = {
      {Vec({1, 2, 3}), Sc(2), Sc(0), L">=", {1, 0, 0}},
      {Vec({1, 2, 3}), Sc(2), Sc(0), L"<", {0, 2, 3}},
      {Vec({1, 2, 3}), Sc(2), Sc(0), L"<=", {0, 0, 3}},
      {Vec({1, 2, 3}), Sc(2), Sc(0), L">", {1, 2, 0}},
      {Vec({1, 2, 3}), Vec({3, 2, 1}), Vec({7, 8, 9}), L">", {1, 2, 9}},
      {Vec({1, 2, 3}), Sc(2), Vec({7, 8, 9}), L"<=", {7, 8, 3}},
      {Vec({nan, 1}), Sc(2), Sc(0), L"<=", {nan, 0}},
      {Sc(1), Sc(2), Sc(5), L"<", {5}},
      {Sc(1), Sc(2), Sc(5), L"?", {5}},
  };
  for (const SCase& c : cases) {
    CAtomHarness h(L"MASKABC");
    FeedValue(h, L"A", c.m_a);
    FeedValue(h, L"B", c.m_b);
    FeedValue(h, L"C", c.m_c);
    h.SetConstant(L"COND", std::wstring(c.m_pszCond));
    ASSERT_TRUE(h.Prepare());
    ASSERT_TRUE(h.RunSteady(3));
    // A plain == on the vectors would fail the NaN case, as NaN is unequal to itself.
    EXPECT_TRUE(SameValues(ValuesOf(h.Output(L"Y")), c.m_y)) << testing::PrintToString(c.m_pszCond);
  }
}

// Y takes its shape from A, so a scalar A leaves no room for a vector's elements. In the second
// half B is scalar too, which pins the refusal on C.
TEST_F(SelectionAtoms, AScalarAWithAVectorOperandFailsPreparation) {
  CAtomHarness select(L"SELECTAB");
  FeedValue(select, L"A", Sc(1));
  FeedValue(select, L"B", Vec({1, 2}));
  EXPECT_FALSE(select.Prepare());
  CAtomHarness mask(L"MASKABC");
  FeedValue(mask, L"A", Sc(1));
  FeedValue(mask, L"B", Sc(1));
  FeedValue(mask, L"C", Vec({1, 2}));
  EXPECT_FALSE(mask.Prepare());
}

// A selector that names no word counts as the first word, at preparation
// and in a cycle alike; a constant one is logged once.
TEST_F(SelectionAtoms, ASelectorOfNoWordCountsAsTheFirstAndIsLoggedOnce) {
  const struct {
    const wchar_t* m_pszKeyword;
    const wchar_t* m_pszInput;
    SSelector m_selector;
    const wchar_t* m_pszLog;
  } cases[] = {
      {L"SELECTAB", L"SEL", {L"X"}, L"atom SELECTAB, SEL is none of A/B/MINIMUM/MAXIMUM: X read as A"},
      {L"SELECTAB", L"SEL", {nullptr, 7}, L"atom SELECTAB, SEL is none of A/B/MINIMUM/MAXIMUM: 7 read as A"},
      {L"MASKABC", L"COND", {L"?"}, L"atom MASKABC, COND is none of </>/<=/>=: ? read as <"},
  };
  for (const auto& c : cases) {
    CAtomHarness h(c.m_pszKeyword);
    // SELECTAB has no input C, so only MASKABC is fed one.
    for (const wchar_t* pszOperand : {L"A", L"B", L"C"})
      if (std::wstring(pszOperand) != L"C" || std::wstring(c.m_pszKeyword) == L"MASKABC")
        FeedValue(h, pszOperand, Vec({1, 5}));
    SetSelector(h, c.m_pszInput, c.m_selector);
    ASSERT_TRUE(h.Prepare());
    ASSERT_EQ(h.Run(3), 3);
    // Comparing the whole log after three cycles also catches a message repeated per cycle.
    EXPECT_EQ(h.LogLines(), std::vector<std::wstring>{c.m_pszLog});
  }
  CAtomHarness h(L"SELECTAB");
  FeedValue(h, L"A", Vec({1, 5}));
  FeedValue(h, L"B", Sc(3));
  // A fed selector, unlike a constant, can change between cycles without a new Prepare. Y going
  // from {3, 3} to {1, 5} shows that it is read in Compute.
  h.Feed(L"SEL").SetString(L"B");
  ASSERT_TRUE(h.Prepare());
  ASSERT_EQ(h.Run(1), 1);
  EXPECT_EQ(ValuesOf(h.Output(L"Y")), (std::vector<double>{3, 3}));
  h.Feed(L"SEL").SetString(L"X");
  ASSERT_EQ(h.Run(1), 1);
  EXPECT_EQ(ValuesOf(h.Output(L"Y")), (std::vector<double>{1, 5}));
  // The fallback of a fed selector leaves no message, in contrast to the constants above.
  EXPECT_TRUE(h.LogLines().empty());
}

}  // namespace
