/*
 * Tests port lookup and the step protocol of AtomBase on a small atom with three inputs and two
 * outputs. The atom can be forced into a chosen state, so the tests need no working Prepare or
 * Process to get there. A parameterized test checks BeginStep against a table of states, and the
 * last test walks through EndStep, ResumeAfterStep and Stop.
 */
#include "spu/atom_base.h"

#include <gtest/gtest.h>

#include <future>

#include "spu/atom_test_harness.h"

namespace {

class ThreeInputAtom : public AtomOf<ThreeInputAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"GAIN", EInputKind::kAny, L"a gain"}, {L"B", EInputKind::kAny, L"b"}, {L"C", EInputKind::kAny, L"c"}};
  static constexpr SOutputDecl kOutputs[] = {{L"Y", L"y"}, {L"Z", L"z"}};
  static constexpr SAtomDescription kDescription{L"THREE", kInputs, kOutputs};
  // Makes the protected SetState reachable; only the number changes, so no port is opened or
  // closed by it.
  void Force(int32_t nState) { SetState(nState); }
};

std::unique_ptr<ThreeInputAtom> MakeThree() {
  // The cast holds because Clone makes a ThreeInputAtom; release hands its ownership to the new
  // pointer, and the temporary atom is needed only for the call.
  auto pAtom = std::unique_ptr<ThreeInputAtom>(static_cast<ThreeInputAtom*>(ThreeInputAtom().Clone().release()));
  return pAtom;
}

TEST(AtomBase, LooksPortsUpByNameAndPosition) {
  auto pAtom = MakeThree();
  EXPECT_EQ(pAtom->GetState(), AtomBase::kPortsDefined);
  EXPECT_EQ(pAtom->FindInput(L"Gain"), 1);
  EXPECT_EQ(pAtom->FindInput(L"c"), 3);
  EXPECT_EQ(pAtom->FindInput(L"D"), 0);
  EXPECT_EQ(pAtom->InputByName(L"D"), nullptr);
  EXPECT_EQ(pAtom->FindOutput(L"z"), 2);
  EXPECT_EQ(pAtom->InputAt(0), nullptr);
  EXPECT_EQ(pAtom->InputAt(4), nullptr);
  EXPECT_EQ(pAtom->OutputAt(3), nullptr);
  EXPECT_EQ(pAtom->InputAt(2), pAtom->InputByName(L"b"));
}

// BeginStep by state, with three inputs whose second may be empty.
struct SStepCase {
  int32_t nState;
  bool bSecondEmpty;
  bool bBegun;
  bool bContinue;
  int32_t nStateAfter;
};

// Test names show the state and whether the second input is empty.
void PrintTo(const SStepCase& c, std::ostream* os) {
  // Indexed by the state number, 0 to 8; a row with kFailed (9) would need a name here first.
  static const char* const kNames[] = {"Constructed", "PortsDefined", "FirstPrepared", "Prepared",    "Running",
                                       "OpenStep",    "InStep",       "Finished",      "InputMissing"};
  *os << kNames[c.nState] << (c.bSecondEmpty ? " with second input empty" : "");
}

class AtomBeginStep : public testing::TestWithParam<SStepCase> {};

TEST_P(AtomBeginStep, FollowsTheStateTable) {
  const SStepCase& c = GetParam();
  auto pAtom = MakeThree();
  pAtom->InputAt(1)->SetConstant(1.0);
  pAtom->InputAt(3)->SetConstant(3.0);
  CSPOut source;  // produced nothing yet
  // Connected but without a value counts as missing, where an unconnected empty input would pass
  // as a default.
  if (c.bSecondEmpty)
    pAtom->InputAt(2)->Connect(&source);
  else
    pAtom->InputAt(2)->SetConstant(2.0);
  pAtom->Force(c.nState);
  const CShellData* inputs[3] = {};
  CShellData* outputs[2] = {};
  // Starts as the opposite of the expected value, so the check fails if BeginStep does not write
  // it.
  bool bContinue = !c.bContinue;
  EXPECT_EQ(pAtom->BeginStep(&bContinue, inputs, outputs), c.bBegun);
  EXPECT_EQ(bContinue, c.bContinue);
  EXPECT_EQ(pAtom->GetState(), c.nStateAfter);
  if (!c.bBegun) {
    // In the running row the missing second input is found before an output is opened, so the slot
    // stays null.
    EXPECT_EQ(outputs[0], nullptr);
    // No output is left locked: another thread can take it at once.
    auto locked = std::async(std::launch::async, [&] {
      // Tried from another thread because the lock is recursive: this thread would get it even
      // while holding it.
      CSPOut* pLocked = pAtom->OutputAt(1)->Lock();
      if (pLocked) pLocked->Unlock(false);
      return pLocked != nullptr;
    });
    EXPECT_EQ(locked.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  }
  pAtom->EndStep(true, true);
}

INSTANTIATE_TEST_SUITE_P(States, AtomBeginStep,
                         testing::Values(SStepCase{AtomBase::kPrepared, false, false, false, AtomBase::kPrepared},
                                         SStepCase{AtomBase::kRunning, false, true, true, AtomBase::kInStep},
                                         SStepCase{AtomBase::kRunning, true, false, false,
                                                   AtomBase::kInputMissing},
                                         SStepCase{AtomBase::kInStep, false, false, true, AtomBase::kInStep},
                                         SStepCase{AtomBase::kOpenStep, false, false, true, AtomBase::kOpenStep},
                                         SStepCase{AtomBase::kFinished, false, false, false, AtomBase::kFinished},
                                         SStepCase{AtomBase::kInputMissing, false, false, false,
                                                   AtomBase::kInputMissing}));

TEST(AtomBase, EndStepResumeAndStopFollowTheirStates) {
  auto pAtom = MakeThree();
  pAtom->Force(AtomBase::kRunning);
  EXPECT_FALSE(pAtom->EndStep(true, true));
  bool bContinue = false;
  // No input is connected or set, and the step still begins: empty unconnected inputs are left to
  // their defaults.
  ASSERT_TRUE(pAtom->BeginStep(&bContinue));
  EXPECT_TRUE(pAtom->OutputAt(1)->Lock() != nullptr);  // recursive: the step holds it
  pAtom->OutputAt(1)->Unlock(false);
  EXPECT_TRUE(pAtom->EndStep(true, true));
  EXPECT_EQ(pAtom->GetState(), AtomBase::kInStep);
  EXPECT_TRUE(pAtom->ResumeAfterStep());
  EXPECT_EQ(pAtom->GetState(), AtomBase::kRunning);
  EXPECT_TRUE(pAtom->Stop());
  EXPECT_EQ(pAtom->GetState(), AtomBase::kPrepared);
  pAtom->Force(AtomBase::kInputMissing);
  EXPECT_FALSE(pAtom->Stop());
  EXPECT_EQ(pAtom->GetState(), AtomBase::kInputMissing);
  // kFinished passes both checks although neither call changes the state.
  pAtom->Force(AtomBase::kFinished);
  EXPECT_TRUE(pAtom->Stop());
  EXPECT_TRUE(pAtom->ResumeAfterStep());
}

}  // namespace
