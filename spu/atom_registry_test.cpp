/*
 * Exercises lookup, cloning, deletion and grouping on the shared registry. CountedAtom tracks its
 * living objects, which lets a test see that prototypes are really destroyed. The fixture empties
 * the registry after each test, so no keyword carries over into the next one.
 */
#include "spu/atom_registry.h"

#include <gtest/gtest.h>

#include "spu/test_atoms_test_support.h"

namespace {

struct CountedAtom : AtomOf<CountedAtom> {
  static constexpr SOutputDecl kOutputs[] = {{L"Y", L"the spectrum"}};
  static constexpr SAtomDescription kDescription{L"SPECTRUM", {}, kOutputs};
  // Prototypes and clones count alike, so a test must allow for both.
  static inline int s_nAlive = 0;
  CountedAtom() { ++s_nAlive; }
  ~CountedAtom() override { --s_nAlive; }
};

class AtomRegistry : public testing::Test {
 protected:
  ~AtomRegistry() override { DeleteAtomPrototypes(); }
};

TEST_F(AtomRegistry, FindsKeywordsWithoutRegardToCaseAndNoPrefix) {
  ASSERT_TRUE(RegisterAtom<CountedAtom>());
  // RegisterAtom has built a second atom by the time the keyword is refused; the lookups below
  // still find a single prototype.
  EXPECT_FALSE(RegisterAtom<CountedAtom>());
  const AtomBase* pPrototype = LookupAtomPrototype(L"SPECTRUM");
  ASSERT_NE(pPrototype, nullptr);
  EXPECT_EQ(LookupAtomPrototype(L"spectrum"), pPrototype);
  EXPECT_EQ(LookupAtomPrototype(L"SpecTrum"), pPrototype);
  EXPECT_EQ(LookupAtomPrototype(L"SPECTRU"), nullptr);
  EXPECT_EQ(pPrototype->GetState(), AtomBase::kConstructed);

  std::unique_ptr<AtomBase> pFirst = CloneAtom(L"spectrum", nullptr);
  std::unique_ptr<AtomBase> pSecond = CloneAtom(L"SPECTRUM", nullptr);
  ASSERT_TRUE(pFirst && pSecond);
  // Two atoms of one keyword must not share an output port, or one would overwrite the other's
  // results.
  EXPECT_NE(pFirst->OutputAt(1), pSecond->OutputAt(1));
  EXPECT_EQ(pFirst->GetState(), AtomBase::kPortsDefined);
}

TEST_F(AtomRegistry, DeletesEveryPrototypeOnce) {
  RegisterAtom<CountedAtom>();
  RegisterTestAtoms();
  // SPECTRUM and the four test atoms.
  EXPECT_EQ(AtomPrototypeCount(), 5u);
  {
    std::unique_ptr<AtomBase> pClone = CloneAtom(L"SPECTRUM", nullptr);
    // The prototype and the clone; the clone goes at the end of the block, leaving one object for
    // DeleteAtomPrototypes to destroy.
    EXPECT_EQ(CountedAtom::s_nAlive, 2);
  }
  DeleteAtomPrototypes();
  EXPECT_EQ(CountedAtom::s_nAlive, 0);
  EXPECT_EQ(AtomPrototypeCount(), 0u);
  EXPECT_EQ(LookupAtomPrototype(L"TESTPASS"), nullptr);
  std::wstring why;
  CloneAtom(L"TESTPASS", &why);
  EXPECT_EQ(why, L"atom/spu TESTPASS not found");
}

void RegisterCountedAtom() { RegisterAtom<CountedAtom>(); }

// A group is what its registration added: a keyword another group holds
// already stays with the first, and what was registered before is dropped.
TEST_F(AtomRegistry, GroupsKeywordsByTheRegistrationThatAddedThem) {
  RegisterAtom<TestPassAtom>();
  // The third registration repeats the first and adds nothing, yet it gets its own empty group, so
  // a group's index still matches that of its registration.
  constexpr void (*kRegistrations[])() = {RegisterTestAtoms, RegisterCountedAtom, RegisterTestAtoms};
  const std::vector<std::vector<std::wstring>> groups = RegisterAtomGroups(kRegistrations);
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0], (std::vector<std::wstring>{L"TESTCOUNT", L"TESTFAIL", L"TESTPASS", L"TESTRECORD"}));
  EXPECT_EQ(groups[1], std::vector<std::wstring>{L"SPECTRUM"});
  EXPECT_TRUE(groups[2].empty());
  EXPECT_EQ(AtomPrototypeCount(), 5u);
}

}  // namespace
