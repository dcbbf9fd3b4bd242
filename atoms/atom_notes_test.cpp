// Every atom of the groups listed has what the atom reference (docs/atoms.md)
// shows a user: a summary, and a meaning in the row of every input and output.
// (A row cannot compile without a meaning; the summary may still be missing.)
// The numbers of a note that tells what a user cannot guess are the atom's own.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "atoms/atom_groups.h"
#include "spu/atom_registry.h"
#include "spu/atom_test_harness.h"

namespace atom_notes_test {

// The groups whose notes are complete.
constexpr std::string_view kNotedGroups[] = {"elementary", "spectral", "analysis"};

bool HasText(const wchar_t* psz) { return psz && *psz; }

// The ports of one side (inputs or outputs) without a meaning.
template <class Decl>
std::wstring Unexplained(std::span<const Decl> ports) {
  std::wstring faults;
  for (const Decl& port : ports)
    if (!HasText(port.m_meaning.m_pszText)) faults += L"no meaning for " + std::wstring(port.m_pszName) + L"; ";
  return faults;
}

TEST(AtomNotes, EveryAtomOfTheNotedGroupsHasASummaryAndAMeaningPerPort) {
  const std::vector<std::vector<std::wstring>> groups = RegisterAtomGroups(kAtomGroupRegistrations);
  for (std::string_view noted : kNotedGroups) {
    const auto it = std::ranges::find(kAtomGroupNames, noted);
    ASSERT_NE(it, std::end(kAtomGroupNames)) << noted;
    const std::vector<std::wstring>& keywords = groups[static_cast<size_t>(it - std::begin(kAtomGroupNames))];
    EXPECT_FALSE(keywords.empty()) << noted;
    for (const std::wstring& keyword : keywords) {
      const SAtomDescription& description = LookupAtomPrototype(keyword)->GetDescription();
      const std::wstring faults = (HasText(description.m_pszSummary) ? L"" : L"no summary; ") +
                                  Unexplained(description.m_inputs) + Unexplained(description.m_outputs);
      EXPECT_TRUE(faults.empty()) << testing::PrintToString(keyword + L": " + faults);
    }
  }
}

// The scalar Y of the atom's first cycles: one without an X, else one for
// each X fed.
std::vector<double> FirstOutputs(const wchar_t* pszKeyword, const std::vector<std::pair<const wchar_t*, double>>& inputs,
                                 const std::vector<double>& x = {}) {
  CAtomHarness h(pszKeyword);
  for (const auto& [pszName, value] : inputs) h.SetConstant(pszName, value);
  if (!x.empty()) h.Feed(L"X").SetScalar(x[0]);
  EXPECT_TRUE(h.Prepare()) << testing::PrintToString(h.Error());
  std::vector<double> y;
  for (size_t n = 0; n < std::max<size_t>(x.size(), 1); ++n) {
    if (!x.empty()) h.Feed(L"X").SetScalar(x[n]);
    EXPECT_EQ(h.Run(1), 1) << testing::PrintToString(h.Error());
    y.push_back(h.Output(L"Y").GetScalar());
  }
  return y;
}

// Numbers as a note writes them: four significant digits, joined by ", ".
std::wstring Listed(const std::vector<double>& values, const wchar_t* pszJoin = L", ") {
  std::wstring text;
  for (const double value : values) {
    wchar_t sz[32];
    std::swprintf(sz, 32, L"%.4g", value);
    text += (text.empty() ? L"" : pszJoin) + std::wstring(sz);
  }
  return text;
}

std::wstring NoteOf(const wchar_t* pszKeyword) {
  const wchar_t* pszNote = LookupAtomPrototype(pszKeyword)->GetDescription().m_pszNote;
  return pszNote ? pszNote : L"";
}

TEST(AtomNotes, TheNotesQuoteWhatTheAtomsGive) {
  RegisterAtomGroups(kAtomGroupRegistrations);
  // ADDSYN advances the phase before its first sine; TONE does not.
  const std::vector<double> addsyn = FirstOutputs(L"ADDSYN", {{L"F", 440}, {L"A", 1}, {L"SR", 44100}});
  const std::vector<double> tone = FirstOutputs(L"TONE", {{L"F", 440}, {L"A", 1}, {L"SR", 44100}});
  EXPECT_NE(addsyn[0], 0.0);
  EXPECT_THAT(NoteOf(L"ADDSYN"), testing::HasSubstr(L"from phase 0 starts with " + Listed(addsyn) +
                                                    L", where TONE starts with " + Listed(tone) + L"."));
  // AVR's exponential factor is the square of the weight of Y.
  const std::vector<double> exponential = FirstOutputs(L"AVR", {{L"TYP", 1}, {L"T", 0.25}}, {0, 1});
  EXPECT_THAT(NoteOf(L"AVR"), testing::HasSubstr(L"T = 0.25 over 0 then 1 gives " + Listed(exponential, L" then ")));
  const std::vector<double> linear = FirstOutputs(L"AVR", {{L"TYP", 0}, {L"T", 3}}, {3, 3, 3, 3});
  EXPECT_THAT(NoteOf(L"AVR"), testing::HasSubstr(L"T = 3 over 3, 3, 3, 3 gives " + Listed(linear) + L"."));
}

}  // namespace atom_notes_test
