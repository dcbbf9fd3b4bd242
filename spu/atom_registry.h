#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "spu/atom_base.h"

// The process-wide registry of atom prototypes: each atom class registers
// its keyword once at start-up (RegisterAtom), before any shell runs.
// Keywords compare without regard to case, through a hash.

// Gives the keyword its prototype; false when it has one already.
bool AddAtomPrototype(std::wstring_view keyword, std::unique_ptr<AtomBase> pPrototype);
template <class Atom>
bool RegisterAtom() {
  return AddAtomPrototype(Atom::kDescription.m_pszKeyword, std::make_unique<Atom>());
}

// The prototype of the keyword, or none.
const AtomBase* LookupAtomPrototype(std::wstring_view keyword);
// A working atom of the keyword, or none with why in *pWhy: "atom/spu %s not
// found".
std::unique_ptr<AtomBase> CloneAtom(std::wstring_view keyword, std::wstring* pWhy);
size_t AtomPrototypeCount();
// Every registered keyword, in alphabetical order.
std::vector<std::wstring> AtomKeywords();
// Deletes every prototype once.
void DeleteAtomPrototypes();
// Starts the registry afresh and calls each registration in turn: the
// keywords each one added, in alphabetical order (a library's group of
// atoms, for the reference and its checks). The registry keeps them all.
std::vector<std::vector<std::wstring>> RegisterAtomGroups(std::span<void (*const)()> registrations);
