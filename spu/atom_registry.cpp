/*
 * Keeps one prototype atom per keyword in a single process-wide hash map and makes working atoms
 * by cloning them. Registration moves a prototype in, lookup lends a plain pointer to it, and
 * CloneAtom builds on that lookup. The map has no lock, so adding or deleting must not overlap
 * with other use.
 */
#include "spu/atom_registry.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>

#include "shell/core/key_compare.h"

namespace {

struct SNoCaseHash {
  using is_transparent = void;
  // Folds each character before mixing it in, because keys that SNoCaseEqual calls equal must hash
  // alike, or a lookup of "add" would miss "ADD".
  size_t operator()(std::wstring_view text) const {
    size_t hash = 14695981039346656037ull;
    for (wchar_t c : text) hash = (hash ^ static_cast<size_t>(FoldCase(c))) * 1099511628211ull;
    return hash;
  }
};

struct SNoCaseEqual {
  using is_transparent = void;
  bool operator()(std::wstring_view a, std::wstring_view b) const { return EqualNoCase(a, b); }
};

using Registry = std::unordered_map<std::wstring, std::unique_ptr<AtomBase>, SNoCaseHash, SNoCaseEqual>;

Registry& GetRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

bool AddAtomPrototype(std::wstring_view keyword, std::unique_ptr<AtomBase> pPrototype) {
  if (keyword.empty() || !pPrototype) return false;
  // A keyword already present keeps its prototype; the refused one is destroyed with the
  // parameter.
  return GetRegistry().try_emplace(std::wstring(keyword), std::move(pPrototype)).second;
}

// The pointer holds until DeleteAtomPrototypes; later registrations may rehash the map but do not
// move the atom.
const AtomBase* LookupAtomPrototype(std::wstring_view keyword) {
  auto it = GetRegistry().find(keyword);
  return it == GetRegistry().end() ? nullptr : it->second.get();
}

std::unique_ptr<AtomBase> CloneAtom(std::wstring_view keyword, std::wstring* pWhy) {
  const AtomBase* pPrototype = LookupAtomPrototype(keyword);
  std::unique_ptr<AtomBase> pAtom = pPrototype ? pPrototype->Clone() : nullptr;
  if (!pAtom && pWhy) *pWhy = L"atom/spu " + std::wstring(keyword) + L" not found";
  return pAtom;
}

size_t AtomPrototypeCount() { return GetRegistry().size(); }

std::vector<std::wstring> AtomKeywords() {
  std::vector<std::wstring> keywords;
  keywords.reserve(GetRegistry().size());
  for (const auto& entry : GetRegistry()) keywords.push_back(entry.first);
  std::ranges::sort(keywords);
  return keywords;
}

void DeleteAtomPrototypes() { GetRegistry().clear(); }

std::vector<std::vector<std::wstring>> RegisterAtomGroups(std::span<void (*const)()> registrations) {
  DeleteAtomPrototypes();
  std::vector<std::vector<std::wstring>> groups;
  std::vector<std::wstring> before;
  for (void (*pRegister)() : registrations) {
    pRegister();
    std::vector<std::wstring> after = AtomKeywords();
    std::vector<std::wstring>& added = groups.emplace_back();
    // set_difference needs both lists sorted alike, which AtomKeywords ensures: before {ADD, MUL}
    // and after {ADD, DIV, MUL} give {DIV}.
    std::ranges::set_difference(after, before, std::back_inserter(added));
    before = std::move(after);
  }
  return groups;
}
