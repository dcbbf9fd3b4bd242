#include "spu/atom_registry.h"

#include <utility>
#include <vector>

namespace {
std::vector<std::pair<std::wstring, std::unique_ptr<AtomBase>>> g_prototypes;
}  // namespace

void RegisterAtoms() {}  // the atom types come with the SPU engine

void AddAtomPrototype(const std::wstring& keyword, std::unique_ptr<AtomBase> prototype) {
  g_prototypes.emplace_back(keyword, std::move(prototype));
}

const AtomBase* FindAtomPrototype(const std::wstring& keyword) {
  for (auto& [key, prototype] : g_prototypes)
    if (key == keyword) return prototype.get();
  return nullptr;
}

size_t AtomPrototypeCount() { return g_prototypes.size(); }

void DeleteAtomPrototypes() {
  while (!g_prototypes.empty()) g_prototypes.erase(g_prototypes.begin());
}
