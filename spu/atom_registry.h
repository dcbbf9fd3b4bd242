#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "spu/atom_base.h"

// The process-wide registry of atom prototypes. It knows every atom keyword
// of the system from the start, each with the subsystem that builds it; an
// atom class fills its keyword's slot once at start-up (RegisterAtom), before
// any shell runs. Keywords compare without regard to case, through a hash.

// Gives the keyword its prototype; false when it has one already. Keywords
// outside the system's list are taken too (test atoms) and forgotten again
// by DeleteAtomPrototypes.
bool AddAtomPrototype(std::wstring_view keyword, std::unique_ptr<AtomBase> pPrototype);
template <class Atom>
bool RegisterAtom() {
  return AddAtomPrototype(Atom::kDescription.m_pszKeyword, std::make_unique<Atom>());
}

// The prototype of the keyword, or none (unknown keyword, atom not built).
const AtomBase* LookupAtomPrototype(std::wstring_view keyword);
// A working atom of the keyword, or none with why in *pWhy: "atom/spu %s not
// found", with " - atom not built yet" for a known keyword without a
// prototype.
std::unique_ptr<AtomBase> CloneAtom(std::wstring_view keyword, std::wstring* pWhy);
// True for one of the system's atom keywords, built or not.
bool IsAtomKeyword(std::wstring_view keyword);
size_t AtomPrototypeCount();
// Deletes every prototype once; the keywords stay known.
void DeleteAtomPrototypes();
