#pragma once

#include <memory>
#include <string>

#include "spu/atom_base.h"

// The process-wide registry of atom prototypes, keyed by atom keyword. Filled
// once before the master window runs; emptied when the program ends.
void RegisterAtoms();
void AddAtomPrototype(const std::wstring& keyword, std::unique_ptr<AtomBase> prototype);
const AtomBase* FindAtomPrototype(const std::wstring& keyword);
size_t AtomPrototypeCount();
// Deletes every prototype once and leaves the registry empty.
void DeleteAtomPrototypes();
