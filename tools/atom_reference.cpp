// Writes the atom reference (docs/atoms.md) from the registered atoms'
// descriptions (their summaries, notes and port rows), grouped as the atom
// libraries are.
//   zeq_atom_reference FILE          writes FILE
//   zeq_atom_reference --check FILE  fails when FILE differs from it

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "atoms/atom_groups.h"
#include "atoms/atom_nan_rules.h"
#include "platform/text/utf8.h"
#include "shell/values/number_text.h"
#include "spu/atom_registry.h"

namespace {

constexpr const char* kMissing = "**missing**";

// Text for a table cell: a bar would end the cell.
std::string Cell(std::wstring_view text) {
  std::string cell;
  for (char c : platform::ToUtf8(text)) {
    if (c == '|') cell += '\\';
    cell += c;
  }
  return cell;
}

std::string Number(double value) {
  if (std::isinf(value)) return value > 0 ? "∞" : "−∞";
  return platform::ToUtf8(FormatNumber(value));
}

const char* KindName(EInputKind kind) {
  switch (kind) {
    case EInputKind::kAny: return "any";
    case EInputKind::kNumber: return "number";
    case EInputKind::kInteger: return "integer";
    case EInputKind::kWord: return "word";
    case EInputKind::kSwitch: return "switch";
    case EInputKind::kText: return "text";
    case EInputKind::kNumeric: return "number or vector";
    case EInputKind::kVector: return "vector";
    case EInputKind::kMatrix: return "matrix";
    case EInputKind::kTable: return "TABLE name";
    case EInputKind::kWave: return "WAVE name";
  }
  return "?";
}

std::string DefaultText(const SInputDecl& decl) {
  if (decl.m_kind == EInputKind::kAny) return "optional";
  if (decl.m_default == kByAtom) return "set by the atom";
  if (std::isnan(decl.m_default)) return "required";
  // A default outside the range is refused as any such value is: the input
  // must be given.
  const bool bRanged = decl.m_kind == EInputKind::kNumber || decl.m_kind == EInputKind::kInteger;
  if (bRanged && (decl.m_default < decl.m_min || decl.m_default > decl.m_max)) return "required";
  switch (decl.m_kind) {
    case EInputKind::kNumber:
    case EInputKind::kInteger:
    case EInputKind::kNumeric: return Number(decl.m_default);
    case EInputKind::kSwitch: return decl.m_default != 0.0 ? "yes" : "no";
    case EInputKind::kWord: {
      const auto nIndex = static_cast<size_t>(decl.m_default);
      return nIndex < decl.m_words.size() ? Cell(decl.m_words[nIndex]) : Number(decl.m_default);
    }
    default: return "empty";
  }
}

std::string RangeText(const SInputDecl& decl) {
  if (decl.m_kind != EInputKind::kNumber && decl.m_kind != EInputKind::kInteger) return "";
  const bool bLow = decl.m_min > -kUnbounded, bHigh = decl.m_max < kUnbounded;
  const bool bAboveZero = decl.m_min == kAboveZero;
  if (bLow && bHigh) return (bAboveZero ? "above 0" : Number(decl.m_min)) + " to " + Number(decl.m_max);
  if (bLow) return bAboveZero ? "> 0" : "≥ " + Number(decl.m_min);
  if (bHigh) return "≤ " + Number(decl.m_max);
  return "any";
}

std::string WordsText(const SInputDecl& decl) {
  std::string words;
  for (const wchar_t* pszWord : decl.m_words) words += (words.empty() ? "" : ", ") + Cell(pszWord);
  return words;
}

// The meaning of a port, or the mark of a missing one.
std::string Meaning(const wchar_t* pszMeaning) { return pszMeaning && *pszMeaning ? Cell(pszMeaning) : kMissing; }

void WriteAtom(std::ostream& out, const SAtomDescription& description) {
  out << "### " << Cell(description.m_pszKeyword) << "\n\n"
      << (description.m_pszSummary ? Cell(description.m_pszSummary) : std::string("Summary ") + kMissing) << "\n\n";
  if (description.m_pszNote) out << platform::ToUtf8(description.m_pszNote) << "\n\n";
  if (description.m_inputs.empty()) {
    out << "No inputs.\n\n";
  } else {
    out << "| Input | Kind | Default | Range | Words | Meaning |\n|---|---|---|---|---|---|\n";
    for (const SInputDecl& decl : description.m_inputs)
      out << "| " << Cell(decl.m_pszName) << " | " << KindName(decl.m_kind) << " | " << DefaultText(decl) << " | "
          << RangeText(decl) << " | " << WordsText(decl) << " | " << Meaning(decl.m_meaning.m_pszText) << " |\n";
    out << "\n";
  }
  if (description.m_outputs.empty()) {
    out << "No outputs.\n\n";
  } else {
    out << "| Output | Meaning |\n|---|---|\n";
    for (const SOutputDecl& output : description.m_outputs)
      out << "| " << Cell(output.m_pszName) << " | " << Meaning(output.m_meaning.m_pszText) << " |\n";
    out << "\n";
  }
}

// A link to an atom's section (anchors are the lower-case keywords).
std::string AtomLink(const std::wstring& keyword) {
  std::string anchor = Cell(keyword);
  std::ranges::transform(anchor, anchor.begin(), [](unsigned char c) { return std::tolower(c); });
  return "[" + Cell(keyword) + "](#" + anchor + ")";
}

// Which atoms pass a sample that is not a number on, keep it out, read it as
// silence or stop at it, in the order of the groups.
void WriteNanRules(std::ostream& out, const std::vector<std::vector<std::wstring>>& groups) {
  out << "\n## Samples that are not numbers\n\n"
         "A sample that is not a number (NaN) in a signal an atom reads, a vector or matrix at an input\n"
         "or a sample of a WAVE item, is passed on (an output or the table written holds NaN), kept\n"
         "out (the outputs stay numbers: the atom drops the NaN or reads it as a number), read as\n"
         "silence (the outputs stay numbers, but a frame holding it gives what silence gives: RMS's Y 0\n"
         "and Z its floor value; the log names the first such frame of a run), or stops the run: EMSG\n"
         "then holds the atom's failure, and MFCC's names the sample and its frame. An atom not listed\n"
         "reads no such signal or has not been checked with one.\n";
  constexpr std::pair<ENanRule, const char*> kClasses[] = {{ENanRule::kPassesOn, "Pass it on"},
                                                           {ENanRule::kKeepsOut, "Keep it out"},
                                                           {ENanRule::kSilences, "Read it as silence"},
                                                           {ENanRule::kStops, "Stop"}};
  for (const auto& [rule, pszTitle] : kClasses) {
    out << "\n" << pszTitle << ": ";
    bool bFirst = true;
    for (const std::vector<std::wstring>& keywords : groups)
      for (const std::wstring& keyword : keywords)
        for (const auto& [atom, atomRule] : kAtomNanRules)
          if (atom == keyword && atomRule == rule) {
            out << (bFirst ? "" : " · ") << AtomLink(keyword);
            bFirst = false;
          }
    out << (bFirst ? "none" : "") << "\n";
  }
}

std::string Reference() {
  std::ostringstream out;
  out << "# Atom reference\n\n"
         "Every atom keyword of SPU circuits, grouped as `atoms/` is. This file is written by\n"
         "`tools/atom_reference.cpp` from the atoms' own declarations: do not edit it, change the\n"
         "atom and run `cmake --build build --target atoms_md`.\n\n"
         "An input is given a constant or connected to an output: `element.output` names an output\n"
         "of an element of the circuit, unless the shell has an item of that element's name with\n"
         "outputs, which then takes its place: a VALUE item (whatever follows the point), or an SPU\n"
         "or GRAPH item with that output. A bare word reads the same way: `SEL=B` or `W=A` reads a\n"
         "VALUE item `B` or `A` when the shell has one, before the atom's own words. Give items and\n"
         "elements different names. The names of a section (its inputs, outputs and elements) and\n"
         "the atoms' port names are compared without regard to case: beside an output `Y`, `y=RMS`\n"
         "assigns that output and makes no element `y`, so a line that connects `y` stops the file\n"
         "loading. *Default* is the value an input takes\n"
         "when it is not given: \"required\" inputs must be given, \"set by the\n"
         "atom\" ones the atom works out from its other inputs or does without, as the meaning says.\n"
         "A *word* input takes one of its words, by index from 0 or by an abbreviation in any case;\n"
         "a *switch* is no when empty, 0 or a text starting with \"No\", yes otherwise. A *range* is\n"
         "checked on a constant input at preparation. A value of the wrong kind or out of range is\n"
         "refused, unless the atom's own rule reads it as another (a selector that names no word as\n"
         "the first word): the log then names the value given and the value taken. The refusal of a\n"
         "word names the value received: \"atom NOISE, TYP is none of linear/gauss: 5\" tells that a\n"
         "VALUE item `gauss` holding 5 took the word's place.\n\n"
         "NEW SPU needs a value for at least one input: a circuit without inputs takes a\n"
         "placeholder, `NEW SPU s NOIN * /N`.\n";
  const auto groups = RegisterAtomGroups(kAtomGroupRegistrations);
  for (size_t nGroup = 0; nGroup < groups.size(); ++nGroup) {
    out << "\n## " << kAtomGroupNames[nGroup] << "\n\n";
    // A line of links to the group's atoms (anchors are the lower-case keywords).
    for (const std::wstring& keyword : groups[nGroup])
      out << (&keyword == &groups[nGroup].front() ? "" : " · ") << AtomLink(keyword);
    out << "\n\n";
    for (const std::wstring& keyword : groups[nGroup])
      if (const AtomBase* pPrototype = LookupAtomPrototype(keyword)) WriteAtom(out, pPrototype->GetDescription());
  }
  WriteNanRules(out, groups);
  std::string text = out.str();
  while (text.ends_with("\n\n")) text.pop_back();
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const bool bCheck = argc == 3 && std::string_view(argv[1]) == "--check";
  if (argc != 2 && !bCheck) {
    std::cerr << "usage: zeq_atom_reference [--check] FILE\n";
    return 2;
  }
  const std::string path = argv[argc - 1];
  const std::string reference = Reference();
  if (bCheck) {
    std::ifstream in(path, std::ios::binary);
    const std::string committed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (committed == reference) return 0;
    std::cerr << path << " differs from what the atoms declare; write it afresh with\n"
              << "  cmake --build " << ZEQ_BUILD_DIR << " --target atoms_md\n";
    return 1;
  }
  std::ofstream out(path, std::ios::binary);
  out << reference;
  if (!out.flush()) {
    std::cerr << "cannot write " << path << "\n";
    return 1;
  }
  return 0;
}
