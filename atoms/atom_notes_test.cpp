// Every atom of the groups listed has what the atom reference (docs/atoms.md)
// shows a user: a summary, and a meaning in the row of every input and output.
// (A row cannot compile without a meaning; the summary may still be missing.)

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "atoms/atom_groups.h"
#include "spu/atom_registry.h"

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

}  // namespace atom_notes_test
