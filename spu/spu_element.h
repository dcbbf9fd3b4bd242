#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "spu/atom_base.h"

class CSPUCode;

// One element of an SPU instance's tree: the root stands for the SPU, every
// connection line of an SPU source gives a child, and a child defined by
// another SPU source has children of its own, down to the atoms.
struct SSPUElement {
  SSPUElement() = default;
  // Frees the children first, then lowers the source's use count.
  ~SSPUElement();
  SSPUElement(const SSPUElement&) = delete;
  SSPUElement& operator=(const SSPUElement&) = delete;

  bool IsAtom() const { return m_pAtom != nullptr; }

  SSPUElement* m_pParent = nullptr;
  std::wstring m_strName;              // local element name; the item name at the root
  CSPUCode* m_pCode = nullptr;         // SPU element: its source (its use count raised)
  std::unique_ptr<AtomBase> m_pAtom;   // atom element: the working atom
  std::vector<std::unique_ptr<SSPUElement>> m_children;
  std::vector<CSPOut*> m_outputs;      // SPU element: the atom output behind each declared output
  // The connection values as prepared for resolving: each begins with one
  // line feed per scope level to climb. Named style: the port of each.
  bool m_bNamed = false;
  std::vector<std::wstring> m_values;
  std::vector<std::wstring> m_valueNames;
};
