#include "spu/atom_registry.h"

#include <gtest/gtest.h>

namespace {

struct CountingAtom : AtomBase {
  explicit CountingAtom(int* deletions) : m_pDeletions(deletions) {}
  ~CountingAtom() override { ++*m_pDeletions; }
  int* m_pDeletions;
};

TEST(AtomRegistry, DeletesEveryPrototypeExactlyOnce) {
  int deletions = 0;
  AddAtomPrototype(L"FFT", std::make_unique<CountingAtom>(&deletions));
  AddAtomPrototype(L"LPC", std::make_unique<CountingAtom>(&deletions));
  AddAtomPrototype(L"NULL", nullptr);
  EXPECT_NE(FindAtomPrototype(L"LPC"), nullptr);
  DeleteAtomPrototypes();
  EXPECT_EQ(deletions, 2);
  EXPECT_EQ(AtomPrototypeCount(), 0u);
  DeleteAtomPrototypes();
  EXPECT_EQ(deletions, 2);
}

}  // namespace
