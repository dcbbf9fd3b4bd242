// Every atom of the groups listed has what the atom reference (docs/atoms.md)
// shows a user: a summary, and one note per input and per output, in port
// order, each naming its port.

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

// What is wrong with the notes of one side (inputs or outputs), or nothing.
std::wstring NoteFaults(std::span<const SPortNote> notes, const std::vector<std::wstring>& ports) {
  std::wstring faults;
  if (notes.size() != ports.size())
    faults += std::to_wstring(notes.size()) + L" notes for " + std::to_wstring(ports.size()) + L" ports; ";
  for (size_t i = 0; i < notes.size() && i < ports.size(); ++i) {
    if (!notes[i].m_pszPort || notes[i].m_pszPort != ports[i])
      faults += L"note " + std::to_wstring(i + 1) + L" is not for " + ports[i] + L"; ";
    if (!HasText(notes[i].m_pszMeaning)) faults += L"no meaning for " + ports[i] + L"; ";
  }
  return faults;
}

TEST(AtomNotes, EveryAtomOfTheNotedGroupsHasASummaryAndANotePerPort) {
  const std::vector<std::vector<std::wstring>> groups = RegisterAtomGroups(kAtomGroupRegistrations);
  for (std::string_view noted : kNotedGroups) {
    const auto it = std::ranges::find(kAtomGroupNames, noted);
    ASSERT_NE(it, std::end(kAtomGroupNames)) << noted;
    const std::vector<std::wstring>& keywords = groups[static_cast<size_t>(it - std::begin(kAtomGroupNames))];
    EXPECT_FALSE(keywords.empty()) << noted;
    for (const std::wstring& keyword : keywords) {
      const SAtomDescription& description = LookupAtomPrototype(keyword)->GetDescription();
      std::vector<std::wstring> inputs, outputs;
      for (const SInputDecl& decl : description.m_inputs) inputs.emplace_back(decl.m_pszName);
      for (const wchar_t* pszOutput : description.m_outputs) outputs.emplace_back(pszOutput);
      const std::wstring faults = (HasText(description.m_pszSummary) ? L"" : L"no summary; ") +
                                  NoteFaults(description.m_inputNotes, inputs) +
                                  NoteFaults(description.m_outputNotes, outputs);
      EXPECT_TRUE(faults.empty()) << testing::PrintToString(keyword + L": " + faults);
    }
  }
}

}  // namespace atom_notes_test
