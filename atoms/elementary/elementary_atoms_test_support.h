#pragma once

// Helpers of the elementary atoms' tests: operands as scalars or vectors,
// fed to the harness before preparation, and outputs read as lists.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "atoms/elementary/elementary_atoms.h"
#include "spu/atom_registry.h"
#include "spu/atom_test_harness.h"
#include "spu/atom_values.h"

struct SOperandValue {
  std::vector<double> m_values;
  bool m_bVector = false;
};
inline SOperandValue Sc(double v) { return {{v}, false}; }
inline SOperandValue Vec(std::initializer_list<double> v) { return {v, true}; }

// Connects the input to a source holding the value.
inline void FeedValue(CAtomHarness& h, const wchar_t* pszInput, const SOperandValue& value) {
  CShellData& data = h.Feed(pszInput);
  if (value.m_bVector)
    data.SetVectorFrom(static_cast<int>(value.m_values.size()), value.m_values.data());
  else
    data.SetScalar(value.m_values[0]);
}

// Connects the input to a source holding the vector.
inline void FeedVector(CAtomHarness& h, const wchar_t* pszInput, const std::vector<double>& values) {
  h.Feed(pszInput).SetVectorFrom(static_cast<int>(values.size()), values.data());
}

// A preparation that must be refused: the values fed and the texts given,
// and the refusal's text.
struct SRefusal {
  const wchar_t* m_pszKeyword;
  std::map<std::wstring, SOperandValue> m_fed;
  std::map<std::wstring, std::wstring> m_texts;
  const wchar_t* m_pszError;
};

// Prepares each case's atom and checks that it is refused with the text.
inline void ExpectRefusals(std::span<const SRefusal> cases) {
  for (const SRefusal& c : cases) {
    CAtomHarness h(c.m_pszKeyword);
    ASSERT_TRUE(h.IsValid()) << testing::PrintToString(c.m_pszKeyword);
    for (const auto& [name, value] : c.m_fed) FeedValue(h, name.c_str(), value);
    for (const auto& [name, text] : c.m_texts) ASSERT_TRUE(h.SetConstant(name.c_str(), text));
    EXPECT_FALSE(h.Prepare()) << testing::PrintToString(c.m_pszKeyword);
    EXPECT_EQ(h.Error(), c.m_pszError);
    EXPECT_EQ(h.Atom().GetState(), AtomBase::kFailed) << testing::PrintToString(c.m_pszKeyword);
  }
}

inline std::vector<double> ValuesOf(const CShellData& value) {
  const std::span<const double> elements = ElementsOf(value);
  return {elements.begin(), elements.end()};
}

// Equal within a relative 1e-12; NaN equals NaN, infinities match by sign.
inline bool SameValues(const std::vector<double>& got, const std::vector<double>& want) {
  if (got.size() != want.size()) return false;
  for (size_t i = 0; i < got.size(); ++i) {
    if (std::isnan(want[i]) ? !std::isnan(got[i])
                            : !(got[i] == want[i] || std::fabs(got[i] - want[i]) <= 1e-12 * std::fabs(want[i])))
      return false;
  }
  return true;
}

// The largest difference of two lists of one length (infinity otherwise).
inline double MaxDifference(const std::vector<double>& got, const std::vector<double>& want) {
  if (got.size() != want.size()) return INFINITY;
  double worst = 0.0;
  for (size_t i = 0; i < got.size(); ++i) {
    const double d = std::fabs(got[i] - want[i]);
    worst = std::isnan(d) ? INFINITY : std::max(worst, d);
  }
  return worst;
}

// Registers the program's atoms for each test and forgets them after.
class ElementaryAtoms : public testing::Test {
 protected:
  ElementaryAtoms() { RegisterElementaryAtoms(); }
  ~ElementaryAtoms() override { DeleteAtomPrototypes(); }
};
